// The state and accessors of the answer selector and the countdown bar, and
// the typed preferences with their ranges.
#include "Source/interface/GameSelector.h"
#include "Source/interface/LEDBar.h"
#include "Source/interface/MainInterface.h"
#include "Source/startup/GamePreferences.h"

#include "platform/Bundle.h"
#include "platform/PopUpButtons.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <QAccessible>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Records the senders of the actions it is sent.
class ActionTarget : public QObject
{
    Q_OBJECT
public:
    // One entry per delivered action: the size counts the confirmations and the entries tell who
    // sent them.
    QList<QObject *> senders;
public slots:
    // Tests hand this slot's name to setAction as a string, so renaming it means changing those
    // strings too. The slot is found through the meta-object, hence the .moc include at the end.
    void answerSelected(QObject *sender) { senders.append(sender); }
};

// Five answers occupy rows 0 to 4. The wrap-around tests and the geometry below, with five bars
// and four gaps, depend on that count.
QStringList fiveAnswers()
{
    return {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
            QStringLiteral("E")};
}

void press(QWidget &widget, Qt::Key key)
{
    // sendEvent delivers straight to the widget and returns when it is handled, so the widget
    // needs neither focus nor a visible window and the result can be checked on the next line.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// The widget drawn over a plain background at the given pixel ratio.
QImage render(QWidget &widget, QColor background = Qt::white, qreal devicePixelRatio = 1.0)
{
    // The image has physical pixels, while painting goes on in units: a 400 x 300 widget at ratio
    // 2.0 gets 800 x 600 pixels. The ratio has to be set before rendering, since the painter takes
    // its scale from it.
    QImage image(widget.size() * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(background);
    // DrawWindowBackground is left out, so the given background shows wherever the widget paints
    // nothing. The tests that read alpha from a transparent image rely on this.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The plain colour that dominates a pixel, for telling bars apart whatever
// lies beneath their translucent fills.
char hueOf(QRgb pixel)
{
    // Green at 0.75 opacity over white, for example, comes out near (64, 255, 64): green leads
    // both others by more than 80, so the answer is 'G'.
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (g > r + 80 && g > b + 80)
        return 'G';
    if (r > g + 80 && r > b + 80)
        return 'R';
    if (b > r + 60 && b > g + 30) // the highlight's blue, not a pure one
        return 'B';
    // Nearly equal channels mean grey, but also black or white, so '-' tells that no coloured bar
    // is here, not that a faint one was drawn.
    if (std::abs(r - g) < 12 && std::abs(g - b) < 12)
        return '-';
    return '?';
}

// The height of 300 less a margin of 16 at top and bottom leaves 268, shared by nine equal strips:
// five bars and the four gaps between them. That makes about 29.78 each.
constexpr double kRowHeight = 268.0 / 9.0;
// A point of row `row` on a 400 x 300 selector right of any short text.
QPoint barPoint(int row)
{
    // Bars and gaps alternate, so row r starts 2 * r strips down, and half a strip more reaches
    // its middle. Row 1 gives 16 + 59.56 + 14.89 = 90.44, cut to 90.
    return {300, int(16 + 2 * row * kRowHeight + kRowHeight / 2)};
}

// Points the bars' diamond at a bundle for one scope, and back at the
// application's after it, also when a failed assertion leaves the test early:
// the store must never keep the address of a bundle that is gone.
class DiamondBundleScope
{
public:
    // The bundle is held by address and not owned. Declare it before the scope object, so that it
    // is destroyed after the destructor has let go of it.
    explicit DiamondBundleScope(const platform::Bundle &bundle)
    {
        LEDBar::setResourceBundle(&bundle);
    }
    ~DiamondBundleScope() { LEDBar::setResourceBundle(nullptr); }
    // A copy's destructor would switch the bundle back while the first scope is still in use.
    DiamondBundleScope(const DiamondBundleScope &) = delete;
    DiamondBundleScope &operator=(const DiamondBundleScope &) = delete;
};

// Counts the paint events that reach a widget.
class PaintCounter : public QObject
{
public:
    // Counting starts here, so paints still pending from show() must be processed before the
    // counter is created.
    explicit PaintCounter(QWidget &widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the event travel on, so the widget still paints while it is being
        // counted.
        return false;
    }
};

TEST(GameSelector, SelectedRowIsBroughtIntoRange)
{
    GameSelector selector;
    selector.setSelectedRow(3);
    EXPECT_EQ(selector.selectedRow(), 0) << "no answers: row 0";

    selector.setValue(fiveAnswers());
    // Out-of-range rows are not taken modulo the count: anything below 0 becomes the last row and
    // anything above the last becomes row 0. So -7 gives 4, where a modulo would give 3.
    const std::pair<int, int> cases[] = {{2, 2}, {-1, 4}, {-7, 4}, {5, 0}, {100, 0}, {4, 4}};
    for (const auto &[row, expected] : cases) {
        selector.setSelectedRow(row);
        EXPECT_EQ(selector.selectedRow(), expected) << row;
    }
}

TEST(GameSelector, NewAnswersKeepSelectionAndMarks)
{
    GameSelector selector;
    selector.setValue(fiveAnswers());
    selector.setSelectedRow(3);
    selector.setCorrectAnswerRow(1);
    selector.setIncorrectAnswerRow(3);
    // Replacing the list leaves the selection and both marks as they were, so whoever starts a new
    // question has to reset the marks itself.
    selector.setValue({QStringLiteral("V"), QStringLiteral("W"), QStringLiteral("X"),
                       QStringLiteral("Y"), QStringLiteral("Z")});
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
    EXPECT_EQ(selector.correctAnswerRow(), -1);
    EXPECT_EQ(selector.incorrectAnswerRow(), -1);
    EXPECT_FALSE(selector.enabled());
    EXPECT_FALSE(selector.gameControllerHidden());
    EXPECT_EQ(selector.target(), nullptr);
    // Both values are dereferenced below, so this has to be an ASSERT.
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
    const double height = 268.0 / 9.0;
    for (int row = 0; row < 5; ++row) {
        // The bars span 400 - 2 * 16 = 368 units. The last one starts at 16 + 8 strips and ends at
        // 16 + 268 = 284, which leaves the same margin at the bottom.
        const QRectF box = selector.bezierPathForItemAtIndex(row).boundingRect();
        EXPECT_NEAR(box.left(), 16.0, 1e-3);
        EXPECT_NEAR(box.width(), 368.0, 1e-3);
        EXPECT_NEAR(box.top(), 16.0 + 2 * row * height, 1e-3);
        EXPECT_NEAR(box.height(), height, 1e-3);
    }
    // n answers make 2n - 1 strips, so a single answer has no gap and takes the full 268.
    selector.setValue({QStringLiteral("only")});
    EXPECT_NEAR(selector.bezierPathForItemAtIndex(0).boundingRect().height(), 268.0, 1e-3);
}

TEST(GameSelector, KeysMoveAndConfirmOnlyWhileEnabled)
{
    // Declared before the selector, so the target outlives the widget that points to it.
    ActionTarget target;
    GameSelector selector;
    selector.setValue(fiveAnswers());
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
    // Keys without a meaning here change neither the row nor the count of actions, which the total
    // of three below confirms.
    press(selector, Qt::Key_A);
    press(selector, Qt::Key_Left);
    EXPECT_EQ(selector.selectedRow(), 0);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
        press(selector, key);
    ASSERT_EQ(target.senders.size(), 3);
    EXPECT_EQ(target.senders.first(), &selector);

    // A click anywhere confirms the highlighted row without moving it.
    selector.resize(400, 300);
    // The point (2, 2) lies in the margin, outside the bars, so the click shows that confirming
    // does not depend on what is under the pointer.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&selector, &click);
    EXPECT_EQ(target.senders.size(), 4);
    EXPECT_EQ(selector.selectedRow(), 0);
}

TEST(GameSelector, TheDigitOfARowPicksAndConfirmsItWhileTheAnswersAreOpen)
{
    ActionTarget target;
    GameSelector selector;
    selector.setValue(fiveAnswers());
    selector.setTarget(&target);
    selector.setAction("answerSelected");
    // Unlike press(), this takes modifiers, because digits from the number pad arrive with
    // KeypadModifier and have to work as well.
    const auto digit = [&selector](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&selector, &event);
    };

    digit(Qt::Key_3, Qt::NoModifier);
    EXPECT_TRUE(target.senders.isEmpty()) << "disabled: nothing";
    EXPECT_EQ(selector.selectedRow(), 0);
    selector.setEnabled(true);
    selector.setGameControllerHidden(true);
    digit(Qt::Key_3, Qt::NoModifier);
    EXPECT_TRUE(target.senders.isEmpty()) << "hidden answers: nothing";
    selector.setGameControllerHidden(false);

    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_3, Qt::NoModifier}, {Qt::Key_1, Qt::NoModifier}, {Qt::Key_5, Qt::KeypadModifier}};
    // Digits count from one and rows from zero: 3 picks row 2, 1 picks row 0 and 5 picks row 4.
    const int rows[] = {2, 0, 4};
    for (int i = 0; i < 3; ++i) {
        digit(keys[i].first, keys[i].second);
        EXPECT_EQ(selector.selectedRow(), rows[i]);
        // One action per digit: picking and confirming happen in the same key press, with no
        // Return needed.
        EXPECT_EQ(target.senders.size(), i + 1);
    }
    // Digits of no row, 0, 6 and Escape do nothing.
    selector.setValue({QStringLiteral("a"), QStringLiteral("b")});
    // With two answers left, 3 is past the last row although it worked a moment ago, so the limit
    // follows the current list. The count stays at the three actions from before.
    for (Qt::Key key : {Qt::Key_3, Qt::Key_0, Qt::Key_6, Qt::Key_Escape})
        digit(key, Qt::NoModifier);
    EXPECT_EQ(target.senders.size(), 3);
}

