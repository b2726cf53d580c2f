#pragma once

#include "media/Loudness.h"

#include <QString>

#include <optional>

namespace media {

// The loudness a file's tags give: a ReplayGain track gain (ID3 TXXX,
// Vorbis comments, APE, MP4 freeform atoms) or Opus's R128_TRACK_GAIN,
// else iTunes's Sound Check (iTunNORM); nullopt when none is readable.
// The peak comes from the same tag when it gives one.
std::optional<Loudness> readLoudnessTags(const QString &path);

// The parsers, for the readers above and their tests.
// "-6.50 dB" (the unit optional) → the gain in dB.
std::optional<double> parseReplayGain(const QString &text);
// Ten hexadecimal words → the gain in dB they stand for and the peak.
std::optional<Loudness> parseSoundCheck(const QString &text);

} // namespace media
