/*
 * Links the game's windows to the statistics recorder. A finished quiz is copied into a record and
 * handed over; the recorder's signals come back here as alerts or as a fresh reading for an open
 * window. Reading and export both go through ask(), which takes one function to work on the store
 * and a second to receive its answer. The window and its page are made on first showing and then
 * reused, and alerts about saving share one flag for the whole run.
 */
#include "Source/statistics/GameStatistics.h"

#include "Source/interface/GameMenu.h"
#include "Source/music/Playlist.h"
#include "Source/music/Track.h"
#include "Source/quiz/QuizCourse.h"
#include "Source/startup/GamePreferences.h"
#include "Source/statistics/QuizRecord.h"
#include "Source/statistics/StatisticsCsv.h"
#include "Source/statistics/StatisticsFigures.h"
#include "Source/statistics/StatisticsPage.h"
#include "Source/statistics/StatisticsRecorder.h"

#include "platform/Alerts.h"
#include "platform/Application.h"
#include "platform/DelayedMessage.h"
#include "platform/Documents.h"
#include "platform/SavePanel.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// What the worker answers for the page: the figures, or why there are none.
struct ReadFigures
{
    // Filled even when the reading stops half way, so the receiver checks `result` before it uses
    // them.
    StatisticsFigures figures;
    StoreResult result;
};

} // namespace

GameStatistics::GameStatistics(QObject *parent, const QString &databasePath)
    : QObject(parent), m_recorder(new StatisticsRecorder(databasePath, this))
{
    // Both this signal and the next go through tellWhenFree(), since they can arrive while a quiz
    // or a sheet is up.
    connect(m_recorder, &StatisticsRecorder::writeFailed, this,
            [this](const QString &path, const QString &reason) {
                tellWhenFree(tr("Your statistics could not be saved."),
                             failureMessage(path, reason));
            });
    connect(m_recorder, &StatisticsRecorder::damagedFileSetAside, this,
            [this](const QString &aside) {
                tellWhenFree(tr("Your statistics file was damaged."), setAsideMessage(aside));
            });
    connect(m_recorder, &StatisticsRecorder::written, this, [this] {
        // A hidden window is left alone: showWindow() reads afresh each time it opens, so nothing
        // is missed.
        if (m_window && m_window->isVisible())
            reload();
    });
    // Ended from outside (terminate() leaves by exit(), past every
    // destructor): the quiz just handed over is written first, and the
    // worker sits idle while the process ends.
    platform::atTerminate([alive = QPointer<GameStatistics>(this)] {
        // The handler may outlive this object, so it holds a guarded pointer and does nothing once
        // the object is gone.
        if (alive)
            alive->m_recorder->waitForWrites();
    });
}

GameStatistics::~GameStatistics()
{
    // The window has no parent that would delete it. The guarded pointer is null if it was never
    // shown, and deleting null does nothing.
    delete m_window.data();
}

QString GameStatistics::failureMessage(const QString &path, const QString &reason)
{
    // Both values go in with one arg() call, so a "%2" that happens to be in the path is kept as
    // text and not replaced by the reason.
    return tr("Tonrix could not save the statistics of your quiz in %1 (%2).\n\nYou can go on "
              "playing; Tonrix keeps the quizzes and tries again after the next one.")
        .arg(QDir::toNativeSeparators(path), reason);
}

QString GameStatistics::setAsideMessage(const QString &setAsidePath)
{
    return tr("Tonrix could not read its statistics file. It was set aside as %1 and a new one "
              "begun; your quizzes are saved in the new one from now on.")
        .arg(QDir::toNativeSeparators(setAsidePath));
}

