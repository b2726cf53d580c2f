#include "Source/interface/GameSelector.h"

#include "Source/interface/GameSelectorAccessible.h"
#include "Source/interface/NamedColors.h"

#include <QAccessible>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>

namespace {

constexpr qreal kInset = 16.0;
constexpr qreal kTextInset = 16.0;
constexpr qreal kMarkAlpha = 0.75;
constexpr qreal kPlainAlpha = 0.2;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

GameSelector::GameSelector(QWidget *parent) : QWidget(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(gameSelectorAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    // Both sets hold the same bold font and white: only the bar's colour
    // marks the highlight.
    QFont bold = font();
    bold.setBold(true);
    m_attributes.font = bold;
    m_attributes.foregroundColor = QColor(Qt::white);
    m_selectedAttributes = m_attributes;

    // The bars share out whatever room the page gives them.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The highlight follows the pointer, and the arrow keys move it.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

QPainterPath GameSelector::bezierPathForItemAtIndex(qint32 index) const
{
    const QRectF area = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
    const qsizetype count = m_values.size();
    // Rows are as high as the gaps between them, so n rows fill the area.
    const float height = float(area.height()) / float(2 * count - 1);
    const qreal radius = height * 0.5f;
    const qreal width = area.width();

    QPainterPath path;
    path.moveTo(radius, 0);
    path.lineTo(width - radius, 0);
    path.arcTo(QRectF(width - 2 * radius, 0, 2 * radius, 2 * radius), 90, -180);
    path.lineTo(radius, 2 * radius);
    path.arcTo(QRectF(0, 0, 2 * radius, 2 * radius), 270, -180);
    path.closeSubpath();
    return path.translated(area.x(), area.y() + 2.0 * index * height);
}

void GameSelector::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

void GameSelector::setGameControllerHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    update();
    announceTexts();
}

void GameSelector::setValue(const QStringList &values)
{
    // The very list already held changes nothing, not even the picture.
    if (values.isSharedWith(m_values))
        return;
    m_values = values;
    m_highlightShown = false;
    update();
    announceTexts();
}

void GameSelector::setSelectedRow(qint32 row)
{
    const auto count = qint32(m_values.size());
    m_selection = row;
    if (row < 0)
        m_selection = count - 1;
    if (quint32(m_selection) >= quint32(count))
        m_selection = 0;
    m_highlightShown = true;
    update();
    announceHighlight();
}

void GameSelector::setChooserColor(const QColor &color)
{
    m_chooserColor = color;
    update();
}

void GameSelector::setHighlightShown(bool shown)
{
    m_highlightShown = shown;
    update();
}

void GameSelector::setCorrectAnswerRow(qint32 row)
{
    m_correctAnswerRow = row;
    update();
}

void GameSelector::setIncorrectAnswerRow(qint32 row)
{
    m_incorrectAnswerRow = row;
    update();
}

QSize GameSelector::sizeHint() const
{
    return {460, 280};
}

QSize GameSelector::minimumSizeHint() const
{
    return {300, 200};
}

GameSelector::RowLook GameSelector::lookOfRow(qint32 row) const
{
    const QString right = QStringLiteral("\u2713"), wrong = QStringLiteral("\u2717");
    const QColor light = m_attributes.effectiveColor();
    // White on the marked green reads at 2.3:1 only; near-black at 9:1.
    const QColor onGreen = QColor(0x10, 0x14, 0x18);
    const bool chooser = m_chooserColor.isValid();
    if (!m_hidden && row == highlightedRow()) {
        if (row == m_correctAnswerRow)
            return {withAlpha(Qt::green, kMarkAlpha), &m_selectedAttributes, onGreen, right};
        if (row == m_incorrectAnswerRow)
            return {withAlpha(Qt::red, kMarkAlpha), &m_selectedAttributes, light, wrong};
        return {withAlpha(chooser ? m_chooserColor : highlightColor(), kMarkAlpha),
                &m_selectedAttributes,
                light,
                {}};
    }
    if (!m_hidden && row == m_correctAnswerRow)
        return {withAlpha(Qt::green, kMarkAlpha), &m_attributes, onGreen, right};
    // A wrong choice stays red while the answers are hidden (a pause).
    if (row == m_incorrectAnswerRow)
        return {withAlpha(Qt::red, kMarkAlpha), &m_attributes, light, wrong};
    if (chooser && !m_hidden)
        return {withAlpha(m_chooserColor, kPlainAlpha * 2), &m_attributes, light, {}};
    return {withAlpha(darkGrayColor(), kPlainAlpha), &m_attributes, light, {}};
}

QFont GameSelector::answerFont(qreal barHeight) const
{
    // The text grows with its bars in a large window, from the widget's own
    // size (which small bars keep) to a little over twice it.
    QFont font = m_attributes.effectiveFont();
    const qreal base = QFontInfo(font).pixelSize();
    const qreal grown = std::clamp(barHeight * 0.4, base, base * 2.2);
    if (grown > base)
        font.setPixelSize(int(grown));
    return font;
}

QColor GameSelector::outlineColor()
{
    return darkGrayColor();
}

QColor GameSelector::highlightColor()
{
    // The style sheet's #5a86c8: white text reads on it at 5:1 over the
    // window, where the framework's pure blue glared.
    return QColor(0x5a, 0x86, 0xc8);
}

void GameSelector::paintEvent(QPaintEvent *)
{
    // A view smaller than its margins has no room for any bar.
    if (m_values.isEmpty() || QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset).isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Every bar has the same shape, so one shadow serves them all; it is
    // rendered at the pixel density of what is painted on (a high-density
    // screen, or an image).
    const QPainterPath first = bezierPathForItemAtIndex(0);
    const QPointF firstOrigin = first.boundingRect().topLeft();
    // The engine's device is what is really painted on: the window's
    // backing store, or the image of a grab, where device() is the widget.
    const QPaintDevice *target =
        painter.paintEngine() ? painter.paintEngine()->paintDevice() : painter.device();
    m_shadow.prepare(first.translated(-firstOrigin), target->devicePixelRatioF());

    const QFont font = answerFont(first.boundingRect().height());
    for (qint32 row = 0; row < qint32(m_values.size()); ++row) {
        const QPainterPath shape = bezierPathForItemAtIndex(row);
        const QRectF box = shape.boundingRect();
        const RowLook look = lookOfRow(row);

        // Fill and outline each cast their shadow, the fill's beneath it,
        // the outline's over the fill as a shadowed stroke does; the text
        // casts none. The finished bar comes from the cache.
        m_shadow.drawBar(painter, box.topLeft(), look.fill, outlineColor());

        if (m_hidden)
            continue;
        TextAttributes attributes = *look.text;
        attributes.font = font;
        attributes.foregroundColor = look.textColor;
        QRectF textRect = box.adjusted(kTextInset, 0, -kTextInset, 0);
        if (!look.mark.isEmpty()) {
            // The mark takes the bar's end; the answer is cut before it.
            const QRectF markRect(textRect.right() - box.height(), box.top(), box.height(),
                                  box.height());
            painter.save();
            painter.setFont(font);
            painter.setPen(look.textColor);
            painter.drawText(markRect, Qt::AlignRight | Qt::AlignVCenter, look.mark);
            painter.restore();
            textRect.setRight(markRect.left());
        }
        painter.save();
        painter.setClipRect(textRect, Qt::IntersectClip);
        drawStyledString(painter, textRect,
                         StyledString::attributedStringWithAnswer(m_values.at(row), attributes));
        painter.restore();
    }
}

void GameSelector::mousePressEvent(QMouseEvent *event)
{
    // A press anywhere confirms the highlighted row; where it fell is not
    // looked at, so a click in a gap still answers. Other buttons than the
    // main one do nothing.
    event->accept();
    if (m_enabled && m_highlightShown && event->button() == Qt::LeftButton)
        sendAction();
}

void GameSelector::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_enabled)
        return;
    const QPointF point = event->position();
    if (m_lastPointer == event->globalPosition())
        return;
    m_lastPointer = event->globalPosition();
    // The count is read on every pass: the action of a row may change it.
    for (qint32 row = 0; row < qint32(m_values.size()); ++row) {
        if (bezierPathForItemAtIndex(row).contains(point))
            setSelectedRow(row);
    }
}

