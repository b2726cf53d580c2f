#include "Source/quiz/Random.h"
#include "Source/quiz/ArrayAdditions.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace {

std::tm localTime(int yday, int hour, int min, int sec)
{
    std::tm t{};
    t.tm_yday = yday;
    t.tm_hour = hour;
    t.tm_min = min;
    t.tm_sec = sec;
    return t;
}

// Installs a fixed clock for one test and puts the system clock back after.
class FixedClock
{
public:
    explicit FixedClock(std::tm moment)
        : m_previous(RandomSetClockSource([moment] { return moment; }))
    {
    }
    ~FixedClock() { RandomSetClockSource(std::move(m_previous)); }

private:
    RandomClockSource m_previous;
};

std::vector<float> nextValues(int count)
{
    std::vector<float> values(static_cast<size_t>(count));
    RandomFill(values.data(), count);
    return values;
}

} // namespace

TEST(Random, PublishedTestSequence)
{
    ASSERT_EQ(RandomSeed(1802, 9373), 0);
    std::vector<float> skipped(20000);
    RandomFill(skipped.data(), 20000);

    const std::array<long, 6> expected{6533892, 14220222, 7275067, 6172232, 8354498, 10633180};
    for (long value : expected) {
        const float x = RandomFraction();
        EXPECT_EQ(static_cast<double>(x) * 16777216.0, static_cast<double>(value));
    }

    // The same seeds give the same sequence, whether by Fill or by Fraction,
    // and a state of one's own follows the shared one.
    RandomState own;
    ASSERT_EQ(RandomStateSeed(own, 1802, 9373), 0);
    ASSERT_EQ(RandomSeed(1802, 9373), 0);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(RandomStateNext(own), RandomFraction()) << i;
}

TEST(Random, ValuesAreMultiplesOfTwoToTheMinus24InUnitInterval)
{
    ASSERT_EQ(RandomSeed(0, 0), 0);
    for (float x : nextValues(100000)) {
        ASSERT_GE(x, 0.0f);
        ASSERT_LT(x, 1.0f);
        const double scaled = static_cast<double>(x) * 16777216.0;
        ASSERT_EQ(scaled, static_cast<double>(static_cast<long>(scaled)));
    }
}

TEST(Random, SeedBoundsComparedAsUnsigned)
{
    EXPECT_EQ(RandomSeed(31328, 30081), 0);
    EXPECT_EQ(RandomSeed(0, 0), 0);

    ASSERT_EQ(RandomSeed(1802, 9373), 0);
    const std::vector<float> reference = nextValues(50);

    struct Refused
    {
        std::int32_t ij, kl;
    };
    for (Refused seeds : {Refused{31329, 0}, Refused{0, 30082}, Refused{-1, 0}, Refused{0, -1},
                          Refused{INT_MIN, 0}, Refused{0, INT_MAX}}) {
        ASSERT_EQ(RandomSeed(1802, 9373), 0);
        const std::vector<float> head = nextValues(20);
        EXPECT_EQ(RandomSeed(seeds.ij, seeds.kl), 1) << seeds.ij << ", " << seeds.kl;
        // The refused seeding left the sequence where it was.
        std::vector<float> all = head;
        const std::vector<float> tail = nextValues(30);
        all.insert(all.end(), tail.begin(), tail.end());
        EXPECT_EQ(all, reference) << seeds.ij << ", " << seeds.kl;
    }
}

TEST(Random, FillWithNothingToWriteLeavesStateAndListAlone)
{
    for (std::int32_t n : {0, -1, INT_MIN}) {
        ASSERT_EQ(RandomSeed(1802, 9373), 0);
        float untouched = 42.0f;
        RandomFill(&untouched, n);
        EXPECT_EQ(untouched, 42.0f);
        const float first = RandomFraction();
        ASSERT_EQ(RandomSeed(1802, 9373), 0);
        EXPECT_EQ(first, RandomFraction()) << n;
    }
}

TEST(Random, SeedsFromTheClock)
{
    struct Case
    {
        const char *what;
        std::tm time;
        std::int32_t ij, kl;
    };
    const Case cases[] = {
        {"last second of a leap year", localTime(365, 23, 59, 59), 31328, 30081},
        {"midnight on 1 January", localTime(0, 0, 0, 0), 522, 85},
        // A leap second seeds as second 59 would, within range.
        {"leap second at the end of a leap year", localTime(365, 23, 59, 60), 31328, 30081},
    };
    for (const Case &c : cases) {
        const RandomSeeds seeds = RandomSeedsFromLocalTime(c.time);
        EXPECT_EQ(seeds.ij, c.ij) << c.what;
        EXPECT_EQ(seeds.kl, c.kl) << c.what;
    }

    const RandomSeeds leap = RandomSeedsFromLocalTime(localTime(180, 12, 30, 60));
    const RandomSeeds fiftyNine = RandomSeedsFromLocalTime(localTime(180, 12, 30, 59));
    EXPECT_EQ(leap.ij, fiftyNine.ij);
    EXPECT_EQ(leap.kl, fiftyNine.kl);
}

TEST(Random, SeedFromClockSeedsTheSharedState)
{
    const std::tm moment = localTime(0, 0, 0, 0);
    {
        FixedClock clock(moment);
        EXPECT_EQ(RandomSeedFromClock(), 0);
    }
    const std::vector<float> fromClock = nextValues(10);
    ASSERT_EQ(RandomSeed(522, 85), 0);
    EXPECT_EQ(nextValues(10), fromClock);

    // A state made at that moment starts the same sequence.
    FixedClock clock(moment);
    RandomState made;
    for (float x : fromClock)
        EXPECT_EQ(RandomStateNext(made), x);

    // And at a leap second the seeding is no longer refused.
    FixedClock leap(localTime(365, 23, 59, 60));
    EXPECT_EQ(RandomSeedFromClock(), 0);
}