void GameStatistics::install(QMainWindow &window, GameMenu &menu)
{
    m_mainWindow = &window;
    // Null when the window has no such widget; the menu item then stays enabled throughout, as
    // nothing below switches it.
    m_tabView = window.findChild<QStackedWidget *>(QStringLiteral("tabView"));
    m_menuItem = new QAction(tr("Statistics…"), &window);
    m_menuItem->setObjectName(QStringLiteral("actionStatistics"));
    menu.addAfterHallOfFame(m_menuItem);
    connect(m_menuItem, &QAction::triggered, this, &GameStatistics::showWindow);
    if (auto *buttons = window.findChild<QHBoxLayout *>(QStringLiteral("hallOfFameButtons"))) {
        auto *button = new QPushButton(tr("Statistics…"));
        button->setObjectName(QStringLiteral("hallOfFameStatisticsButton"));
        const auto *newGame = window.findChild<QWidget *>(QStringLiteral("newGameButton"));
        // The index of "New Game" is where the button goes, which puts it just before that one.
        // Without that button, or when it sits in another layout, the index is -1 and the new
        // button goes to the end of the row.
        const int at = newGame ? buttons->indexOf(newGame) : -1;
        buttons->insertWidget(at < 0 ? buttons->count() : at, button);
        connect(button, &QPushButton::clicked, this, &GameStatistics::showWindow);
    }
    // Not in the middle of a quiz: the window would take the keys from
    // the answers.
    if (m_tabView) {
        connect(m_tabView, &QStackedWidget::currentChanged, this,
                [this] { m_menuItem->setEnabled(!quizUnderway()); });
        // currentChanged tells only of later changes, so the state for the page showing now is set
        // by hand.
        m_menuItem->setEnabled(!quizUnderway());
    }
}

bool GameStatistics::quizUnderway() const
{
    // The page on show decides, not the quiz course: leaving the "Quiz" page is what frees the
    // menu item and lets a waiting alert through.
    return platform::selectedTabViewItemIdentifier(m_tabView) == u"Quiz";
}

void GameStatistics::record(const QuizCourse &course, const Playlist *playlist)
{
    // A quiz given up before its first answer would otherwise be stored with nothing to count.
    if (course.questions().empty())
        return;
    QString name;
    // Stays without a value when there is no playlist, which keeps "none" apart from a playlist
    // whose id is 0.
    std::optional<std::int64_t> id;
    if (playlist) {
        name = textOfValue(playlist->valueForUndefinedKey("Name"));
        id = playlist->playlistID();
    }
    // The record is complete before it is handed over, with the library path and the time taken
    // now, so a new quiz or a changed preference cannot alter it afterwards.
    m_recorder->record(QuizRecord::fromCourse(course, GamePreferences::iTunesMusicLibraryPath(), id,
                                              name, QDateTime::currentDateTimeUtc()));
}

