#pragma once

#include "media/Loudness.h"

#include <QString>

#include <optional>

namespace media {

// Measures integrated loudness (EBU R128 / ITU-R BS.1770) and the sample
// peak with libebur128.
//
// A whole track costs too much for the two seconds between a question's
// set-up and its sample (about 2 ms of decoding and K-weighting per second
// of audio on one core), so longer tracks are measured in blocks spread
// evenly over the track and gated together as one programme: 16 blocks
// of 3 seconds, that is 48 seconds of any track longer than that.
struct LoudnessMeasurement
{
    double lufs = 0;
    double peak = 0;            // linear
    double measuredSeconds = 0; // of sound decoded and weighted
    bool wholeTrack = false;
};

enum class MeasureSpan
{
    Blocks,
    WholeTrack
};

// A meter: nullopt, with the reason in `error`, when the file cannot be
// decoded or holds only silence. Any thread. Decoding is the media
// backend's: each backend offers its meter (MediaBackend::loudnessMeter).
using LoudnessMeter = std::optional<LoudnessMeasurement> (*)(const QString &path, MeasureSpan span,
                                                             QString *error);

// With the meter of the installed backend; the game's thread only, as the
// backend is.
std::optional<LoudnessMeasurement> measureLoudness(const QString &path,
                                                   MeasureSpan span = MeasureSpan::Blocks,
                                                   QString *error = nullptr);

// The FFmpeg backend's meter.
std::optional<LoudnessMeasurement> measureLoudnessWithFfmpeg(const QString &path, MeasureSpan span,
                                                             QString *error);

constexpr int kLoudnessBlocks = 16;
constexpr double kLoudnessBlockSeconds = 3.0;

} // namespace media
