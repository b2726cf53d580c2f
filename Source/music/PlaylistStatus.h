#pragma once

#include "Source/music/Playlist.h"
#include "Source/music/TrackFileCheck.h"

#include <QCoreApplication>
#include <QString>

// The line under the playlist chooser: how many of the chosen playlist's
// songs can be played, or why the playlist cannot be played.
class PlaylistStatus
{
    Q_DECLARE_TR_FUNCTIONS(PlaylistStatus)

public:
    struct Line
    {
        QString text;
        bool filesMissing = false; // offer "Locate Music Folder…"
    };

    // `files` as the check knows them so far; `expectedFolder` is where the
    // library expects its music (shown when files are missing).
    static Line lineFor(const Playlist *playlist, const PlaylistFileCounts &files,
                        bool checkFinished, const QString &expectedFolder);
};