// The row chosen in one question is no choice in the next, where the
// pointer may still rest on it: a new list shows no highlight, and nothing
// confirms it, until the player moves or presses a key.
TEST(GameSelector, ANewListOfAnswersStartsWithoutAHighlight)
{
    ActionTarget target;
    GameSelector selector;
    selector.resize(400, 300);
    selector.setTarget(&target);
    selector.setAction("answerSelected");
    selector.setEnabled(true);
    const double height = 268.0 / 9.0;
    // Five units below the bar's top edge, well inside it: for row 3 that is y = 16 + 178.67 + 5 =
    // 199.67.
    const auto overRow = [height](int row) { return QPointF(200, 16 + 2 * row * height + 5); };
    const auto moveTo = [&selector](QPointF point) {
        QMouseEvent move(QEvent::MouseMove, point, point, Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&selector, &move);
    };
    const auto click = [&selector] {
        // The point lies on row 0's bar, which runs from 16 to about 45.8, whichever row is
        // highlighted. A click confirms the highlight and does not pick the row beneath it.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(200, 30), QPointF(200, 30),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&selector, &press);
    };
    const auto newQuestion = [&selector] {
        // Each call builds a new list, from the second call on with the same texts as before.
        // Equal texts still count as a new question and must clear the highlight.
        selector.setValue({QStringLiteral("V"), QStringLiteral("W"), QStringLiteral("X"),
                           QStringLiteral("Y"), QStringLiteral("Z")});
    };

    selector.setValue(fiveAnswers());
    moveTo(overRow(3));
    ASSERT_EQ(selector.highlightedRow(), 3);
    newQuestion();
    // Selection and highlight are separate here: selectedRow() keeps its number, while
    // highlightedRow() falls to -1 and is what confirming depends on.
    EXPECT_EQ(selector.selectedRow(), 3) << "the selection itself stays";
    EXPECT_EQ(selector.highlightedRow(), -1);
    // No marks are set, so without a highlight rows 3 and 0 share the same faint fill.
    EXPECT_EQ(selector.lookOfRow(3).fill, selector.lookOfRow(0).fill) << "drawn as the others";
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&selector);
    // Accessibility follows the highlight, not the selected row, so a screen reader is not told of
    // a choice that was not made for this question.
    EXPECT_EQ(list->focusChild(), nullptr);
    EXPECT_FALSE(list->child(3)->state().selected);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
        press(selector, key);
    click();
    EXPECT_TRUE(target.senders.isEmpty()) << "no answer without a highlight";
    // This is the very point of the last move before the new list. Such a move can arrive without
    // the player touching the mouse, so it must not bring the highlight back.
    moveTo(overRow(3));
    EXPECT_EQ(selector.highlightedRow(), -1) << "the pointer resting where it was";
    moveTo(overRow(3) + QPointF(4, 0));
    EXPECT_EQ(selector.highlightedRow(), 3) << "moved, it highlights its row";
    click();
    EXPECT_EQ(target.senders.size(), 1);

    // The keys start from an end; a digit picks at once.
    newQuestion();
    // Row 3 was highlighted before the new list. Down gives row 0 and not 4, which shows that the
    // old row is not the starting point.
    press(selector, Qt::Key_Down);
    EXPECT_EQ(selector.highlightedRow(), 0);
    newQuestion();
    press(selector, Qt::Key_Up);
    EXPECT_EQ(selector.highlightedRow(), 4);
    newQuestion();
    // A digit needs no highlight to start from: it sets one and confirms it, which is the second
    // action counted below.
    press(selector, Qt::Key_2);
    EXPECT_EQ(selector.highlightedRow(), 1);
    EXPECT_EQ(target.senders.size(), 2);
}

