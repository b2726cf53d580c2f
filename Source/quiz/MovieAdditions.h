#pragma once

#include "media/Movie.h"

#include <cstdint>

// The movie operations the game adds to its media layer: time scale, length,
// position and volume. Thin wrappers over media::Movie.

// Time units per second.
std::int32_t timeScale(const media::Movie &movie);
// Length in time units.
std::int32_t duration(const media::Movie &movie);
// Length in whole seconds, truncated (239.9 s gives 239).
std::int32_t durationInSeconds(const media::Movie &movie);
void setMovieTime(media::Movie &movie, std::int32_t time);
void setMovieTimeInSeconds(media::Movie &movie, std::int32_t seconds);
// 8.8 fixed point: 256 is full volume.
std::int16_t volume(const media::Movie &movie);
void setVolume(media::Movie &movie, std::int16_t volume);
