// Built with -ffp-contract=off: the sequence is reproduced bit for bit only
// when the compiler fuses no expression on its own. The one fused
// multiply-add of RandomInteger is written out with std::fmaf.
#include "Source/quiz/Random.h"

#include <cmath>
#include <limits>
#include <utility>

static_assert(sizeof(RandomState) == 102 * 4, "RandomState is a record of 102 words");

namespace {

constexpr std::int32_t MaxIJ = 31328;
constexpr std::int32_t MaxKL = 30081;

std::tm systemLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

RandomClockSource &clockSource()
{
    static RandomClockSource source;
    return source;
}

std::tm currentLocalTime()
{
    const RandomClockSource &source = clockSource();
    return source ? source() : systemLocalTime();
}

// Made (and seeded from the clock) on first use. Its destructor is trivial,
// so values may still be drawn from other static destructors at exit.
RandomState &sharedState()
{
    static RandomState state;
    return state;
}

} // namespace

RandomClockSource RandomSetClockSource(RandomClockSource source)
{
    return std::exchange(clockSource(), std::move(source));
}

RandomSeeds RandomSeedsFromLocalTime(const std::tm &localTime)
{
    // A leap second would push the first seed past its range and leave the
    // generator unseeded; one second early is as good a seed.
    const int seconds = localTime.tm_sec > 59 ? 59 : localTime.tm_sec;
    const double S = seconds + 1;
    const double M = localTime.tm_min + 1;
    const double H = localTime.tm_hour + 1;
    const double D = localTime.tm_yday + 1;

    const float dayFraction = static_cast<float>(S + M / 60 + H / 3600 + D / 86400) / 61.010902f;
    const float yearFraction = static_cast<float>(D * 86400 + H * 3600 + M * 60 + S) / 31712460.0f;

    return {static_cast<std::int32_t>(static_cast<double>(dayFraction) * 31328.0),
            static_cast<std::int32_t>(static_cast<double>(yearFraction) * 30081.0)};
}

std::int32_t RandomStateSeed(RandomState &state, std::int32_t ij, std::int32_t kl)
{
    if (static_cast<std::uint32_t>(ij) > static_cast<std::uint32_t>(MaxIJ) ||
        static_cast<std::uint32_t>(kl) > static_cast<std::uint32_t>(MaxKL))
        return 1;

    std::int32_t i = (ij / 177) % 177 + 2;
    std::int32_t j = ij % 177 + 2;
    std::int32_t k = (kl / 169) % 178 + 1;
    std::int32_t l = kl % 169;

    for (float &entry : state.u) {
        float s = 0.0f;
        float t = 0.5f;
        for (int bit = 0; bit < 24; ++bit) {
            const std::int32_t m = (((i * j) % 179) * k) % 179;
            i = j;
            j = k;
            k = m;
            l = (53 * l + 1) % 169;
            if ((l * m) % 64 >= 32)
                s = s + t;
            t = t * 0.5f;
        }
        entry = s;
    }

    state.c = 362436.0f / 16777216.0f;
    state.cd = 7654321.0f / 16777216.0f;
    state.cm = 16777213.0f / 16777216.0f;
    state.i97 = 96;
    state.j97 = 32;
    return 0;
}

float RandomStateNext(RandomState &state)
{
    float x = state.u[state.i97] - state.u[state.j97];
    if (x < 0.0f)
        x = x + 1.0f;
    state.u[state.i97] = x;

    if (--state.i97 < 0)
        state.i97 = 96;
    if (--state.j97 < 0)
        state.j97 = 96;

    state.c = state.c - state.cd;
    if (state.c < 0.0f)
        state.c = state.c + state.cm;

    x = x - state.c;
    if (x < 0.0f)
        x = x + 1.0f;
    return x;
}

std::int32_t RandomStateInteger(RandomState &state, std::int32_t low, std::int32_t high)
{
    const float u = RandomStateNext(state);
    // The span in 64 bits: the same single-precision value as high - low
    // whenever that does not overflow, and no overflow when it would.
    const float span =
        static_cast<float>(static_cast<std::int64_t>(high) - static_cast<std::int64_t>(low));
    const float value = std::fmaf(span, u, u) + static_cast<float>(low);

    // Only bounds near the ends of the 32-bit range can give a value that
    // does not fit (2^31 is the float nearest to INT32_MAX); keep those in
    // range instead of converting out of range.
    constexpr float limit = 2147483648.0f;
    if (value >= limit)
        return std::numeric_limits<std::int32_t>::max();
    if (value < -limit)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

RandomState::RandomState()
{
    const RandomSeeds seeds = RandomSeedsFromLocalTime(currentLocalTime());
    if (RandomStateSeed(*this, seeds.ij, seeds.kl) != 0) {
        // Only an injected clock with fields out of their ranges gets here;
        // a state with defined contents all the same.
        RandomStateSeed(*this, 0, 0);
    }
}

std::int32_t RandomSeedFromClock()
{
    RandomState &state = sharedState();
    const RandomSeeds seeds = RandomSeedsFromLocalTime(currentLocalTime());
    return RandomStateSeed(state, seeds.ij, seeds.kl);
}

std::int32_t RandomSeed(std::int32_t ij, std::int32_t kl)
{
    return RandomStateSeed(sharedState(), ij, kl);
}

void RandomFill(float *values, std::int32_t n)
{
    RandomState &state = sharedState();
    for (std::int32_t index = 0; index < n; ++index)
        values[index] = RandomStateNext(state);
}

float RandomFraction()
{
    return RandomStateNext(sharedState());
}

std::int32_t RandomInteger(std::int32_t low, std::int32_t high)
{
    return RandomStateInteger(sharedState(), low, high);
}
