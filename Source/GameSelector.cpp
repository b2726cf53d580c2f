#include "GameSelector.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>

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
    // Both sets hold the same bold font and white: only the bar's colour
    // marks the highlight.
    QFont bold = font();
    bold.setBold(true);
    m_attributes.font = bold;
    m_attributes.foregroundColor = QColor(Qt::white);
    m_selectedAttributes = m_attributes;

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
}

void GameSelector::setValue(const QStringList &values)
{
    // The very list already held changes nothing, not even the picture.
    if (values.isSharedWith(m_values))
        return;
    m_values = values;
    update();
}

void GameSelector::setSelectedRow(qint32 row)
{
    const auto count = qint32(m_values.size());
    m_selection = row;
    if (row < 0)
        m_selection = count - 1;
    if (quint32(m_selection) >= quint32(count))
        m_selection = 0;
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

void GameSelector::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    for (qint32 row = 0; row < qint32(m_values.size()); ++row) {
        const QPainterPath shape = bezierPathForItemAtIndex(row);
        const TextAttributes *text = &m_attributes;
        QColor fill;
        if (!m_hidden && row == m_selection) {
            fill = row == m_correctAnswerRow     ? QColor(Qt::green)
                   : row == m_incorrectAnswerRow ? QColor(Qt::red)
                                                 : QColor(Qt::blue);
            fill = withAlpha(fill, kMarkAlpha);
            text = &m_selectedAttributes;
        } else if (!m_hidden && row == m_correctAnswerRow) {
            fill = withAlpha(Qt::green, kMarkAlpha);
        } else if (row == m_incorrectAnswerRow) {
            fill = withAlpha(Qt::red, kMarkAlpha);
        } else {
            fill = withAlpha(Qt::darkGray, kPlainAlpha);
        }

        painter.fillPath(shape, fill);
        painter.setPen(QPen(Qt::darkGray, 1.0));
        painter.drawPath(shape);

        if (!m_hidden) {
            const QRectF textRect = shape.boundingRect().adjusted(kTextInset, 0, -kTextInset, 0);
            painter.setFont(text->font.value_or(font()));
            painter.setPen(text->foregroundColor.value_or(QColor(Qt::white)));
            QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
            option.setWrapMode(QTextOption::WordWrap);
            painter.drawText(textRect, m_values.at(row), option);
        }
    }
}

void GameSelector::mousePressEvent(QMouseEvent *event)
{
    // A press anywhere confirms the highlighted row; where it fell is not
    // looked at, so a click in a gap still answers.
    event->accept();
    if (m_enabled)
        sendAction();
}

void GameSelector::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_enabled)
        return;
    const QPointF point = event->position();
    for (qint32 row = 0; row < qint32(m_values.size()); ++row) {
        if (bezierPathForItemAtIndex(row).contains(point))
            setSelectedRow(row);
    }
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
        sendAction();
        break;
    case Qt::Key_Up:
        setSelectedRow(m_selection - 1);
        break;
    case Qt::Key_Down:
        setSelectedRow(m_selection + 1);
        break;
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
