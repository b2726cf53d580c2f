#pragma once

#include "library/SkipReason.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace library {

// What a file's tags and stream say about a song. Texts are empty and
// numbers 0 where the file has none.
struct TrackTags
{
    QString title;
    QString artist;
    QString albumArtist;
    QString album;
    QString composer;
    QString genre;
    std::int32_t year = 0;
    std::int32_t trackNumber = 0;
    std::int32_t discNumber = 0;
    std::int64_t totalTime = 0; // milliseconds
};

// What reading a file's tags gave: its tags, or why it gives no song.
struct TagReadOutcome
{
    std::optional<TrackTags> tags;
    SkipReason reason = SkipReason::NoAudio; // when there are no tags
};

// The tags of the audio file at `path` (the system's bytes), read by
// TagLib. None for a format TagLib does not read (AudioFormats), a file
// that cannot be opened, or one in which TagLib finds no audio stream (a
// broken file, or one that is no audio at all).
TagReadOutcome readTrackTags(const QByteArray &path);

} // namespace library