TEST(GameSelector, HighlightFollowsThePointerOverTheBarsOnly)
{
    GameSelector selector;
    selector.resize(400, 300);
    selector.setValue(fiveAnswers());
    const auto moveTo = [&selector](QPointF point) {
        QMouseEvent move(QEvent::MouseMove, point, point, Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&selector, &move);
    };
    const double height = 268.0 / 9.0;
    // Counting strips from zero, bars have even numbers and gaps odd ones. Row 3 is strip 6, with
    // its middle at y of about 209.6, and the gap after row 1 is strip 3, with its middle at about
    // 120.2.
    const QPointF overRow3(200, 16 + 6 * height + height / 2);
    const QPointF inGapAfterRow1(200, 16 + 3 * height + height / 2);

    moveTo(overRow3);
    EXPECT_EQ(selector.selectedRow(), 0) << "disabled: the pointer changes nothing";
    selector.setEnabled(true);
    // The same point as before. The move ignored while disabled must not make this one look like a
    // pointer at rest.
    moveTo(overRow3);
    EXPECT_EQ(selector.selectedRow(), 3);
    moveTo(inGapAfterRow1);
    EXPECT_EQ(selector.selectedRow(), 3) << "a gap keeps the highlight";
    moveTo(QPointF(2, 2));
    EXPECT_EQ(selector.selectedRow(), 3) << "so does the margin";
}

TEST(GameSelector, FirstMatchingColourRuleWins)
{
    // The fills are translucent: the highlight and both marks at 0.75 and the faint grey at 0.2.
    // The highlight's base colour is taken from the class, so the test does not fix its shade.
    QColor blue = GameSelector::highlightColor();
    blue.setAlphaF(0.75f);
    const QColor green = QColor::fromRgbF(0, 1, 0, 0.75f), red = QColor::fromRgbF(1, 0, 0, 0.75f),
                 faint = QColor::fromRgbF(1 / 3.f, 1 / 3.f, 1 / 3.f, 0.2f);
    struct Case
    {
        // One row's state and the look expected for it. For correct and incorrect, -1 means that
        // no row is marked.
        bool hidden;
        int selected, correct, incorrect, row;
        QColor fill;
        bool selectedText;
        const char *mark; // "+" right, "x" wrong, "" none
    };
    const Case cases[] = {
        {false, 2, -1, -1, 2, blue, true, ""},   // the highlight
        {false, 2, 2, -1, 2, green, true, "+"},  // highlighted and correct
        {false, 2, -1, 2, 2, red, true, "x"},    // highlighted and wrongly chosen
        {false, 2, 2, 2, 2, green, true, "+"},   // correct wins over incorrect
        {false, 0, 3, -1, 3, green, false, "+"}, // correct
        {false, 0, 3, 1, 1, red, false, "x"},    // incorrect
        {true, 1, 3, 1, 1, red, false, "x"},     // incorrect stays red while hidden
        {true, 3, 3, -1, 3, faint, false, ""},   // hidden: no green, no highlight
        {false, 0, 7, -7, 2, faint, false, ""},  // marks outside the rows match nothing
        {false, 0, -1, -1, 4, faint, false, ""},
    };
    for (const Case &c : cases) {
        // A fresh selector for each case, so marks and the hidden flag do not carry over into the
        // next.
        GameSelector selector;
        selector.setValue(fiveAnswers());
        // This has to follow setValue: with no answers yet, a selected row would be brought to 0.
        selector.setSelectedRow(c.selected);
        selector.setCorrectAnswerRow(c.correct);
        selector.setIncorrectAnswerRow(c.incorrect);
        selector.setGameControllerHidden(c.hidden);
        const GameSelector::RowLook look = selector.lookOfRow(c.row);
        SCOPED_TRACE(testing::Message()
                     << "hidden " << c.hidden << " selected " << c.selected << " correct "
                     << c.correct << " incorrect " << c.incorrect << " row " << c.row);
        // rgba() compares 8-bit channels, so small rounding differences between colours built from
        // floats do not count.
        EXPECT_EQ(look.fill.rgba(), c.fill.rgba());
        // The look points to one of the selector's two attribute sets instead of holding a copy,
        // so the addresses are compared, and the look must not be used after its selector is gone.
        EXPECT_EQ(look.text,
                  c.selectedText ? &selector.selectedAttributes() : &selector.attributes());
        const QString mark = QString::fromLatin1(c.mark);
        EXPECT_EQ(look.mark, mark == u"+"   ? QStringLiteral("\u2713")
                             : mark == u"x" ? QStringLiteral("\u2717")
                                            : QString());
        // Dark text on the light green only.
        EXPECT_EQ(look.textColor.lightness() < 128, c.fill == green);
    }
    EXPECT_EQ(GameSelector::outlineColor().rgba(),
              QColor::fromRgbF(1 / 3.f, 1 / 3.f, 1 / 3.f).rgba());
}