bool GameSelector::event(QEvent *event)
{
    // Tab would otherwise move the focus to a button before the selector
    // sees it; while a question runs the selector keeps the keyboard.
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    return QWidget::event(event);
}

void GameSelector::keyPressEvent(QKeyEvent *event)
{
    // Every key is consumed while the selector has the focus, so that a stray
    // key never reaches the window's buttons in the middle of a question.
    event->accept();
    if (!m_enabled)
        return;
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        if (m_highlightShown)
            sendAction();
        break;
    case Qt::Key_Up:
        setSelectedRow(m_highlightShown ? m_selection - 1 : -1);
        break;
    case Qt::Key_Down:
        setSelectedRow(m_highlightShown ? m_selection + 1 : 0);
        break;
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4:
    case Qt::Key_5: {
        // The digit of a row (the keypad's too) picks and confirms it at
        // once, while the answers are open; a digit of no row does nothing.
        const int row = event->key() - Qt::Key_1;
        if (m_hidden || row >= m_values.size())
            break;
        setSelectedRow(row);
        sendAction();
        break;
    }
    default:
        break;
    }
}

void GameSelector::sendAction()
{
    if (!m_target || m_action.isEmpty())
        return;
    QMetaObject::invokeMethod(m_target, m_action.constData(), Qt::DirectConnection,
                              Q_ARG(QObject *, this));
}

void GameSelector::announceHighlight()
{
    if (!QAccessible::isActive() || m_hidden || m_values.isEmpty())
        return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(m_selection);
    QAccessible::updateAccessibility(&focus);
    QAccessibleEvent selection(this, QAccessible::Selection);
    selection.setChild(m_selection);
    QAccessible::updateAccessibility(&selection);
}

void GameSelector::announceTexts()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
}
