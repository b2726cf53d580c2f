/*
 * Gathers the window's actions by object name into two ordered lists, which build() later turns
 * into the menu bar. Items added in between go into the Game list, so they must come before
 * build(). follow() ties the actions to the caller's functions and to the page stack; from then on
 * each page change runs update(), which enables the items through showPage().
 */
#include "Source/interface/GameMenu.h"

#include "platform/Documents.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>

namespace {

// The window's actions named `names` in order, "-" for a separator (a null
// item); an action the window lacks is left out.
QList<QAction *> windowActions(QMainWindow &window, std::initializer_list<const char *> names)
{
    QList<QAction *> items;
    for (const char *name : names) {
        if (qstrcmp(name, "-") == 0) {
            items.append(nullptr);
        } else if (auto *item = window.findChild<QAction *>(QString::fromLatin1(name))) {
            // The window's own, so the shortcut works before the menu exists.
            window.addAction(item);
            items.append(item);
        }
    }
    return items;
}

// The menu refers to the window's own actions rather than copies, so enabling or renaming one
// later shows in the menu too.
void addMenu(QMenuBar &bar, const QString &name, const QString &title,
             const QList<QAction *> &items)
{
    QMenu *menu = bar.addMenu(title);
    menu->setObjectName(name);
    for (QAction *item : items) {
        if (item)
            menu->addAction(item);
        else
            menu->addSeparator();
    }
}

} // namespace

GameMenu::GameMenu(QMainWindow &window)
    : QObject(&window), m_window(window),
      m_gameItems(windowActions(window, {"actionNewGame", "actionPauseGame", "actionEndGame", "-",
                                         "actionHallOfFame", "-", "actionQuit"})),
      m_helpItems(windowActions(window, {"actionHelp", "actionAbout"}))
{
    const auto named = [&window](const char *name) {
        return window.findChild<QAction *>(QString::fromLatin1(name));
    };
    m_newGame = named("actionNewGame");
    m_pause = named("actionPauseGame");
    // Escape too, the key a player reaches for first; the menu names the
    // first shortcut only. Live on the quiz page alone, where the item is.
    if (m_pause)
        m_pause->setShortcuts({m_pause->shortcut(), QKeySequence(Qt::Key_Escape)});
    m_endGame = named("actionEndGame");
    m_hallOfFame = named("actionHallOfFame");
}

void GameMenu::addAfterHallOfFame(QAction *item)
{
    // With all the named actions present the hall of fame stands at 4, so the item goes in at 5,
    // ahead of the separator before Quit. A later call inserts at 5 again and so ends up above the
    // earlier item.
    m_window.addAction(item);
    const qsizetype at = m_gameItems.indexOf(m_hallOfFame);
    m_gameItems.insert(at < 0 ? m_gameItems.size() : at + 1, item);
}

void GameMenu::addAfterNewGame(QAction *item)
{
    m_window.addAction(item);
    const qsizetype at = m_gameItems.indexOf(m_newGame);
    m_gameItems.insert(at < 0 ? 0 : at + 1, item);
}

QAction *GameMenu::addChooseLibraryItem()
{
    auto *item = new QAction(tr("Choose Library…"), &m_window);
    item->setObjectName(QStringLiteral("actionChooseLibrary"));
    addAfterHallOfFame(item);
    // Nothing is connected to the item here; the caller gets it back to do so.
    return item;
}

void GameMenu::build()
{
    // A second run would make another bar and replace the first.
    if (m_built)
        return;
    m_built = true;
    auto *bar = new QMenuBar(&m_window);
    bar->setObjectName(QStringLiteral("menuBar"));
    // The titles keep the main window's translation context, where they
    // were first written.
    addMenu(*bar, QStringLiteral("gameMenu"), QCoreApplication::translate("MainWindow", "&Game"),
            m_gameItems);
    addMenu(*bar, QStringLiteral("helpMenu"), QCoreApplication::translate("MainWindow", "&Help"),
            m_helpItems);
    m_window.setMenuBar(bar);
}

void GameMenu::showPage(const QString &page, const QString &pauseText)
{
    // On the quiz page, and on any page not named here, New Game is off, and its shortcut with it.
    if (m_newGame)
        m_newGame->setEnabled((page == u"GameSettings" && m_canStartQuiz) || page == u"HallOfFame");
    if (m_pause) {
        m_pause->setEnabled(page == u"Quiz");
        // An empty text means that no pause button is known, or that it has no text; the item then
        // keeps its last wording.
        if (!pauseText.isEmpty())
            m_pause->setText(pauseText);
    }
    if (m_endGame)
        m_endGame->setEnabled(page == u"Quiz");
}

QString GameMenu::currentPage() const
{
    return platform::selectedTabViewItemIdentifier(m_tabView);
}

void GameMenu::follow(QStackedWidget *tabView, QAbstractButton *pauseButton, Actions actions)
{
    m_tabView = tabView;
    m_pauseButton = pauseButton;
    // One item with two meanings, so the page is read when it is triggered, not when it is
    // connected. Each lambda holds its own copy of `actions`, but whatever those functions refer
    // to must outlive this menu. Connections add up: a second follow() would run every action
    // twice.
    connect(m_newGame, &QAction::triggered, this, [this, actions] {
        const QString page = currentPage();
        if (page == u"GameSettings")
            actions.startQuiz();
        else if (page == u"HallOfFame")
            actions.setupQuiz();
    });
    connect(m_pause, &QAction::triggered, this, [this, actions] {
        if (currentPage() == u"Quiz" && m_pauseButton)
            actions.pauseGame();
    });
    connect(m_endGame, &QAction::triggered, this, [this, actions] {
        if (currentPage() == u"Quiz")
            actions.endGame();
    });
    if (tabView)
        connect(tabView, &QStackedWidget::currentChanged, this, &GameMenu::update);
    // currentChanged reports only later changes, so the page already showing is handled here.
    update();
}

void GameMenu::setCanStartQuiz(bool canStart)
{
    m_canStartQuiz = canStart;
    // The page has not changed, so nothing else would refresh New Game.
    update();
}

void GameMenu::update()
{
    // Both pointers are QPointers and turn null if their widget is destroyed, hence the test
    // before the button's text is read.
    showPage(currentPage(), m_pauseButton ? m_pauseButton->text() : QString());
}