TEST(GameSelector, DrawsEachRowInItsColourAndNoTextWhileHidden)
{
    GameSelector selector;
    selector.resize(400, 300);
    selector.setValue(fiveAnswers());
    selector.setSelectedRow(0);
    selector.setCorrectAnswerRow(2);
    selector.setIncorrectAnswerRow(3);
    QImage image = render(selector);
    EXPECT_EQ(hueOf(image.pixel(barPoint(0))), 'B');
    EXPECT_EQ(hueOf(image.pixel(barPoint(1))), '-');
    EXPECT_EQ(hueOf(image.pixel(barPoint(2))), 'G');
    EXPECT_EQ(hueOf(image.pixel(barPoint(3))), 'R');
    // y = 16 + 3.9 strips = 132, in the gap above row 2, whose bar starts at about 135. This low
    // in the gap, the shadow cast by the bar above has faded.
    EXPECT_GT(qRed(image.pixel(200, int(16 + 3.9 * kRowHeight))), 250) << "the gaps stay clear";

    // The texts are white and start 16 units inside the bar.
    const auto whiteIn = [](const QImage &picture, int row, int fromX, int toX) {
        // Counts nearly white pixels between fromX and toX within one bar's strip. The gaps stay
        // out of it, since a white background there would be counted as text.
        int count = 0;
        for (int x = fromX; x < toX; ++x)
            for (int y = int(16 + 2 * row * kRowHeight); y < int(16 + (2 * row + 1) * kRowHeight);
                 ++y)
                count +=
                    qRed(picture.pixel(x, y)) > 240 && qBlue(picture.pixel(x, y)) > 240 ? 1 : 0;
        return count;
    };
    const auto whiteInText = [&whiteIn](const QImage &picture, int row) {
        // The bar starts at 16 and the text 16 further in, at 32, so the first letter falls
        // between 32 and 60.
        return whiteIn(picture, row, 32, 60);
    };
    EXPECT_GT(whiteInText(image, 0), 5);
    // Drawn over black, because the range takes in the margin left of the bar, which would count
    // as white on the default background.
    EXPECT_EQ(whiteIn(render(selector, Qt::black), 0, 0, 32), 0)
        << "nothing of the text before x = 32";

    selector.setSelectedRow(2);
    image = render(selector);
    EXPECT_EQ(hueOf(image.pixel(barPoint(2))), 'G') << "selected and correct";
    EXPECT_EQ(hueOf(image.pixel(barPoint(0))), '-');

    selector.setGameControllerHidden(true);
    // With a black background, white pixels inside a bar can come from the text alone, so a count
    // of 0 below means no text.
    image = render(selector, Qt::black);
    EXPECT_EQ(hueOf(image.pixel(barPoint(2))), '-') << "hidden: no green";
    EXPECT_EQ(hueOf(image.pixel(barPoint(3))), 'R') << "hidden and incorrect";
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(whiteInText(image, row), 0) << "no text while hidden, row " << row;
}

