#pragma once

#include "library/SkipReason.h"

#include <QByteArray>
#include <QString>

#include <atomic>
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
// TagLib, and where TagLib cannot read the file (AudioFormats), finds no
// audio in it, no length or no title, by the media backend (media/
// FileProbe.h), as the game would play it. The file is opened once, and
// none but a regular file is read. None for a file that cannot be opened,
// is no longer a regular file, or in which neither finds audio (a broken
// file, or one that is no audio at all). `stop`, when set, cuts a long
// reading short.
TagReadOutcome readTrackTags(const QByteArray &path, const std::atomic<bool> *stop = nullptr);

} // namespace library
