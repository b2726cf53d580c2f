#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

// The game's own random number generator: RANMAR, the universal generator of
// Marsaglia and Zaman in the form F. James published. Every random choice of
// the game goes through the shared state below, seeded from the local time of
// day on first use, so a run is reproducible from its two seeds.

// The generator's state, 102 words in this order.
struct RandomState
{
    float u[97];      // lag table, multiples of 2^-24 in [0, 1)
    float c;          // running correction term
    float cd;         // correction decrement
    float cm;         // correction modulus
    std::int32_t i97; // first lag index, 0 to 96
    std::int32_t j97; // second lag index, 0 to 96

    // Seeds from the clock (RandomClockSource), as RandomSeedFromClock does.
    RandomState();
};

// The local time the generator seeds itself from. The default reads time()
// and localtime_r(); tests install their own to seed at a chosen moment.
using RandomClockSource = std::function<std::tm()>;

// Installs a clock source (an empty one restores the system clock) and
// returns the one installed before.
RandomClockSource RandomSetClockSource(RandomClockSource source);

// The two seeds that a local time gives. A leap second (tm_sec 60) counts as
// second 59, so every real local time gives seeds within range.
struct RandomSeeds
{
    std::int32_t ij;
    std::int32_t kl;
};
RandomSeeds RandomSeedsFromLocalTime(const std::tm &localTime);

// Operations on a given state, for callers that keep their own sequence.
// Same results as the shared operations below.
std::int32_t RandomStateSeed(RandomState &state, std::int32_t ij, std::int32_t kl);
float RandomStateNext(RandomState &state);
std::int32_t RandomStateInteger(RandomState &state, std::int32_t low, std::int32_t high);

// The public operations, each on the shared state (made on first use).

// 0 when seeded; 1 when the clock's seeds were refused.
std::int32_t RandomSeedFromClock();
// 0 when seeded; 1, state unchanged, when ij > 31328 or kl > 30081 compared
// as unsigned (so negative seeds are refused too).
std::int32_t RandomSeed(std::int32_t ij, std::int32_t kl);
// Writes the next n values into values[0..n); nothing when n <= 0.
void RandomFill(float *values, std::int32_t n);
// The next value, in [0, 1).
float RandomFraction();
// An integer from low to high, both included, equally likely.
std::int32_t RandomInteger(std::int32_t low, std::int32_t high);
