/*
 * Checks the styled strings made for questions, notices and answers, first as data and then as
 * drawn. The factory results are compared with system defaults to show which attributes are set
 * and which are left open. Drawing is judged by pixels: red text is painted on a white image, and
 * the bounds of its ink tell where the text landed, whether it was cut and whether it wrapped.
 */
#include "Source/interface/AttributedStringAdditions.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

void expectSystemFont(const TextAttributes &attributes, qreal pointSize)
{
    // Guards the dereferences below. An ASSERT leaves this helper, not the calling test, which
    // goes on with its next check.
    ASSERT_TRUE(attributes.font.has_value());
    EXPECT_EQ(attributes.font->pointSizeF(), pointSize);
    EXPECT_EQ(attributes.font->family(),
              QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    EXPECT_EQ(attributes.font->weight(), QFont::Normal);
    EXPECT_FALSE(attributes.font->italic());
}

void expectDefaultParagraphStyleWith(const TextAttributes &attributes, Qt::Alignment alignment)
{
    ASSERT_TRUE(attributes.paragraphStyle.has_value());
    // Everything but the alignment is compared with a freshly constructed QTextOption, so the
    // expectations follow Qt's own defaults instead of repeating them as numbers.
    const QTextOption defaults;
    EXPECT_EQ(attributes.paragraphStyle->alignment(), alignment);
    EXPECT_EQ(attributes.paragraphStyle->wrapMode(), defaults.wrapMode());
    EXPECT_EQ(attributes.paragraphStyle->flags(), defaults.flags());
    EXPECT_EQ(attributes.paragraphStyle->tabStopDistance(), defaults.tabStopDistance());
    EXPECT_EQ(attributes.paragraphStyle->textDirection(), defaults.textDirection());
}

// An answer's style: the default one with natural alignment, the direction
// of its own text, and words that break when longer than a line.
void expectAnswerParagraphStyle(const TextAttributes &attributes, Qt::LayoutDirection direction)
{
    ASSERT_TRUE(attributes.paragraphStyle.has_value());
    const QTextOption defaults;
    EXPECT_EQ(attributes.paragraphStyle->alignment(), Qt::AlignLeading);
    EXPECT_EQ(attributes.paragraphStyle->wrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    EXPECT_EQ(attributes.paragraphStyle->flags(), defaults.flags());
    EXPECT_EQ(attributes.paragraphStyle->tabStopDistance(), defaults.tabStopDistance());
    EXPECT_EQ(attributes.paragraphStyle->textDirection(), direction);
}

// The bounds of the clearly red pixels of an image.
QRect redInk(const QImage &image)
{
    // Starts as a null rectangle, which united with the first pixel gives just that pixel. An
    // image without red ink therefore returns an empty rectangle.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Leaves out the paler pixels at the edges of smoothed letters: one half covered by
            // red on white is about (255, 128, 128) and does not count.
            if (pixel.red() > 200 && pixel.green() < 100 && pixel.blue() < 100)
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

} // namespace

TEST(StyledText, QuestionAndNoticeTakeTheirTextUnformatted)
{
    struct Case
    {
        QString argument;
        QString question;
    };
    // The second text is full of format markers that must come through literally, and the null
    // string must still give the question its leading line break.
    const Case cases[] = {
        {QStringLiteral("What is the title of this song?"),
         QStringLiteral("\nWhat is the title of this song?")},
        {QStringLiteral("100 %@ pure %d %1 %%"), QStringLiteral("\n100 %@ pure %d %1 %%")},
        {QString(), QStringLiteral("\n")},
    };
    for (const Case &c : cases) {
        const StyledString question = StyledString::attributedStringWithQuestion(c.argument);
        EXPECT_EQ(question.text, c.question);
        // The text before the first line break is empty, so the question itself starts on the
        // second line.
        EXPECT_EQ(question.text.split(QLatin1Char('\n')).first(), QString());
        expectSystemFont(question.attributes, 18);
        expectDefaultParagraphStyleWith(question.attributes, Qt::AlignHCenter);
        // The colour stays unset so that whoever shows the text applies the fallback; the label
        // test below sees black.
        EXPECT_FALSE(question.attributes.foregroundColor.has_value());

        const StyledString notice = StyledString::attributedStringWithLargeFont(c.argument);
        EXPECT_EQ(notice.text, c.argument);
        expectSystemFont(notice.attributes, 48);
        expectDefaultParagraphStyleWith(notice.attributes, Qt::AlignHCenter);
        EXPECT_FALSE(notice.attributes.foregroundColor.has_value());
    }
}

TEST(StyledText, AnswerKeepsTheCallersAttributesAndReplacesTheParagraphStyle)
{
    QFont bold = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    bold.setBold(true);
    // Right alignment and no wrapping both differ from an answer's own style, so either one
    // slipping through from the caller would be noticed.
    QTextOption centred;
    centred.setAlignment(Qt::AlignRight);
    centred.setWrapMode(QTextOption::NoWrap);

    TextAttributes rowAttributes;
    rowAttributes.font = bold;
    rowAttributes.foregroundColor = QColor(255, 255, 255, 128);
    rowAttributes.paragraphStyle = centred;
    // A copy to compare with after the calls, which must leave the caller's attributes as they
    // were.
    const TextAttributes before = rowAttributes;

    // Covers a null text and one that begins with characters without a direction of their own;
    // both must come out left to right.
    for (const QString &text : {QString(), QStringLiteral("%@ Answer")}) {
        const StyledString answer = StyledString::attributedStringWithAnswer(text, rowAttributes);
        EXPECT_EQ(answer.text, text);
        EXPECT_EQ(answer.attributes.font, bold);
        EXPECT_EQ(answer.attributes.foregroundColor, QColor(255, 255, 255, 128));
        // A fresh style with natural alignment, not the caller's one.
        expectAnswerParagraphStyle(answer.attributes, Qt::LeftToRight);
    }

    EXPECT_EQ(rowAttributes.font, before.font);
    EXPECT_EQ(rowAttributes.foregroundColor, before.foregroundColor);
    ASSERT_TRUE(rowAttributes.paragraphStyle.has_value());
    EXPECT_EQ(rowAttributes.paragraphStyle->alignment(), Qt::AlignRight);
    EXPECT_EQ(rowAttributes.paragraphStyle->wrapMode(), QTextOption::NoWrap);

    // An empty attribute set gives the text layer's defaults.
    const StyledString plain =
        StyledString::attributedStringWithAnswer(QStringLiteral("x"), TextAttributes{});
    EXPECT_FALSE(plain.attributes.font.has_value());
    EXPECT_FALSE(plain.attributes.foregroundColor.has_value());
    EXPECT_EQ(plain.attributes.effectiveColor(), QColor(Qt::black));
    EXPECT_EQ(plain.attributes.alignment(), Qt::AlignLeading);
}

TEST(StyledText, LabelAndPainterShowTheStyledString)
{
    QLabel label;
    // The tags must be shown as typed. QLabel's automatic format could take them for rich text,
    // hence the check for PlainText below.
    setStyledText(label, StyledString::attributedStringWithQuestion(QStringLiteral("<b>Who?</b>")));
    EXPECT_EQ(label.text(), QStringLiteral("\n<b>Who?</b>"));
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.font().pointSizeF(), 18);
    // The horizontal part comes from the question's style; the vertical centring is added when the
    // label is set up.
    EXPECT_EQ(label.alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(Qt::black));

    TextAttributes red;
    red.foregroundColor = QColor(Qt::red);
    QImage image(200, 40, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so without the fill stray pixels could count as ink.
    image.fill(Qt::white);
    QPainter painter(&image);
    const QPen penBefore = painter.pen();
    drawStyledString(painter, QRectF(0, 0, 200, 40),
                     StyledString::attributedStringWithAnswer(QStringLiteral("WWWW"), red));
    // Drawing in red must not leave its pen behind in the caller's painter.
    EXPECT_EQ(painter.pen(), penBefore);
    painter.end();

    // A text that fits is centred in the rectangle.
    const QRect ink = redInk(image);
    ASSERT_FALSE(ink.isEmpty());
    // Compares the free rows above and below the ink: rows 14 to 25 of 40 leave 14 above and 40 -
    // 1 - 25 = 14 below. The tolerance is there because letters do not sit exactly in the middle
    // of their line.
    EXPECT_NEAR(ink.top(), image.height() - 1 - ink.bottom(), 3);

    // One taller than the rectangle starts at its top: the first line is
    // whole and only the last ones are cut. Centred, its first line would
    // be cut by the top edge.
    const qreal lineHeight = QFontMetricsF(QApplication::font()).height();
    // Room for one and a half lines, while the text has three. Centred, it would begin (1.5 - 3) /
    // 2 = -0.75 lines down, with most of the first line outside.
    QImage tall(200, int(1.5 * lineHeight), QImage::Format_ARGB32);
    tall.fill(Qt::white);
    QPainter tallPainter(&tall);
    // Only the first line is wide, so the width of the ink shows whether that line was drawn.
    drawStyledString(
        tallPainter, QRectF(tall.rect()),
        StyledString::attributedStringWithAnswer(QStringLiteral("WWWWWWWW\ni\ni"), red));
    tallPainter.end();
    const QRect tallInk = redInk(tall);
    EXPECT_GT(tallInk.top(), 0) << "nothing of the first line lies above the top edge";
    EXPECT_GT(tallInk.width(), 60) << "the wide first line is shown";
}

TEST(StyledText, RightToLeftAnswersStartAtTheRightAndLongWordsBreak)
{
    TextAttributes red;
    red.foregroundColor = QColor(Qt::red);
    // Draws a text as an answer on a white image of the given width, with room for several lines,
    // and returns where its ink lies.
    const auto inkOf = [&red](const QString &text, int width) {
        QImage image(width, 120, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        drawStyledString(painter, QRectF(image.rect()),
                         StyledString::attributedStringWithAnswer(text, red));
        painter.end();
        return redInk(image);
    };
    // One text in Hebrew and one in Arabic letters, since the direction has to come from the text
    // itself.
    for (const QString &text :
         {QStringLiteral("\u05e9\u05dc\u05d5\u05dd"), QStringLiteral("\u0633\u0644\u0627\u0645")}) {
        expectAnswerParagraphStyle(StyledString::attributedStringWithAnswer(text, red).attributes,
                                   Qt::RightToLeft);
        const QRect ink = inkOf(text, 300);
        ASSERT_FALSE(ink.isEmpty());
        // On a width of 300 the ink must lie wholly in the right half and reach to within about 20
        // pixels of the right edge. The Latin text further down is the counterpart, starting
        // within 20 pixels of the left.
        EXPECT_GT(ink.left(), 150) << "drawn from the right, its start side";
        EXPECT_GE(ink.right(), 280);
    }
    const QRect latin = inkOf(QStringLiteral("Hello"), 300);
    EXPECT_LT(latin.left(), 20);

    // One word far longer than the line: broken inside, every letter shown.
    const QString word(40, u'W');
    const qreal lineHeight = QFontMetricsF(QApplication::font()).height();
    const QRect wrapped = inkOf(word, 100);
    // The ink of a single line is no taller than the line itself, so more than one and a half line
    // heights means that a second line was drawn.
    EXPECT_GT(wrapped.height(), lineHeight * 1.5) << "on more than one line";
    EXPECT_LE(wrapped.right(), 99);
}
