#pragma once

#include "Source/music/Playlist.h"
#include "Source/music/TrackFileCheck.h"
#include "Source/quiz/QuestionKinds.h"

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
        // A quiz can start: the playlist can give questions, and its songs
        // can be played or are still being looked for.
        bool playable = false;
    };

    // `files` as the check knows them so far; `expectedFolder` is where the
    // library expects its music (shown when files are missing); `mix` the
    // kinds of question chosen.
    static Line lineFor(const Playlist *playlist, const PlaylistFileCounts &files,
                        bool checkFinished, const QString &expectedFolder,
                        QuestionMix mix = QuestionMix::Classic);

    // Why `playlist` cannot be chosen for a quiz of `mix` ("too few songs",
    // "too few different albums"…), empty when it can.
    static QString whyNotPlayable(const Playlist &playlist, QuestionMix mix);
    // Under the classic mix, a playlist whose albums are too few asks only
    // titles: says so, and what the player can do. Empty otherwise.
    static QString onlyTitlesAdvice(const Playlist &playlist, QuestionMix mix);
};
