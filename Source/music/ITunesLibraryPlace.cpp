/*
 * Packs a library file, its music folder URL and a fixed list of folder names into one
 * LibraryPlace.
 */
#include "Source/music/ITunesLibraryPlace.h"

QStringList iTunesMusicFolderNames()
{
    return {QStringLiteral("iTunes Media"), QStringLiteral("iTunes Music")};
}

platform::LibraryPlace iTunesLibraryPlace(const QString &libraryFile, const QString &musicFolderURL)
{
    return {libraryFile, musicFolderURL, iTunesMusicFolderNames()};
}
