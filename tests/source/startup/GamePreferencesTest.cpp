// The game's typed preferences over a store of the test's own: what answers
// for a value of the wrong type, and the bounds that keep every timed step
// within what the clock can keep.
#include "Source/startup/GamePreferences.h"

#include "tests/support/GameTestHome.h"

#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

using platform::UserDefaults;

namespace {

UserDefaults &store()
{
    return UserDefaults::standardUserDefaults();
}

} // namespace

// One test, as the registered defaults of the binary's store cannot be taken
// back: first nothing registered, then the defaults registered.
TEST(GamePreferences, AValueOfTheWrongTypeGivesWayToTheRegisteredDefault)
{
    GameTestHome home;
    ASSERT_TRUE(home.isValid());
    store().setObject(QStringLiteral("thirty"), GamePreferences::musicSampleTimeKey);
    store().setObject(QStringLiteral("4"), GamePreferences::musicFadeInTimeKey);
    store().setObject(QVariantList{5}, GamePreferences::numberOfQuestionsKey);
    // Nothing registered: the built-in defaults.
    EXPECT_EQ(GamePreferences::musicSampleTime(), 20);
    EXPECT_DOUBLE_EQ(GamePreferences::musicFadeInTime(), 2.0);
    EXPECT_EQ(GamePreferences::numberOfQuestions(), 10);

    store().registerDefaults({{GamePreferences::musicSampleTimeKey, 15},
                              {GamePreferences::musicFadeInTimeKey, 3.5},
                              {GamePreferences::numberOfQuestionsKey, 20}});
    EXPECT_EQ(GamePreferences::musicSampleTime(), 15);
    EXPECT_DOUBLE_EQ(GamePreferences::musicFadeInTime(), 3.5);
    EXPECT_EQ(GamePreferences::numberOfQuestions(), 20);

    // A stored number still wins, clamped.
    store().setInteger(0, GamePreferences::musicSampleTimeKey);
    EXPECT_EQ(GamePreferences::musicSampleTime(), 1);
    store().setFloat(1.25, GamePreferences::musicFadeInTimeKey);
    EXPECT_DOUBLE_EQ(GamePreferences::musicFadeInTime(), 1.25);
}

struct TickCase
{
    int sampleTime;
    int maxPoints;
    double fadeIn, fadeOut;
    int fadeSteps;
    int expectedPoints;
    int expectedSteps;
};

TEST(GamePreferences, NoCountdownOrFadeStepIsShorterThanTenMilliseconds)
{
    GameTestHome home;
    ASSERT_TRUE(home.isValid());
    const TickCase cases[] = {
        {20, 100, 2.0, 1.0, 20, 100, 20},     // the shipped settings
        {1, 5000, 2.0, 1.0, 20, 100, 20},     // a second has 100 steps of 10 ms
        {1, 100, 2.0, 1.0, 20, 100, 20},      // exactly 10 ms
        {3, 100000, 2.0, 1.0, 20, 300, 20},   //
        {20, 100, 0.1, 1.0, 20, 100, 10},     // the shorter fade decides
        {20, 100, 2.0, 0.3, 256, 100, 30},    // 0.3 s: 30 steps, not 29
        {20, 100, 0.001, 0.001, 256, 100, 1}, // the shortest fade: one step
    };
    for (const TickCase &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.sampleTime << " s, " << c.maxPoints << " points, " << c.fadeIn << "/"
                     << c.fadeOut << " s, " << c.fadeSteps << " steps");
        store().setInteger(c.sampleTime, GamePreferences::musicSampleTimeKey);
        store().setInteger(c.maxPoints, GamePreferences::maxPointsPerQuestionKey);
        store().setFloat(c.fadeIn, GamePreferences::musicFadeInTimeKey);
        store().setFloat(c.fadeOut, GamePreferences::musicFadeOutTimeKey);
        store().setInteger(c.fadeSteps, GamePreferences::musicFadeStepsKey);
        const int points = GamePreferences::maxPointsPerQuestion();
        const int steps = GamePreferences::musicFadeSteps();
        EXPECT_EQ(points, c.expectedPoints);
        EXPECT_EQ(steps, c.expectedSteps);
        EXPECT_GE(GamePreferences::musicSampleTime() / double(points), 0.01 - 1e-12);
        EXPECT_GE(GamePreferences::musicFadeInTime() / steps, 0.01 - 1e-12);
        EXPECT_GE(GamePreferences::musicFadeOutTime() / steps, 0.01 - 1e-12);
    }
}
