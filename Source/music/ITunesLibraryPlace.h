#pragma once

#include "platform/TrackLocation.h"

#include <QString>
#include <QStringList>

// iTunes keeps a library's music in "iTunes Media" (and, before version 9,
// "iTunes Music") beside the library file; a copied library usually comes
// with that folder, or with its contents beside the file.
QStringList iTunesMusicFolderNames();

// Where an iTunes library read from `libraryFile` lies: its "Music Folder"
// URL (empty when it names none) and iTunes' music folders.
platform::LibraryPlace iTunesLibraryPlace(const QString &libraryFile,
                                          const QString &musicFolderURL);
