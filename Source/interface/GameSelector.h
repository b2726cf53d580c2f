#pragma once

#include "Source/interface/AttributedStringAdditions.h"
#include "Source/interface/BarShadow.h"

#include <QByteArray>
#include <QPainterPath>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

// The answer selector of the quiz page: one bar with rounded ends per answer,
// a highlighted row that follows the pointer and the arrow keys, and two
// marked rows (correct, wrongly chosen). A click or Return/Enter/space sends
// the action to the target, which then reads selectedRow(). The view knows
// nothing of questions or scores.
//
// Each new list of answers starts without a highlight: the row chosen in the
// last question, where the pointer may still rest, is no choice in this one.
// The highlight comes back with the pointer's next move over a bar, an arrow
// key (down from the top, up from the bottom), a digit or setSelectedRow();
// until then a click or Return confirms nothing.
class GameSelector : public QWidget
{
    Q_OBJECT

public:
    explicit GameSelector(QWidget *parent = nullptr);

    // The bar of row `index` in widget coordinates (y grows downwards, row 0
    // on top). Any index is accepted; rows beyond the answers lie below.
    QPainterPath bezierPathForItemAtIndex(qint32 index) const;

    // Whether the player's pointer and keys are accepted. This is the
    // selector's own flag: it deliberately hides QWidget::setEnabled, since a
    // disabled QWidget would lose the keyboard focus and grey itself out, and
    // the controller turns input off many times per question.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // While hidden the bars stay but the texts and the highlight are not drawn.
    bool gameControllerHidden() const { return m_hidden; }
    void setGameControllerHidden(bool hidden);

    const QStringList &values() const { return m_values; }
    void setValue(const QStringList &values);

    qint32 selectedRow() const { return m_selection; }
    // Brings the row into range: negative wraps to the last row, past the
    // end to row 0 (also with no answers), and shows the highlight there.
    void setSelectedRow(qint32 row);
    // The row drawn highlighted, or -1 while a new list has none yet.
    qint32 highlightedRow() const { return m_highlightShown ? m_selection : -1; }

    // In a game of several players the bars take the colour of the player
    // who chooses (an invalid colour: the usual look), and no row is
    // highlighted while nobody chooses.
    QColor chooserColor() const { return m_chooserColor; }
    void setChooserColor(const QColor &color);
    bool highlightShown() const { return m_highlightShown; }
    void setHighlightShown(bool shown);

    qint32 correctAnswerRow() const { return m_correctAnswerRow; }
    void setCorrectAnswerRow(qint32 row);
    qint32 incorrectAnswerRow() const { return m_incorrectAnswerRow; }
    void setIncorrectAnswerRow(qint32 row);

    // The receiver of the action is not owned; when it is destroyed the
    // action goes nowhere. The action names a slot taking (QObject *sender).
    QObject *target() const { return m_target; }
    void setTarget(QObject *target) { m_target = target; }
    QByteArray action() const { return m_action; }
    void setAction(const QByteArray &action) { m_action = action; }

    const TextAttributes &attributes() const { return m_attributes; }
    const TextAttributes &selectedAttributes() const { return m_selectedAttributes; }

    // The look of row `row` from the current state: its bar's fill colour,
    // the attributes of its text, the colour the text is drawn in (dark on
    // the light green, so that it reads at 4.5:1 or better on every fill)
    // and the mark at the bar's end that tells right from wrong without
    // colour ("✓", "✗" or none); the first rule that matches wins.
    struct RowLook
    {
        QColor fill;
        const TextAttributes *text;
        QColor textColor;
        QString mark;
    };
    RowLook lookOfRow(qint32 row) const;
    // The opaque colour of every bar's outline.
    static QColor outlineColor();
    // The highlight's colour, the blue of the game's main buttons.
    static QColor highlightColor();
    // The answers' font for bars `barHeight` high.
    QFont answerFont(qreal barHeight) const;

    // The blurred shadow shared by the bars, for tests and benchmarks.
    const BarShadow &shadow() const { return m_shadow; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    void sendAction();
    // Tells assistive technology what changed: the highlight, or the texts.
    void announceHighlight();
    void announceTexts();

    TextAttributes m_attributes;
    TextAttributes m_selectedAttributes;
    QStringList m_values;
    qint32 m_selection = 0;
    bool m_highlightShown = true;
    // Where the pointer last moved while input was accepted: a move event
    // with the pointer still there is no move of the player's.
    std::optional<QPointF> m_lastPointer;
    qint32 m_correctAnswerRow = -1;
    qint32 m_incorrectAnswerRow = -1;
    bool m_enabled = false;
    bool m_hidden = false;
    QColor m_chooserColor;
    QPointer<QObject> m_target;
    QByteArray m_action;
    BarShadow m_shadow;
};
