#pragma once

#include <QString>

#include <cstdint>

namespace media {

// What a movie reports about its audio stream.
struct StreamInfo
{
    QString codec; // FFmpeg's codec name: "mp3", "aac", "flac", ...
    int sampleRate = 0;
    int channels = 0;
    std::int64_t lengthFrames = 0; // playable length, encoder delay and padding removed
};

} // namespace media