TEST(GameSelector, ShadowFallsToTheLowerRightAndIsRenderedOncePerSize)
{
    GameSelector selector;
    selector.resize(400, 300);
    // Empty texts keep the five rows but leave nothing besides bars and shadows to measure.
    selector.setValue({QString(), QString(), QString(), QString(), QString()});
    selector.setCorrectAnswerRow(0); // an opaque-ish green bar casts a visible shadow
    const QImage image = render(selector);
    // The bar ends at 45.78, cut to 45, so the samples below are at y = 48 under it and y = 12
    // above it. The sample at y = 4 lies beyond the blur's reach.
    const int barBottom = int(16 + kRowHeight);
    const int barTop = 16;
    // Below the bar's bottom edge it is darker than the same distance above
    // its top edge, and the shadow has faded a blur's reach away.
    EXPECT_LT(qRed(image.pixel(200, barBottom + 3)), qRed(image.pixel(200, barTop - 4)) - 10);
    EXPECT_EQ(image.pixel(200, barTop - 12), qRgb(255, 255, 255))
        << "no shadow up towards the light";
    // The bar's right end is at 400 - 16 = 384, so x = 388 is four units past it.
    EXPECT_LT(qRed(image.pixel(388, barBottom + 3)), 250) << "and to the right of the end";

    // A reference into the selector, so the counts read further down are those after the latest
    // render.
    const BarShadow &shadow = selector.shadow();
    EXPECT_EQ(shadow.renderCount(), 1);
    EXPECT_EQ(shadow.barImageCount(), 2) << "the green bar and the faint grey ones";
    render(selector);
    // Unmarking row 0 and highlighting row 3 needs one new colour. The green image is kept though
    // no row uses it now, which makes three.
    selector.setCorrectAnswerRow(-1);
    selector.setSelectedRow(3);
    render(selector);
    EXPECT_EQ(shadow.renderCount(), 1) << "same size: the images are reused";
    EXPECT_EQ(shadow.barImageCount(), 3) << "and a blue bar is added";

    selector.resize(500, 300);
    render(selector);
    EXPECT_EQ(shadow.renderCount(), 2);
    // The shape follows the widget's width: 500 - 2 * 16 = 468.
    EXPECT_NEAR(shadow.shapeSize().width(), 468, 1e-3);

    // Drawn for a screen of twice the density, the shadow has twice the pixels.
    const int widthAtOne = shadow.fillShadow().width();
    render(selector, Qt::white, 2.0);
    EXPECT_EQ(shadow.renderCount(), 3);
    EXPECT_EQ(shadow.devicePixelRatio(), 2.0);
    EXPECT_NEAR(shadow.fillShadow().width(), 2 * widthAtOne, 2);

    // Too low for any bar (the inset leaves no room): nothing is drawn.
    selector.resize(400, 30);
    const QImage flat = render(selector);
    EXPECT_EQ(flat.pixel(200, 15), qRgb(255, 255, 255));
    EXPECT_EQ(flat.pixel(30, 15), qRgb(255, 255, 255));
}

TEST(GameSelector, BlurSpreadsAndKeepsTheAlphaMass)
{
    // An opaque square of 21 x 21 pixels with 20 clear pixels on each side, enough room for the
    // blur to spread without losing alpha at the image's border.
    QImage image(61, 61, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 20; y < 41; ++y)
        for (int x = 20; x < 41; ++x)
            image.setPixel(x, y, qRgba(0, 0, 0, 255));
    const auto mass = [](const QImage &picture) {
        long long total = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                total += qAlpha(picture.pixel(x, y));
        return total;
    };
    const long long before = mass(image);
    BarShadow::blurAlpha(image, 4.0);
    // The sum before is 21 * 21 * 255 = 112455, so the blur may gain or lose about 2249 through
    // rounding.
    EXPECT_NEAR(double(mass(image)), double(before), before * 0.02);
    EXPECT_GT(qAlpha(image.pixel(30, 30)), 240) << "the middle stays dark";
    // At the square's edge about half of the blur's reach falls on opaque pixels and half on clear
    // ones, so 255 drops to around 128.
    EXPECT_NEAR(qAlpha(image.pixel(20, 30)), 128, 20) << "the edge halves";
    EXPECT_GT(qAlpha(image.pixel(14, 30)), 0) << "it spreads outwards";
    EXPECT_EQ(qAlpha(image.pixel(3, 30)), 0);
    EXPECT_EQ(qRed(image.pixel(30, 30)), 0) << "still black";
}

TEST(GameSelector, RedisplaysOnlyWhenSomethingChanged)
{
    GameSelector selector;
    selector.resize(400, 300);
    const QStringList answers = fiveAnswers();
    selector.setValue(answers);
    // Paint events reach visible widgets only. Processing events right after show() uses up the
    // first paint, so the counter starts from a settled widget.
    selector.show();
    QCoreApplication::processEvents();
    PaintCounter counter(selector);

    selector.setValue(selector.values()); // the very list held
    selector.setGameControllerHidden(false);
    // Switching the enabled flag changes nothing that is drawn, so neither call may ask for a
    // redraw.
    selector.setEnabled(true);
    selector.setEnabled(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);

    selector.setGameControllerHidden(true);
    // A redraw is queued and not done at once, so the paint arrives while events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    selector.setSelectedRow(selector.selectedRow());
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 2) << "a selection redisplays even when unchanged";
}

TEST(GameSelector, KeepsEveryKeyAndAnswersOnlyTheMainButton)
{
    ActionTarget target;
    GameSelector selector;
    selector.resize(400, 300);
    selector.setValue(fiveAnswers());
    selector.setTarget(&target);
    selector.setAction("answerSelected");
    selector.setEnabled(true);

    // Tab and Backtab are accepted so that the focus cannot leave the answers. Right, Escape and
    // 7, which has no row here, are taken too, but do nothing.
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Escape, Qt::Key_Right, Qt::Key_7}) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        // A key event is created accepted. Without clearing the flag first, isAccepted() below
        // would be true even if the selector had not touched the event.
        event.ignore();
        EXPECT_TRUE(QCoreApplication::sendEvent(&selector, &event)) << key;
        EXPECT_TRUE(event.isAccepted()) << key;
    }
    EXPECT_EQ(selector.selectedRow(), 0);

    QMouseEvent right(QEvent::MouseButtonPress, QPointF(200, 30), QPointF(200, 30), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&selector, &right);
    EXPECT_TRUE(target.senders.isEmpty());

    selector.setEnabled(false);
    QMouseEvent left(QEvent::MouseButtonPress, QPointF(200, 30), QPointF(200, 30), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&selector, &left);
    EXPECT_TRUE(target.senders.isEmpty()) << "disabled: a click sends nothing";
    selector.setTarget(nullptr);
    selector.setEnabled(true);
    // The selector is enabled again here, so the missing target is the one thing left that keeps
    // the click from being sent.
    QCoreApplication::sendEvent(&selector, &left); // no target: nothing, no crash
}

