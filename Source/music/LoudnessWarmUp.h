#pragma once

#include "Source/music/Playlist.h"

#include <QStringList>

class TrackFileCheck;

// While the player sits on the settings page, the chosen playlist's tracks
// are measured in the background, so that the quiz finds their loudness
// known. Only a sample of a large playlist: a quiz plays a few dozen
// tracks, and the background measures a few a second.
//
// Where the files lie is what the check of the track files found: choosing
// the sample touches no file, so that it costs the event loop nothing on a
// library whose files are missing (each would be a few stats).
class LoudnessWarmUp
{
public:
    static constexpr int kMostTracks = 500;

    // The files of at most kMostTracks tracks spread evenly over the
    // playlist, in its order: those of the picked tracks that the check
    // has found. Tracks it has not judged yet are left out; the warm-up is
    // started again once it has.
    static QStringList pathsOf(const Playlist &playlist, const TrackFileCheck &trackFiles);

    // Replaces what the background measures by `playlist`'s tracks (none
    // when null).
    static void start(const Playlist *playlist, const TrackFileCheck &trackFiles);
    static void stop();
};