TEST(Random, IntegerBounds)
{
    ASSERT_EQ(RandomSeed(1802, 9373), 0);
    std::set<std::int32_t> seen;
    for (int i = 0; i < 10000; ++i) {
        EXPECT_EQ(RandomInteger(0, 0), 0);
        const std::int32_t value = RandomInteger(0, 4);
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 4);
        seen.insert(value);
        const std::int32_t shifted = RandomInteger(-3, 3);
        ASSERT_GE(shifted, -3);
        ASSERT_LE(shifted, 3);
        const std::int32_t sampleStart = RandomInteger(10, 200);
        ASSERT_GE(sampleStart, 10);
        ASSERT_LE(sampleStart, 200);
    }
    EXPECT_EQ(seen, (std::set<std::int32_t>{0, 1, 2, 3, 4}));

    // high = low - 1 gives low.
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(RandomInteger(0, -1), 0);
        EXPECT_EQ(RandomInteger(7, 6), 7);
    }
}

TEST(Random, IntegerFromKnownValue)
{
    // The integer is trunc((high - low) * u + u + low) of the next value u.
    for (auto [low, high] :
         {std::pair{0, 4}, std::pair{10, 250}, std::pair{-5, 5}, std::pair{0, 1}}) {
        RandomState probe;
        ASSERT_EQ(RandomStateSeed(probe, 1802, 9373), 0);
        ASSERT_EQ(RandomSeed(1802, 9373), 0);
        for (int i = 0; i < 1000; ++i) {
            const float u = RandomStateNext(probe);
            const double exact = static_cast<double>(high - low) * u + u + low;
            const std::int32_t value = RandomInteger(low, high);
            // Single precision may round a value just below an integer up to it.
            const bool nearInteger = std::ceil(exact) - exact < 1e-4;
            if (!nearInteger) {
                ASSERT_EQ(value, static_cast<std::int32_t>(std::trunc(exact)))
                    << low << ".." << high;
            }
        }
    }

    // Values where one rounding (a fused multiply-add) and two (a product,
    // then a sum) give different integers: the fused one is the rule.
    struct Case
    {
        std::int32_t low;
        std::int32_t high;
        std::int32_t numerator; // of u = numerator / 2^24
        std::int32_t expected;  // two roundings would give the next one over
    };
    for (const Case c : {Case{0, 9, 3355443, 1}, Case{0, 9, 6710886, 3}, Case{0, 6, 11983725, 4},
                         Case{0, 9, 11744051, 7}}) {
        // A state whose next value is exactly u: the lags hold u and 0, the
        // correction runs down to 0.
        RandomState state;
        state.i97 = 96;
        state.j97 = 32;
        state.u[96] = static_cast<float>(c.numerator) / 16777216.0f;
        state.u[32] = 0.0f;
        state.c = state.cd;
        EXPECT_EQ(RandomStateInteger(state, c.low, c.high), c.expected) << c.numerator;
    }
}

TEST(Random, IntegerAtTheEndsOfTheRangeStaysDefined)
{
    RandomState state;
    ASSERT_EQ(RandomStateSeed(state, 1802, 9373), 0);
    for (int i = 0; i < 10000; ++i) {
        // Bounds whose difference overflows 32 bits, or whose float is 2^31.
        const std::int32_t wide = RandomStateInteger(state, INT_MIN, INT_MAX);
        (void)wide;
        EXPECT_EQ(RandomStateInteger(state, INT_MAX, INT_MAX), INT_MAX);
        const std::int32_t reversed = RandomStateInteger(state, INT_MAX, INT_MIN);
        EXPECT_GE(static_cast<std::int64_t>(reversed), static_cast<std::int64_t>(INT_MIN));
    }
}

TEST(AnyObject, DrawsEveryElementOfTheList)
{
    ASSERT_EQ(RandomSeed(1802, 9373), 0);
    const QStringList one{QStringLiteral("only")};
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(anyObject(one), QStringLiteral("only"));

    std::vector<int> numbers{10, 20, 30, 40, 50};
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i)
        seen.insert(anyObject(numbers));
    EXPECT_EQ(seen, (std::set<int>{10, 20, 30, 40, 50}));

    // A reference into the caller's list; a copy from a temporary.
    std::array<int, 1> single{1};
    anyObject(single) = 2;
    EXPECT_EQ(single[0], 2);
    EXPECT_EQ(anyObject(QList<int>{7}), 7);

    // The index is RandomInteger(0, count - 1) of the same sequence.
    RandomState probe;
    ASSERT_EQ(RandomStateSeed(probe, 100, 200), 0);
    ASSERT_EQ(RandomSeed(100, 200), 0);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(anyObject(numbers),
                  numbers[static_cast<size_t>(RandomStateInteger(probe, 0, 4))]);
}

TEST(AnyObject, EmptyListIsRefusedWithoutDrawing)
{
    ASSERT_EQ(RandomSeed(1802, 9373), 0);
    const float first = [] {
        RandomState probe;
        RandomStateSeed(probe, 1802, 9373);
        return RandomStateNext(probe);
    }();
    const std::vector<int> empty;
    EXPECT_THROW(anyObject(empty), std::out_of_range);
    EXPECT_THROW(anyObject(QStringList{}), std::out_of_range);
    EXPECT_EQ(RandomFraction(), first);
}