void GameStatistics::showWindow()
{
    // Everything in this block happens once; closing the dialog only hides it, and the next call
    // finds the same window and page.
    if (!m_window) {
        // A window of its own, not a child of the main window: the game's
        // style sheet would reach it there, and figures, tables and chart
        // read best in the desktop's own look, light or dark. Deleted with
        // this object; it never keeps the game running once the main
        // window is closed.
        m_window = new QDialog(nullptr, Qt::Window);
        m_window->setObjectName(QStringLiteral("statisticsWindow"));
        m_window->setAttribute(Qt::WA_QuitOnClose, false);
        m_window->setWindowTitle(tr("Statistics"));
        auto *layout = new QVBoxLayout(m_window);
        m_page = new StatisticsPage(m_window);
        layout->addWidget(m_page);
        connect(m_page, &StatisticsPage::exportRequested, this, &GameStatistics::exportStatistics);
        // Within the screen at any scale: the figures scroll.
        const QRect room = m_window->screen()->availableGeometry();
        // On a free area of 1280 by 720 the width is min(760, 1152) = 760 and the height min(720,
        // 648) = 648.
        m_window->resize(std::min(760, room.width() * 9 / 10),
                         std::min(720, room.height() * 9 / 10));
    }
    // Needed on each showing, because quizzes written while the window was hidden did not refresh
    // it.
    reload();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void GameStatistics::reload()
{
    if (!m_page)
        return;
    // Figures already on the page stay up while new ones are read, so a refresh after a quiz does
    // not flicker through the waiting text.
    if (m_page->figures().isEmpty())
        m_page->showReading();
    QPointer<StatisticsPage> page(m_page);
    // The first function captures nothing, so it shares no state with the window's thread; it
    // builds its own tally and returns the figures by value. The second touches the page and
    // checks that it still exists, since the window may be deleted while the store is read.
    m_recorder->ask<ReadFigures>(
        [](StatisticsStore *store, const StoreResult &opened) {
            ReadFigures read;
            // No store means it could not be opened; `opened` then carries the reason through to
            // the page.
            if (!store) {
                read.result = opened;
                return read;
            }
            StatisticsTally tally;
            read.result = store->forEachQuiz([&tally](const QuizRecord &quiz) { tally.add(quiz); });
            read.figures = tally.figures();
            return read;
        },
        m_page,
        [page](ReadFigures read) {
            if (!page)
                return;
            if (read.result)
                page->showFigures(read.figures);
            else
                page->showUnreadable(read.result.reason);
        });
}

void GameStatistics::exportStatistics()
{
    platform::SavePanel panel;
    panel.setTitle(tr("Export Statistics"));
    panel.setAllowedFileTypes({QStringLiteral("csv")});
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Any answer but 1 ends the export before a file is touched.
    if (panel.runModalForDirectory(folder, tr("Tonrix Statistics.csv"), m_window) != 1)
        return;
    const QString path = panel.filename();
    // The receiver hangs on this object and not on the page, so a failure is told even if the
    // window has been closed meanwhile. A finished export is silent. The path is copied into both
    // functions because this method returns before they run.
    m_recorder->ask<StoreResult>(
        [path](StatisticsStore *store, const StoreResult &opened) {
            return store ? StatisticsCsv::exportStore(*store, path) : opened;
        },
        this,
        [this, path](StoreResult result) {
            // Uses tell() directly: the player asked for this export, so its failure is reported
            // each time and leaves `m_told` as it was.
            if (!result)
                tell(tr("Your statistics could not be exported."),
                     tr("Tonrix could not write %1 (%2).")
                         .arg(QDir::toNativeSeparators(path), result.reason));
        });
}

void GameStatistics::tell(const QString &title, const QString &message)
{
    platform::runAlertPanel(title, message, tr("OK"));
}

void GameStatistics::tellWhenFree(const QString &title, const QString &message)
{
    // One flag serves both kinds of message: after a damaged file has been announced, a later
    // failed write is not.
    if (m_told)
        return;
    // Set before the alert appears, so a second failure during the wait does not queue another
    // one.
    m_told = true;
    // Never over a sheet (the hall of fame's name sheet may be up as the
    // write fails) nor in the middle of a quiz: the alert waits its turn.
    QPointer<GameStatistics> alive(this);
    // The function has to schedule itself again, so it lives behind a shared pointer. It keeps
    // only a weak pointer to itself, as a strong one would form a cycle and never be freed;
    // between tries the pending delayed call is what keeps it alive.
    std::shared_ptr<std::function<void()>> attempt = std::make_shared<std::function<void()>>();
    *attempt = [alive, title, message, weak = std::weak_ptr(attempt)] {
        if (!alive)
            return;
        if (QApplication::activeModalWidget() || alive->quizUnderway()) {
            // Tries again every half second, so an alert raised ten seconds before the quiz ends
            // is put off about twenty times.
            if (auto again = weak.lock())
                platform::performAfterDelay(0.5, [again] { (*again)(); });
            return;
        }
        alive->tell(title, message);
    };
    // Even the first try goes through the event loop, so the alert does not open inside the
    // recorder's signal.
    platform::performAfterDelay(0.0, [attempt] { (*attempt)(); });
}