TEST(GameSelector, ScreenReadersSeeAListWithTheHighlightedRow)
{
    GameSelector selector;
    selector.resize(400, 300);
    selector.setValue(fiveAnswers());
    selector.setSelectedRow(2);
    // Qt caches the interface and owns it, so the test must not delete it. The same pointer is
    // used to the end and has to reflect later changes of the selector.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&selector);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_FALSE(list->text(QAccessible::Name).isEmpty());
    ASSERT_EQ(list->childCount(), 5);
    for (int row = 0; row < 5; ++row) {
        QAccessibleInterface *item = list->child(row);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->text(QAccessible::Name), fiveAnswers().at(row));
        EXPECT_EQ(item->state().selected, row == 2) << row;
        // Child and parent must lead back to each other, since screen readers walk the tree both
        // ways.
        EXPECT_EQ(list->indexOfChild(item), row);
        EXPECT_EQ(item->parent(), list);
    }
    EXPECT_EQ(list->focusChild(), list->child(2));

    selector.setCorrectAnswerRow(1);
    // The mark is drawn as colour and sign, so a description has to tell it to someone who cannot
    // see either.
    EXPECT_FALSE(list->child(1)->text(QAccessible::Description).isEmpty());

    // Hiding applies to screen readers as well. The five items remain, but their names,
    // descriptions and selected states are withheld, so nothing gives the answers away.
    selector.setGameControllerHidden(true);
    for (int row = 0; row < 5; ++row) {
        EXPECT_TRUE(list->child(row)->text(QAccessible::Name).isEmpty())
            << "hidden: no answer text";
        EXPECT_TRUE(list->child(row)->text(QAccessible::Description).isEmpty());
        EXPECT_FALSE(list->child(row)->state().selected);
    }
    EXPECT_EQ(list->focusChild(), nullptr);

    selector.setGameControllerHidden(false);
    selector.setValue({QStringLiteral("one"), QStringLiteral("two")});
    EXPECT_EQ(list->childCount(), 2);
    // Item 4 was handed out earlier, but a shorter list must no longer offer it.
    EXPECT_EQ(list->child(4), nullptr);
}

TEST(LEDBar, DiamondSlidesInsideTheFrame)
{
    LEDBar bar;
    bar.resize(200, 20);
    bar.setMaxValue(20);
    // The frame takes one unit on each side of 200, and a diamond 7 wide then has 198 - 7 = 191
    // units to travel. Value 10 of 20 gives 1 + 191 / 2 = 96.5, and 20 gives 192.
    const std::pair<double, double> cases[] = {{0, 1.0}, {10, 96.5}, {20, 192.0}};
    for (const auto &[value, left] : cases) {
        bar.setDoubleValue(value);
        ASSERT_TRUE(bar.diamondOffset(7).has_value());
        EXPECT_DOUBLE_EQ(*bar.diamondOffset(7), left) << value;
    }
    // The position is a fraction of the maximum, so with 0 there is nothing to divide by and the
    // result is empty.
    bar.setMaxValue(0);
    EXPECT_FALSE(bar.diamondOffset(7).has_value()) << "no position without a maximum";
}

// The first and last columns of row 4 (the diamond's middle) that hold some
// of the diamond, inside the frame; -1 when none do.
std::pair<int, int> diamondColumns(const QImage &image)
{
    int first = -1, last = -1;
    // Columns 0 and width - 1 belong to the frame, which is opaque in this row and would otherwise
    // be taken for the diamond.
    for (int x = 1; x < image.width() - 1; ++x) {
        if (qAlpha(image.pixel(x, 4)) > 0) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

TEST(LEDBar, DrawsTheFrameAndTheDiamondWhereTheValueSays)
{
    LEDBar bar;
    bar.resize(200, 20);
    bar.setMaxValue(20);
    bar.setDoubleValue(0);
    QImage image = render(bar, Qt::transparent);
    // A frame 9 units high at the top, one unit wide, whatever the height.
    EXPECT_EQ(qAlpha(image.pixel(100, 0)), 255);
    EXPECT_EQ(qAlpha(image.pixel(100, 8)), 255);
    EXPECT_EQ(qAlpha(image.pixel(0, 4)), 255);
    EXPECT_EQ(qAlpha(image.pixel(199, 4)), 255);
    EXPECT_EQ(qAlpha(image.pixel(100, 9)), 0);
    EXPECT_EQ(qAlpha(image.pixel(100, 19)), 0);
    EXPECT_EQ(qAlpha(image.pixel(100, 4)), 0) << "the track is empty";
    // At offset 1 a diamond 7 wide covers columns 1 to 7, next to the frame's left side.
    EXPECT_EQ(diamondColumns(image), std::make_pair(1, 7));

    bar.setDoubleValue(20);
    EXPECT_EQ(diamondColumns(render(bar, Qt::transparent)), std::make_pair(192, 198))
        << "right edge at 199";
    bar.setDoubleValue(10);
    const int middle = diamondColumns(render(bar, Qt::transparent)).first;
    // The offset of 96.5 falls between two pixels, so either neighbour is accepted.
    EXPECT_TRUE(middle == 96 || middle == 97) << middle;
}

TEST(LEDBar, MissingDiamondLeavesTheFrameAndIsTriedAgain)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder is still empty, so this bundle has no diamond to offer. The order of the three
    // declarations matters: the scope is destroyed first, then the bundle, then the folder.
    const platform::Bundle bundle(folder.path());
    const DiamondBundleScope useBundle(bundle);

    LEDBar bar;
    bar.resize(200, 9);
    bar.setMaxValue(20);
    // An earlier test may already have loaded the application's diamond, so a null image here also
    // shows that changing the bundle drops the one held.
    EXPECT_TRUE(LEDBar::_diamondImage().isNull());
    QImage image = render(bar, Qt::transparent);
    EXPECT_EQ(diamondColumns(image).first, -1) << "the frame alone";
    EXPECT_EQ(qAlpha(image.pixel(100, 0)), 255);

    // The resource appears: the next redraw finds it, and keeps it after.
    ASSERT_TRUE(QFile::copy(platform::Bundle::mainBundle().pathForResource(
                                QStringLiteral("Diamond"), QStringLiteral("tif")),
                            folder.filePath(QStringLiteral("Diamond.tif"))));
    EXPECT_EQ(diamondColumns(render(bar, Qt::transparent)).first, 1);
    // With the file gone, a diamond in the next render can come from memory alone.
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("Diamond.tif"))));
    EXPECT_EQ(diamondColumns(render(bar, Qt::transparent)).first, 1) << "loaded once, then held";
}

