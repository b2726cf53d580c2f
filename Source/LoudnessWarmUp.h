#pragma once

#include "Source/Playlist.h"

#include <QStringList>

namespace platform {
struct LibraryPlace;
}

// While the player sits on the settings page, the chosen playlist's tracks
// are measured in the background, so that the quiz finds their loudness
// known. Only a sample of a large playlist: a quiz plays a few dozen
// tracks, and the background measures a few a second.
class LoudnessWarmUp
{
public:
    static constexpr int kMostTracks = 500;

    // The local paths of at most kMostTracks tracks spread evenly over the
    // playlist, in its order.
    static QStringList pathsOf(const Playlist &playlist, const platform::LibraryPlace &place);

    // Replaces what the background measures by `playlist`'s tracks (none
    // when null).
    static void start(const Playlist *playlist, const platform::LibraryPlace &place);
    static void stop();
};
