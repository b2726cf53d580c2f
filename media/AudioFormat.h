#pragma once

#include <QString>

namespace media {

// The sample format the mixer renders: interleaved 32-bit float frames.
struct AudioFormat
{
    int rate = 48000;
    int channels = 2;
};

// What the opened output is, as a player would want to be told.
struct OutputDescription
{
    QString driver; // SDL's driver name, or "none" for the silent fallback
    int rate = 0;
    int channels = 0;
    QString format;       // "f32", "s16", "s32" or "u8"
    int bufferFrames = 0; // frames the device asks for at a time
};

} // namespace media