TEST(LEDBar, DiamondResourceIsASmallImage)
{
    const QImage diamond = LEDBar::_diamondImage();
    ASSERT_FALSE(diamond.isNull()) << "Diamond.tif through the TIFF plugin";
    // The bar tests assume a width of 7 in their positions, so a larger image would break their
    // numbers as well.
    EXPECT_LE(diamond.width(), 7);
    EXPECT_LE(diamond.height(), 7);
    EXPECT_TRUE(diamond.hasAlphaChannel());
    EXPECT_EQ(qAlpha(diamond.pixel(0, 0)), 0) << "the corners are transparent";
    EXPECT_EQ(qAlpha(diamond.pixel(3, 3)), 255);
}

// Gives each test a preferences file of its own in a temporary folder, so stored values cannot
// pass from one test to the next or touch the player's own. TearDown lets go of the path before
// the folder is deleted with the fixture.
class GamePreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        platform::UserDefaults::setStandardUserDefaultsPath(
            m_folder.filePath(QStringLiteral("Preferences.plist")));
    }
    void TearDown() override { platform::UserDefaults::setStandardUserDefaultsPath({}); }

    QTemporaryDir m_folder;
};

TEST_F(GamePreferencesTest, NumbersAreBroughtIntoTheirRanges)
{
    struct Case
    {
        // A reference, so a case refers to the static key itself. Do not put a temporary string
        // here.
        const QString &key;
        QVariant stored; // invalid: nothing stored
        double expected;
    };
    using P = GamePreferences;
    const auto read = [](const QString &key) -> double {
        if (key == P::musicSampleTimeKey)
            return P::musicSampleTime();
        if (key == P::musicSampleStartTimeKey)
            return P::musicSampleStartTime();
        if (key == P::musicSampleEndTimeKey)
            return P::musicSampleEndTime();
        if (key == P::musicFadeInTimeKey)
            return P::musicFadeInTime();
        if (key == P::musicFadeOutTimeKey)
            return P::musicFadeOutTime();
        if (key == P::musicFadeStepsKey)
            return P::musicFadeSteps();
        if (key == P::maxPointsPerQuestionKey)
            return P::maxPointsPerQuestion();
        if (key == P::numberOfQuestionsKey)
            return P::numberOfQuestions();
        // NaN equals nothing, so a key that is added to the table but not to this chain fails
        // instead of passing by chance.
        return NAN;
    };
    // The cases share one store and run in order, and stored values stay. The two fades of 3.0
    // therefore have to come before the steps: 256 steps of 10 ms take 2.56 s and fit into them.
    // The end time of 2^40 must be limited to 3600 as a 64-bit number, since its lower 32 bits are
    // 0.
    const Case cases[] = {
        {P::musicSampleTimeKey, {}, 20}, // unknown: the game's default
        {P::musicSampleTimeKey, 0, 1},   // below the range: its bound
        {P::musicSampleTimeKey, 12, 12},
        {P::musicSampleTimeKey, QStringLiteral("ten"), 20}, // not a number: unknown
        {P::musicSampleStartTimeKey, -5, 0},
        {P::musicSampleEndTimeKey, qlonglong(1) << 40, 3600},
        {P::musicFadeInTimeKey, 0.0, 0.01},
        {P::musicFadeInTimeKey, 1.5, 1.5},
        {P::musicFadeOutTimeKey, {}, 1.0},
        // Fades long enough for 256 steps of 10 ms.
        {P::musicFadeInTimeKey, 3.0, 3.0},
        {P::musicFadeOutTimeKey, 3.0, 3.0},
        {P::musicFadeStepsKey, 300, 256},
        {P::musicFadeStepsKey, 0, 1},
        {P::maxPointsPerQuestionKey, -3, 1},
        {P::maxPointsPerQuestionKey, {}, 100},
        {P::numberOfQuestionsKey, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString() + " = " + c.stored.toString().toStdString());
        // An invalid value clears the key. The points rely on it: -3 is stored first, and the next
        // case still has to read the default of 100.
        P::store().setObject(c.stored, c.key);
        EXPECT_DOUBLE_EQ(read(c.key), c.expected);
    }
}

TEST_F(GamePreferencesTest, EmptyChoiceRemovesTheKey)
{
    GamePreferences::setSelectedPlaylistID(QVariant(qlonglong(325)));
    EXPECT_EQ(GamePreferences::selectedPlaylistIDValue(), 325);
    GamePreferences::setSelectedPlaylistID(QVariant());
    // Reading 0 alone would not prove the removal, so the stored keys are checked directly.
    EXPECT_FALSE(GamePreferences::store().persistentDomain().contains(
        GamePreferences::selectedPlaylistIDKey));
    EXPECT_EQ(GamePreferences::selectedPlaylistIDValue(), 0);
}

