#pragma once

#include <QList>
#include <QObject>

class QAction;
class QMainWindow;
class QString;

// The main window's Game and Help menus, over the actions its Designer file
// makes. The actions are the window's from the start, so their shortcuts work
// as soon as the welcome page is up; the menu bar itself is made by build()
// after the first frame, because making it has Qt load every image plugin
// (the bar's extension button asks the style for an icon), which would hold
// up the first paint by tens of milliseconds.
class GameMenu : public QObject
{
public:
    // A child of `window`.
    explicit GameMenu(QMainWindow &window);

    QAction *newGameItem() const { return m_newGame; }
    QAction *pauseItem() const { return m_pause; }
    QAction *endGameItem() const { return m_endGame; }

    // Puts `item` right after the hall of fame (both are for outside a quiz);
    // before build().
    void addAfterHallOfFame(QAction *item);
    // Makes the menu bar with both menus, once.
    void build();
    // Offers only what can be done on the page `page`; Pause reads as the
    // button does, `pauseText`.
    void showPage(const QString &page, const QString &pauseText);

private:
    QMainWindow &m_window;
    QAction *m_newGame = nullptr;
    QAction *m_pause = nullptr;
    QAction *m_endGame = nullptr;
    // In menu order; a null item stands for a separator.
    QList<QAction *> m_gameItems;
    QList<QAction *> m_helpItems;
    QAction *m_hallOfFame = nullptr;
    bool m_built = false;
};
