#pragma once

#include "Source/statistics/StatisticsStore.h"

#include <QDialog>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QString>

class GameMenu;
class Playlist;
class QAction;
class QPushButton;
class QuizCourse;
class StatisticsPage;
class StatisticsRecorder;

// The statistics as the game controller meets them: record() at the end of
// every quiz, "Statistics…" in the Game menu and on the hall-of-fame page,
// which open the statistics window, and its export. The figures are read
// and the quizzes written on the recorder's thread; nothing here waits for
// the database.
//
// When a quiz cannot be saved (a damaged, locked, read-only or full
// database) the player is told once per run, when no sheet is up and no
// quiz is being played; the game goes on either way.
class GameStatistics : public QObject
{
    Q_OBJECT

public:
    explicit GameStatistics(QObject *parent,
                            const QString &databasePath = StatisticsStore::standardPath());
    ~GameStatistics() override;

    // The menu item after the hall of fame's (before `menu` is built) and
    // the button beside "New Game" on the hall-of-fame page of `window`.
    void install(QMainWindow &window, GameMenu &menu);
    // Copies `course` for the store, as played on `playlist` (null: none)
    // of the stored library; a quiz with no question judged is left out.
    void record(const QuizCourse &course, const Playlist *playlist);

    void showWindow();
    StatisticsRecorder &recorder() { return *m_recorder; }
    // The window, once shown, else null.
    QDialog *window() const { return m_window; }
    StatisticsPage *page() const { return m_page; }
    // "Export Statistics…": a save panel, then the CSV on the worker.
    void exportStatistics();

    static QString failureMessage(const QString &path, const QString &reason);
    static QString setAsideMessage(const QString &setAsidePath);

private:
    void reload();
    void tell(const QString &title, const QString &message);
    void tellWhenFree(const QString &title, const QString &message);
    bool quizUnderway() const;

    StatisticsRecorder *m_recorder = nullptr; // a child
    QPointer<QMainWindow> m_mainWindow;
    QPointer<QStackedWidget> m_tabView;
    QAction *m_menuItem = nullptr;    // the main window's
    QPointer<QDialog> m_window;       // owned, made when first shown
    StatisticsPage *m_page = nullptr; // in m_window
    bool m_told = false;
};
