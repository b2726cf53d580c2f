#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QAction;
class QMainWindow;
class QStackedWidget;
class QString;

// The main window's Game and Help menus, over the actions its Designer file
// makes. The actions are the window's from the start, so their shortcuts work
// as soon as the welcome page is up; the menu bar itself is made by build()
// after the first frame, because making it has Qt load every image plugin
// (the bar's extension button asks the style for an icon), which would hold
// up the first paint by tens of milliseconds.
class GameMenu : public QObject
{
    Q_OBJECT

public:
    // A child of `window`.
    explicit GameMenu(QMainWindow &window);

    QAction *newGameItem() const { return m_newGame; }
    QAction *pauseItem() const { return m_pause; }
    QAction *endGameItem() const { return m_endGame; }

    // Puts `item` right after the hall of fame (both are for outside a quiz);
    // before build().
    void addAfterHallOfFame(QAction *item);
    // Puts `item` right after New Game, another way into a game; before build().
    void addAfterNewGame(QAction *item);
    // Adds "Choose Library…" there; the window owns it.
    QAction *addChooseLibraryItem();
    // Makes the menu bar with both menus, once.
    void build();
    // Offers only what can be done on the page `page`; Pause reads as the
    // button does, `pauseText`.
    void showPage(const QString &page, const QString &pauseText);

    // What the items do; each acts only on the page where its button is.
    struct Actions
    {
        std::function<void()> startQuiz, setupQuiz, pauseGame, endGame;
    };
    // Follows the pages of `tabView` and the text of `pauseButton` from now
    // on, and runs `actions` for the items.
    void follow(QStackedWidget *tabView, QAbstractButton *pauseButton, Actions actions);
    // Shows the items for the page shown now (after the pause button changed).
    void update();
    // Whether the settings page's playlist can start a quiz: New Game is
    // closed there while it cannot.
    void setCanStartQuiz(bool canStart);

private:
    QString currentPage() const;

    QMainWindow &m_window;
    QAction *m_newGame = nullptr;
    QAction *m_pause = nullptr;
    QAction *m_endGame = nullptr;
    // In menu order; a null item stands for a separator.
    QList<QAction *> m_gameItems;
    QList<QAction *> m_helpItems;
    QAction *m_hallOfFame = nullptr;
    bool m_built = false;
    bool m_canStartQuiz = true;
    QPointer<QStackedWidget> m_tabView;
    QPointer<QAbstractButton> m_pauseButton;
};
