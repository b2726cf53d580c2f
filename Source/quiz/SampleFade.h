#pragma once

#include <cstdint>

// The volume rule of a sample's fades, shared by the game and by the
// inspection tool's player so both are heard alike.

// Full volume, where a fade-in ends and a fade-out starts.
constexpr std::int32_t kFullSampleVolume = 256;

// The change of volume per tick of a fade of `steps` ticks (1 to 256).
constexpr std::int32_t fadeVolumeStep(std::int32_t steps)
{
    return kFullSampleVolume / steps;
}

// The volume a fade-in tick sets: one step up, or full volume on the tick
// that would reach or pass it, which ends the fade-in. Steps that do not
// divide 256 evenly thus end on a short last step rather than stop below.
constexpr std::int32_t nextFadeInVolume(std::int32_t volume, std::int32_t step)
{
    return volume + step >= kFullSampleVolume ? kFullSampleVolume : volume + step;
}
