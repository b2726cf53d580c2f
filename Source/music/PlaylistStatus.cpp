#include "Source/music/PlaylistStatus.h"

#include <QDir>
#include <QLocale>

PlaylistStatus::Line PlaylistStatus::lineFor(const Playlist *playlist,
                                             const PlaylistFileCounts &files, bool checkFinished,
                                             const QString &expectedFolder)
{
    if (!playlist)
        return {tr("No playlist is chosen."), false};
    const QLocale locale;
    const std::size_t tracks = playlist->tracks().size();
    if (tracks < Playlist::minimumAnswerCount) {
        return {tr("Too few songs: a quiz needs a playlist of at least %1.")
                    .arg(locale.toString(qulonglong(Playlist::minimumAnswerCount))),
                false};
    }
    if (!playlist->validPlaylist()) {
        return {tr("Too few different titles, albums and artists to ask about: each needs at "
                   "least %1.")
                    .arg(locale.toString(qulonglong(Playlist::minimumAnswerCount))),
                false};
    }
    if (!checkFinished && files.playable == 0)
        return {tr("Looking for the songs' files…"), false};

    const QString total = locale.toString(qulonglong(files.tracks));
    const QString playable = locale.toString(qulonglong(files.playable));
    const bool missing = files.missing > 0;
    const QString where =
        expectedFolder.isEmpty()
            ? QString()
            : tr(" The library expects them in %1.").arg(QDir::toNativeSeparators(expectedFolder));
    if (files.playable == 0) {
        if (missing)
            return {tr("None of the songs can be played: their files are missing.") + where, true};
        if (files.tooShort > 0)
            return {tr("None of the songs can be played: they are too short for a sample."), false};
        return {tr("None of the songs can be played: they have no files."), false};
    }
    if (files.playable == files.tracks)
        return {files.tracks == 1 ? tr("The song can be played.")
                                  : tr("All %1 songs can be played.").arg(total),
                false};
    QString text = tr("%1 of %2 songs can be played.").arg(playable, total);
    if (missing)
        text += u' ' + tr("%1 files are missing.").arg(locale.toString(qulonglong(files.missing))) +
                where;
    else if (files.tooShort > 0)
        text +=
            u' ' +
            tr("%1 are too short for a sample.").arg(locale.toString(qulonglong(files.tooShort)));
    if (!checkFinished)
        text += u' ' + tr("Still looking…");
    return {text, missing && checkFinished};
}
