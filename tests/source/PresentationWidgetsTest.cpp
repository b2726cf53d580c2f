// The state and accessors of the answer selector and the countdown bar, and
// the typed preferences with their ranges.
#include "GamePreferences.h"
#include "GameSelector.h"
#include "LEDBar.h"
#include "MainInterface.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Records the senders of the actions it is sent.
class ActionTarget : public QObject
{
    Q_OBJECT
public:
    // Holds one entry per call, so tests can check how often the action was sent as well as by
    // whom.
    QList<QObject *> senders;
public slots:
    // The selector is given this slot by its name as text, so a renamed slot would still compile
    // but no longer be called.
    void answerSelected(QObject *sender) { senders.append(sender); }
};

// Five answers put the last row at index 4, which the wrapping tests count on.
QStringList fiveAnswers()
{
    return {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")};
}

// Delivers the key straight to the widget and returns once it is handled; the widget needs neither
// the focus nor to be shown.
void press(QWidget &widget, Qt::Key key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

TEST(GameSelector, SelectedRowIsBroughtIntoRange)
{
    GameSelector selector;
    // With no answers there is no valid row to move to, so even a positive row becomes 0.
    selector.setSelectedRow(3);
    EXPECT_EQ(selector.selectedRow(), 0) << "no answers: row 0";

    selector.setValue(fiveAnswers());
    // Rows out of range are not taken modulo the count: a negative one goes to the last row and
    // one too large to the first. So -7 gives 4, where a remainder would give 3.
    const std::pair<int, int> cases[] = {{2, 2}, {-1, 4}, {-7, 4}, {5, 0}, {100, 0}, {4, 4}};
    for (const auto &[row, expected] : cases) {
        selector.setSelectedRow(row);
        EXPECT_EQ(selector.selectedRow(), expected) << row;
    }
}

// Setting answers replaces only the texts. Code that moves on to a new question therefore has to
// reset the selection and both marks itself.
TEST(GameSelector, NewAnswersKeepSelectionAndMarks)
{
    GameSelector selector;
    selector.setValue(fiveAnswers());
    selector.setSelectedRow(3);
    selector.setCorrectAnswerRow(1);
    selector.setIncorrectAnswerRow(3);
    selector.setValue({QStringLiteral("V"), QStringLiteral("W"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")});
    EXPECT_EQ(selector.values().first(), QStringLiteral("V"));
    EXPECT_EQ(selector.selectedRow(), 3);
    EXPECT_EQ(selector.correctAnswerRow(), 1);
    EXPECT_EQ(selector.incorrectAnswerRow(), 3);
}

TEST(GameSelector, InitialStateAndAttributes)
{
    GameSelector selector;
    EXPECT_TRUE(selector.values().isEmpty());
    EXPECT_EQ(selector.selectedRow(), 0);
    // For the marks, -1 means that no row is marked; the selection has no such value and starts at
    // row 0.
    EXPECT_EQ(selector.correctAnswerRow(), -1);
    EXPECT_EQ(selector.incorrectAnswerRow(), -1);
    EXPECT_FALSE(selector.enabled());
    EXPECT_FALSE(selector.gameControllerHidden());
    EXPECT_EQ(selector.target(), nullptr);
    // Both values are dereferenced below, so the test stops here if either is not set.
    ASSERT_TRUE(selector.attributes().font && selector.attributes().foregroundColor);
    EXPECT_TRUE(selector.attributes().font->bold());
    EXPECT_EQ(*selector.attributes().foregroundColor, QColor(Qt::white));
    EXPECT_EQ(selector.selectedAttributes().font, selector.attributes().font);
    // Its own flag: the widget itself stays enabled so it keeps the focus.
    selector.setEnabled(false);
    EXPECT_TRUE(selector.isEnabled());
}

TEST(GameSelector, RowShapesFillTheInsetArea)
{
    GameSelector selector;
    selector.resize(400, 300);
    selector.setValue(fiveAnswers());
    // The 16 pixel inset leaves 268 of the 300 pixels. Five bars and the four gaps between them
    // share that in nine equal parts of about 29.8 pixels.
    const double height = 268.0 / 9.0;
    for (int row = 0; row < 5; ++row) {
        const QRectF box = selector.bezierPathForItemAtIndex(row).boundingRect();
        EXPECT_NEAR(box.left(), 16.0, 1e-3);
        EXPECT_NEAR(box.width(), 368.0, 1e-3);
        // A bar and its gap take two parts, so row 2 starts at 16 + 4 * 29.8, about 135. Row 4
        // ends at 16 + 9 parts = 284, the lower edge of the inset.
        EXPECT_NEAR(box.top(), 16.0 + 2 * row * height, 1e-3);
        EXPECT_NEAR(box.height(), height, 1e-3);
    }
    selector.setValue({QStringLiteral("only")});
    // A single answer has no gaps, so its bar takes the full 268 pixels.
    EXPECT_NEAR(selector.bezierPathForItemAtIndex(0).boundingRect().height(), 268.0, 1e-3);
}

TEST(GameSelector, KeysMoveAndConfirmOnlyWhileEnabled)
{
    ActionTarget target;
    GameSelector selector;
    selector.setValue(fiveAnswers());
    // The target and the action are set before the first key, so the empty list below is due to
    // the disabled state and not to a missing receiver.
    selector.setTarget(&target);
    selector.setAction("answerSelected");

    press(selector, Qt::Key_Up);
    press(selector, Qt::Key_Return);
    EXPECT_EQ(selector.selectedRow(), 0);
    EXPECT_TRUE(target.senders.isEmpty()) << "disabled: nothing";

    selector.setEnabled(true);
    press(selector, Qt::Key_Up);
    EXPECT_EQ(selector.selectedRow(), 4) << "up from row 0 wraps";
    press(selector, Qt::Key_Down);
    EXPECT_EQ(selector.selectedRow(), 0) << "down from the last row wraps";
    // Keys without a meaning here must neither move the highlight nor send the action.
    press(selector, Qt::Key_A);
    press(selector, Qt::Key_Left);
    EXPECT_EQ(selector.selectedRow(), 0);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
        press(selector, key);
    // Each of the three confirming keys sends the action once. The Return pressed while disabled
    // was dropped and not kept for later.
    ASSERT_EQ(target.senders.size(), 3);
    EXPECT_EQ(target.senders.first(), &selector);

    // A click anywhere confirms the highlighted row without moving it.
    selector.resize(400, 300);
    // The point (2, 2) lies in the 16 pixel margin, outside every bar, and still confirms row 0.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&selector, &click);
    EXPECT_EQ(target.senders.size(), 4);
    EXPECT_EQ(selector.selectedRow(), 0);
}

TEST(GameSelector, HighlightFollowsThePointerOverTheBarsOnly)
{
    GameSelector selector;
    selector.resize(400, 300);
    selector.setValue(fiveAnswers());
    // Sends the move directly with no button held, so the test does not depend on a real pointer
    // or on mouse tracking.
    const auto moveTo = [&selector](QPointF point) {
        QMouseEvent move(QEvent::MouseMove, point, point, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&selector, &move);
    };
    const double height = 268.0 / 9.0;
    // Row 3 begins after six parts, so its middle is at 16 + 6.5 * 29.8, about 210.
    const QPointF overRow3(200, 16 + 6 * height + height / 2);
    // Row 1 fills the third part and the gap after it the fourth, whose middle is at 16 + 3.5 *
    // 29.8, about 120.
    const QPointF inGapAfterRow1(200, 16 + 3 * height + height / 2);

    // The same move is sent before and after enabling, so only the flag can explain the different
    // result.
    moveTo(overRow3);
    EXPECT_EQ(selector.selectedRow(), 0) << "disabled: the pointer changes nothing";
    selector.setEnabled(true);
    moveTo(overRow3);
    EXPECT_EQ(selector.selectedRow(), 3);
    moveTo(inGapAfterRow1);
    EXPECT_EQ(selector.selectedRow(), 3) << "a gap keeps the highlight";
    moveTo(QPointF(2, 2));
    EXPECT_EQ(selector.selectedRow(), 3) << "so does the margin";
}

TEST(LEDBar, DiamondSlidesInsideTheFrame)
{
    LEDBar bar;
    bar.resize(200, 20);
    bar.setMaxValue(20);
    // One pixel of frame on each side and a diamond 7 wide leave 200 - 2 - 7 = 191 pixels of
    // travel. Half the maximum gives 1 + 95.5 = 96.5, and the full value gives 192, where the
    // diamond ends at 199.
    const std::pair<double, double> cases[] = {{0, 1.0}, {10, 96.5}, {20, 192.0}};
    for (const auto &[value, left] : cases) {
        bar.setDoubleValue(value);
        // Checked before the value is read, because the offset is optional.
        ASSERT_TRUE(bar.diamondOffset(7).has_value());
        EXPECT_DOUBLE_EQ(*bar.diamondOffset(7), left) << value;
    }
    // A maximum of 0 would mean dividing by zero, so the bar reports no offset.
    bar.setMaxValue(0);
    EXPECT_FALSE(bar.diamondOffset(7).has_value()) << "no position without a maximum";
}

TEST(LEDBar, DiamondResourceIsASmallImage)
{
    const QImage diamond = LEDBar::_diamondImage();
    // The image comes back null if it cannot be loaded, and the pixel checks below would then mean
    // nothing.
    ASSERT_FALSE(diamond.isNull()) << "Diamond.tif through the TIFF plugin";
    EXPECT_LE(diamond.width(), 7);
    EXPECT_LE(diamond.height(), 7);
    EXPECT_TRUE(diamond.hasAlphaChannel());
    EXPECT_EQ(qAlpha(diamond.pixel(0, 0)), 0) << "the corners are transparent";
    // In an image of 7 by 7 pixels, (3, 3) is the middle, which has to be fully opaque.
    EXPECT_EQ(qAlpha(diamond.pixel(3, 3)), 255);
}

// Gives each test a preferences file in a temporary folder of its own, so no test sees values
// stored by another or by the user.
class GamePreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        platform::UserDefaults::setStandardUserDefaultsPath(m_folder.filePath(QStringLiteral("Preferences.plist")));
    }
    // Runs before m_folder is destroyed, so the defaults stop using the file before its folder is
    // removed.
    void TearDown() override { platform::UserDefaults::setStandardUserDefaultsPath({}); }

    QTemporaryDir m_folder;
};

TEST_F(GamePreferencesTest, NumbersAreBroughtIntoTheirRanges)
{
    struct Case
    {
        // Only a reference, which is enough because the keys are static members that outlive the
        // table.
        const QString &key;
        QVariant stored;  // invalid: nothing stored
        double expected;
    };
    using P = GamePreferences;
    // Picks the typed accessor that belongs to a key and widens its result to double, so whole
    // numbers and fractions fit in one table.
    const auto read = [](const QString &key) -> double {
        if (key == P::musicSampleTimeKey) return P::musicSampleTime();
        if (key == P::musicSampleStartTimeKey) return P::musicSampleStartTime();
        if (key == P::musicSampleEndTimeKey) return P::musicSampleEndTime();
        if (key == P::musicFadeInTimeKey) return P::musicFadeInTime();
        if (key == P::musicFadeOutTimeKey) return P::musicFadeOutTime();
        if (key == P::musicFadeStepsKey) return P::musicFadeSteps();
        if (key == P::maxPointsPerQuestionKey) return P::maxPointsPerQuestion();
        if (key == P::numberOfQuestionsKey) return P::numberOfQuestions();
        // NAN equals nothing, not even itself, so a case whose key is missing above fails instead
        // of passing by chance.
        return NAN;
    };
    // The cases run in order on one store. The value 1 << 40 does not fit in 32 bits and its low
    // 32 bits are zero, so it has to be limited to 3600 before it is narrowed; narrowed first, it
    // would end up as 0.
    const Case cases[] = {
        {P::musicSampleTimeKey, {}, 20},          // unknown: the game's default
        {P::musicSampleTimeKey, 0, 1},            // below the range: its bound
        {P::musicSampleTimeKey, 12, 12},
        {P::musicSampleTimeKey, QStringLiteral("ten"), 20},  // not a number: unknown
        {P::musicSampleStartTimeKey, -5, 0},
        {P::musicSampleEndTimeKey, qlonglong(1) << 40, 3600},
        {P::musicFadeInTimeKey, 0.0, 0.01},
        {P::musicFadeInTimeKey, 1.5, 1.5},
        {P::musicFadeOutTimeKey, {}, 1.0},
        {P::musicFadeStepsKey, 300, 256},
        {P::musicFadeStepsKey, 0, 1},
        {P::maxPointsPerQuestionKey, -3, 1},
        {P::maxPointsPerQuestionKey, {}, 100},
        {P::numberOfQuestionsKey, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString() + " = " + c.stored.toString().toStdString());
        // Storing an invalid value must clear what an earlier case left: maxPointsPerQuestionKey
        // holds -3 before its empty case, which expects the default of 100 and not the bound of 1.
        P::store().setObject(c.stored, c.key);
        EXPECT_DOUBLE_EQ(read(c.key), c.expected);
    }
}

TEST_F(GamePreferencesTest, EmptyChoiceRemovesTheKey)
{
    GamePreferences::setSelectedPlaylistID(QVariant(qlonglong(325)));
    EXPECT_EQ(GamePreferences::selectedPlaylistIDValue(), 325);
    GamePreferences::setSelectedPlaylistID(QVariant());
    // The stored keys are checked directly, because the accessor returns 0 for a missing key and
    // so cannot tell it from a stored 0.
    EXPECT_FALSE(GamePreferences::store().persistentDomain().contains(GamePreferences::selectedPlaylistIDKey));
    EXPECT_EQ(GamePreferences::selectedPlaylistIDValue(), 0);
}

// The shipped defaults: every key, each number already inside its range, a
// count of questions the pop-up offers and a default hall of fame that a good
// player can enter even in the shortest quiz.
TEST_F(GamePreferencesTest, ShippedDefaultsAreCompleteAndInRange)
{
    using P = GamePreferences;
    const platform::Bundle &bundle = platform::Bundle::mainBundle();
    const std::optional<QVariant> resource =
        platform::readPropertyList(bundle.pathForResource(QStringLiteral("UserDefaults"), QStringLiteral("plist")));
    ASSERT_TRUE(resource.has_value());
    const QVariantMap defaults = resource->toMap();
    for (const QString *key : {&P::numberOfQuestionsKey, &P::selectedPlaylistIDKey, &P::iTunesMusicLibraryPathKey,
                               &P::musicSampleTimeKey, &P::musicSampleStartTimeKey, &P::musicSampleEndTimeKey,
                               &P::musicFadeInTimeKey, &P::musicFadeStepsKey, &P::musicFadeOutTimeKey,
                               &P::maxPointsPerQuestionKey, &P::lastHallOfFameNameKey, &P::hallOfFameKey,
                               &P::defaultHallOfFameKey})
        EXPECT_TRUE(defaults.contains(*key)) << key->toStdString();
    // Together with the loop over the 13 keys, this also catches an additional or misspelled key
    // in the file.
    EXPECT_EQ(defaults.size(), 13);

    // The test's own store is still empty, so the accessors below can only see the registered
    // defaults.
    ASSERT_TRUE(P::registerDefaultsFromBundle(bundle));
    // The accessors limit a value to its range, so getting the raw number back shows that it was
    // already inside.
    EXPECT_EQ(P::musicSampleTime(), defaults[P::musicSampleTimeKey].toInt());
    EXPECT_EQ(P::musicSampleStartTime(), defaults[P::musicSampleStartTimeKey].toInt());
    EXPECT_EQ(P::musicSampleEndTime(), defaults[P::musicSampleEndTimeKey].toInt());
    EXPECT_EQ(P::musicFadeInTime(), defaults[P::musicFadeInTimeKey].toDouble());
    EXPECT_EQ(P::musicFadeOutTime(), defaults[P::musicFadeOutTimeKey].toDouble());
    EXPECT_EQ(P::musicFadeSteps(), defaults[P::musicFadeStepsKey].toInt());
    EXPECT_EQ(P::maxPointsPerQuestion(), defaults[P::maxPointsPerQuestionKey].toInt());

    MainInterface interface;
    auto *count = interface.mainWindow().findChild<QComboBox *>(QStringLiteral("numberOfQuestions"));
    // The numbers come from the items' tags and not from their texts, which may be worded or
    // translated.
    QList<int> tags;
    for (int i = 0; i < count->count(); ++i)
        tags.append(MainInterface::itemTag(*count, i));
    EXPECT_TRUE(tags.contains(defaults[P::numberOfQuestionsKey].toInt()));

    const QVariantList table = defaults[P::defaultHallOfFameKey].toList();
    ASSERT_EQ(table.size(), 10);
    // The top result of the shortest quiz: the smallest number of questions on offer times the
    // points for one question.
    const int bestPossible = *std::min_element(tags.begin(), tags.end()) * P::maxPointsPerQuestion();
    // Starts at the largest possible value, so the first entry passes the comparison; after that
    // each score must be strictly lower, and a tie fails.
    qint64 previous = std::numeric_limits<qint64>::max();
    for (const QVariant &entry : table) {
        const QVariantMap map = entry.toMap();
        EXPECT_FALSE(map.value(QStringLiteral("Name")).toString().isEmpty());
        const qint64 score = map.value(QStringLiteral("Score")).toLongLong();
        // toLongLong() would also convert a score written as text, so the stored type is checked
        // separately.
        EXPECT_EQ(map.value(QStringLiteral("Score")).typeId(), QMetaType::LongLong);
        EXPECT_LT(score, previous) << "highest score first";
        EXPECT_GT(score, 0);
        previous = score;
    }
    // Multiplied before dividing, as these are whole numbers: a best result of 500 gives a limit
    // of 333, while 2 / 3 on its own would be 0.
    EXPECT_LT(table.first().toMap().value(QStringLiteral("Score")).toLongLong(), bestPossible * 2 / 3);
}

} // namespace

#include "PresentationWidgetsTest.moc"
