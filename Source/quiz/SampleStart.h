#pragma once

#include <cstdint>

namespace media {
class Movie;
} // namespace media

// Where a question's sample starts: a random whole second between the
// preferences' margins, within the movie's own length where its decoder
// knows it exactly (a file's stated length can claim far more sound than it
// holds).
std::int32_t randomSampleStart(const media::Movie &movie);

// Whether a sample from `seconds` can sound: the decoder finds audio there.
// A start past the real end, a seek that lands elsewhere or no audio make
// the track unfit for the question; digital silence and a check the
// decoder could not make in time are given the benefit of the doubt.
bool sampleStartCanSound(media::Movie &movie, std::int32_t seconds);
