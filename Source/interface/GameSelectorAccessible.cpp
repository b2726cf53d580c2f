/*
 * Presents the answer bars to assistive technology as a list with one item per answer. The factory
 * at the end builds the list interface for a selector, and the list makes a row's item when that
 * row is first asked for. Texts, highlight and marks are read from the selector at each call, so
 * list and items follow its changes without being told. Items stay registered when the answers
 * become fewer.
 */
#include "Source/interface/GameSelectorAccessible.h"

#include "Source/interface/GameSelector.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <vector>

namespace {

// One answer of the selector as a screen reader sees it: an item of the
// list, selected while it is the highlighted row, named by its answer except
// while the answers are hidden.
class GameSelectorRowAccessible : public QAccessibleInterface
{
public:
    GameSelectorRowAccessible(GameSelector *selector, int row) : m_selector(selector), m_row(row) {}

    // The pointer is tested first because the selector may be gone while an item is still held.
    // With three answers rows 0 to 2 are valid; an item kept from a longer list is not, until its
    // row exists again.
    bool isValid() const override { return m_selector && m_row < m_selector->values().size(); }
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_selector);
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text kind) const override
    {
        // Hidden answers return before any text is chosen, so neither the answer nor its mark is
        // read out.
        if (!isValid() || m_selector->gameControllerHidden())
            return {};
        if (kind == QAccessible::Name)
            return m_selector->values().at(m_row);
        if (kind == QAccessible::Description) {
            if (m_row == m_selector->correctAnswerRow())
                return GameSelector::tr("Correct answer");
            if (m_row == m_selector->incorrectAnswerRow())
                return GameSelector::tr("Wrong answer");
        }
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // Rounds outwards to whole pixels so that the rectangle covers the bar. In a selector 280
        // high with four answers a bar is 248 / 7 = 35.43 high; row 1 spans 86.86 to 122.29 and is
        // reported as 86 to 123.
        const QRect local =
            m_selector->bezierPathForItemAtIndex(m_row).boundingRect().toAlignedRect();
        return QRect(m_selector->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        state.selectable = true;
        state.focusable = true;
        const bool highlighted =
            !m_selector->gameControllerHidden() && m_row == m_selector->highlightedRow();
        state.selected = highlighted;
        state.focused = highlighted && m_selector->hasFocus();
        // This is the selector's own input flag, not QWidget's, which stays on while the
        // controller refuses input.
        state.disabled = !m_selector->enabled();
        return state;
    }

private:
    QPointer<GameSelector> m_selector;
    int m_row;
};

// The selector as a list of its answers. The rows' interfaces are made on
// demand and registered with the accessibility cache, which hands them out by
// id; they go with this interface, which goes with the widget.
class GameSelectorAccessible : public QAccessibleWidget
{
public:
    explicit GameSelectorAccessible(GameSelector *selector)
        : QAccessibleWidget(selector, QAccessible::List)
    {
    }

    ~GameSelectorAccessible() override
    {
        // Deleting by id removes the cache entry and the item together.
        for (const QAccessible::Id id : m_rowIds)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(selector()->values().size()); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Fills every place up to the index, so that an id's position is its row number: asking
        // first for row 2 makes rows 0, 1 and 2. Later calls reuse them.
        while (int(m_rowIds.size()) <= index)
            m_rowIds.push_back(QAccessible::registerAccessibleInterface(
                new GameSelectorRowAccessible(selector(), int(m_rowIds.size()))));
        return QAccessible::accessibleInterface(m_rowIds[std::size_t(index)]);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (std::size_t i = 0; i < m_rowIds.size(); ++i) {
            // A known item beyond the current answers gives -1, in step with childCount().
            if (QAccessible::accessibleInterface(m_rowIds[i]) == child)
                return int(i) < childCount() ? int(i) : -1;
        }
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // The bars' paths are in widget coordinates, while Qt passes screen coordinates; a point
        // in a gap finds no item.
        const QPoint local = selector()->mapFromGlobal(QPoint(x, y));
        for (int row = 0; row < childCount(); ++row) {
            if (selector()->bezierPathForItemAtIndex(row).contains(local))
                return child(row);
        }
        return nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        if (selector()->gameControllerHidden() || selector()->highlightedRow() < 0)
            return nullptr;
        return child(selector()->highlightedRow());
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && selector()->accessibleName().isEmpty())
            return GameSelector::tr("Answers");
        return QAccessibleWidget::text(kind);
    }

private:
    GameSelector *selector() const { return static_cast<GameSelector *>(widget()); }

    mutable std::vector<QAccessible::Id> m_rowIds;
};

} // namespace

QAccessibleInterface *gameSelectorAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("GameSelector") && object && object->isWidgetType())
        return new GameSelectorAccessible(static_cast<GameSelector *>(object));
    return nullptr;
}
