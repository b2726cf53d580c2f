#pragma once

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

// The tags of the audio file at `path` (the system's bytes), read by
// TagLib; nothing for a format TagLib does not read (AudioFormats), or when
// TagLib cannot read the file or finds no audio stream in it (a broken
// file, or one that is no audio at all).
std::optional<TrackTags> readTrackTags(const QByteArray &path);

} // namespace library
