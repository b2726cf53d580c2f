#include "Source/interface/AttributedStringAdditions.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPalette>

namespace {

// The platform's regular-weight user-interface font at the given size.
QFont systemFontOfSize(qreal pointSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

// A default paragraph style with only its alignment changed.
QTextOption paragraphStyleWithAlignment(Qt::Alignment alignment)
{
    QTextOption style;
    style.setAlignment(alignment);
    return style;
}

StyledString centredText(QString text, qreal pointSize)
{
    StyledString styled;
    styled.text = std::move(text);
    styled.attributes.paragraphStyle = paragraphStyleWithAlignment(StyledTextCentred);
    styled.attributes.font = systemFontOfSize(pointSize);
    return styled;
}

} // namespace

QFont TextAttributes::effectiveFont() const
{
    return font.value_or(QApplication::font());
}

QColor TextAttributes::effectiveColor() const
{
    return foregroundColor.value_or(QColor(Qt::black));
}

Qt::Alignment TextAttributes::alignment() const
{
    return paragraphStyle ? paragraphStyle->alignment() : StyledTextNatural;
}

// The texts are joined, never formatted: a question may hold "%@" or "%1".
StyledString StyledString::attributedStringWithQuestion(const QString &question)
{
    return centredText(QLatin1Char('\n') + question, 18);
}

StyledString StyledString::attributedStringWithLargeFont(const QString &text)
{
    return centredText(text, 48);
}

StyledString StyledString::attributedStringWithAnswer(const QString &answer,
                                                      const TextAttributes &attributes)
{
    StyledString styled;
    styled.text = answer;
    styled.attributes = attributes;
    QTextOption style = paragraphStyleWithAlignment(StyledTextNatural);
    // Natural is the start side of the text's own direction: a Hebrew or
    // Arabic answer starts at the right, whatever the interface's direction.
    style.setTextDirection(answer.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    // A word longer than the bar breaks inside itself instead of being cut
    // off mid-letter at the bar's edge.
    style.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    styled.attributes.paragraphStyle = style;
    return styled;
}

void setStyledText(QLabel &label, const StyledString &styled)
{
    label.setTextFormat(Qt::PlainText);
    label.setText(styled.text);
    label.setFont(styled.attributes.effectiveFont());
    label.setAlignment(styled.attributes.alignment() | Qt::AlignVCenter);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, styled.attributes.effectiveColor());
    label.setPalette(palette);
}

void drawStyledString(QPainter &painter, const QRectF &rect, const StyledString &styled)
{
    painter.save();
    painter.setFont(styled.attributes.effectiveFont());
    painter.setPen(styled.attributes.effectiveColor());
    QTextOption option = styled.attributes.paragraphStyle.value_or(QTextOption());
    // Centred when it fits; a text taller than the rectangle starts at its
    // top, so that its first lines stay readable and only the end is cut.
    const QRectF needed =
        painter.boundingRect(QRectF(rect.topLeft(), QSizeF(rect.width(), 0)), styled.text, option);
    option.setAlignment(styled.attributes.alignment() |
                        (needed.height() <= rect.height() ? Qt::AlignVCenter : Qt::AlignTop));
    painter.drawText(rect, styled.text, option);
    painter.restore();
}