// Loudness matching is on unless the player stored "off"; a value of
// another type gives way to the default, on.
TEST_F(GamePreferencesTest, MatchLoudnessIsOnUnlessTurnedOff)
{
    platform::UserDefaults &store = GamePreferences::store();
    EXPECT_TRUE(GamePreferences::matchLoudness());
    GamePreferences::setMatchLoudness(false);
    EXPECT_FALSE(GamePreferences::matchLoudness());
    EXPECT_EQ(store.objectForKey(GamePreferences::matchLoudnessKey), QVariant(false));
    // A number is accepted in place of a boolean, with 0 meaning off. The string "no" below is not
    // interpreted, so the default applies.
    store.setInteger(0, GamePreferences::matchLoudnessKey);
    EXPECT_FALSE(GamePreferences::matchLoudness());
    store.setObject(QStringLiteral("no"), GamePreferences::matchLoudnessKey);
    EXPECT_TRUE(GamePreferences::matchLoudness());
    GamePreferences::setMatchLoudness(true);
    EXPECT_TRUE(GamePreferences::matchLoudness());
}

// The shipped defaults: every key, each number already inside its range, a
// count of questions the pop-up offers and a default hall of fame that a good
// player can enter even in the shortest quiz.
TEST_F(GamePreferencesTest, ShippedDefaultsAreCompleteAndInRange)
{
    using P = GamePreferences;
    const platform::Bundle &bundle = platform::Bundle::mainBundle();
    const std::optional<QVariant> resource = platform::readPropertyList(
        bundle.pathForResource(QStringLiteral("UserDefaults"), QStringLiteral("plist")));
    ASSERT_TRUE(resource.has_value());
    const QVariantMap defaults = resource->toMap();
    for (const QString *key :
         {&P::numberOfQuestionsKey, &P::selectedPlaylistIDKey, &P::iTunesMusicLibraryPathKey,
          &P::musicSampleTimeKey, &P::musicSampleStartTimeKey, &P::musicSampleEndTimeKey,
          &P::musicFadeInTimeKey, &P::musicFadeStepsKey, &P::musicFadeOutTimeKey,
          &P::maxPointsPerQuestionKey, &P::lastHallOfFameNameKey, &P::hallOfFameKey,
          &P::defaultHallOfFameKey, &P::matchLoudnessKey, &P::questionKindsKey})
        EXPECT_TRUE(defaults.contains(*key)) << key->toStdString();
    // Together with the loop, the count shows that the file holds no key beyond those listed. A
    // new preference means changing both.
    EXPECT_EQ(defaults.size(), 15);

    ASSERT_TRUE(P::registerDefaultsFromBundle(bundle));
    // Accessors limit what they read, so a result equal to the raw value from the file shows that
    // the shipped number was already within its range.
    EXPECT_EQ(P::musicSampleTime(), defaults[P::musicSampleTimeKey].toInt());
    EXPECT_EQ(P::musicSampleStartTime(), defaults[P::musicSampleStartTimeKey].toInt());
    EXPECT_EQ(P::musicSampleEndTime(), defaults[P::musicSampleEndTimeKey].toInt());
    EXPECT_EQ(P::musicFadeInTime(), defaults[P::musicFadeInTimeKey].toDouble());
    EXPECT_EQ(P::musicFadeOutTime(), defaults[P::musicFadeOutTimeKey].toDouble());
    EXPECT_EQ(P::musicFadeSteps(), defaults[P::musicFadeStepsKey].toInt());
    EXPECT_EQ(P::maxPointsPerQuestion(), defaults[P::maxPointsPerQuestionKey].toInt());
    EXPECT_TRUE(P::matchLoudness());
    EXPECT_EQ(P::questionMix(), QuestionMix::Classic);

    // Created after the defaults are registered. The choices are read from the real pop-up, so the
    // test follows when its entries change.
    MainInterface interface;
    auto *count =
        interface.mainWindow().findChild<QComboBox *>(QStringLiteral("numberOfQuestions"));
    QList<int> tags;
    for (int i = 0; i < count->count(); ++i)
        tags.append(platform::itemTag(*count, i));
    EXPECT_TRUE(tags.contains(defaults[P::numberOfQuestionsKey].toInt()));

    const QVariantList table = defaults[P::defaultHallOfFameKey].toList();
    ASSERT_EQ(table.size(), 10);
    // The most points the shortest quiz can give. If the smallest choice were 10 questions at 100
    // points, this would be 1000, and the top entry would have to stay below 666.
    const int bestPossible =
        *std::min_element(tags.begin(), tags.end()) * P::maxPointsPerQuestion();
    // Starts at the largest value so that the first entry passes. From then on each score must be
    // strictly lower, so ties fail too.
    qint64 previous = std::numeric_limits<qint64>::max();
    for (const QVariant &entry : table) {
        const QVariantMap map = entry.toMap();
        EXPECT_FALSE(map.value(QStringLiteral("Name")).toString().isEmpty());
        const qint64 score = map.value(QStringLiteral("Score")).toLongLong();
        // toLongLong() would also convert a string or a real number, so the stored type is checked
        // separately.
        EXPECT_EQ(map.value(QStringLiteral("Score")).typeId(), QMetaType::LongLong);
        EXPECT_LT(score, previous) << "highest score first";
        EXPECT_GT(score, 0);
        previous = score;
    }
    EXPECT_LT(table.first().toMap().value(QStringLiteral("Score")).toLongLong(),
              bestPossible * 2 / 3);
}

} // namespace

#include "PresentationWidgetsTest.moc"
