#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextOption>

#include <optional>

class QLabel;
class QPainter;

// The styled texts of the quiz page: a text with one attribute set covering
// all of it. An attribute that is absent means the text layer's default
// (the application font; black).
struct TextAttributes
{
    std::optional<QFont> font;
    std::optional<QColor> foregroundColor;
    // The paragraph style; only its alignment is ever changed from the
    // default QTextOption.
    std::optional<QTextOption> paragraphStyle;

    QFont effectiveFont() const;     // font, or the application font
    QColor effectiveColor() const;   // foregroundColor, or black
    Qt::Alignment alignment() const; // paragraph style's, or natural
};

struct StyledString
{
    QString text;
    TextAttributes attributes;

    // "\n" then the question, centred, regular system font of 18 points, no
    // colour. The question is taken as it is: "%@" or "%d" in it stay.
    static StyledString attributedStringWithQuestion(const QString &question);
    // The text itself, centred, regular system font of 48 points, no colour.
    static StyledString attributedStringWithLargeFont(const QString &text);
    // The answer unchanged, with a copy of the given attributes whose
    // paragraph style is replaced by one with natural alignment. The caller's
    // set is not changed.
    static StyledString attributedStringWithAnswer(const QString &answer,
                                                   const TextAttributes &attributes);
};

// Alignment values of the factories. Natural is the start side of the writing
// direction: Qt mirrors AlignLeading (without AlignAbsolute) for right-to-left
// text.
inline constexpr Qt::Alignment StyledTextCentred = Qt::AlignHCenter;
inline constexpr Qt::Alignment StyledTextNatural = Qt::AlignLeading;

// Shows a styled string in a label: text (plain, never rich text), font,
// alignment (vertically centred) and colour.
void setStyledText(QLabel &label, const StyledString &styled);

// Draws a styled string into a rectangle with its font, colour and paragraph
// style, word-wrapped: vertically centred when it fits, else from
// the top. The painter's state is restored.
void drawStyledString(QPainter &painter, const QRectF &rect, const StyledString &styled);
