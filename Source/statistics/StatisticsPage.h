#pragma once

#include "Source/statistics/StatisticsFigures.h"
#include "Source/statistics/StatisticsStore.h"

#include <QWidget>

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class ScoreChart;

// The statistics window: for all quizzes or one playlist, how many were
// played, the best and average score, right answers per kind of question,
// the answer time, the longest run of right answers, the score over time,
// the songs most often missed and best known, and the players of party
// games. It shows figures it is given; GameStatistics reads them.
class StatisticsPage : public QWidget
{
    Q_OBJECT

public:
    explicit StatisticsPage(QWidget *parent = nullptr);

    // "Reading your statistics…" until the figures come.
    void showReading();
    void showFigures(const StatisticsFigures &figures);
    // The figures could not be read: `reason` says why.
    void showUnreadable(const QString &reason);

    // The shown scope: 0 for all quizzes, else a playlist (1 the first).
    void selectScope(int index);
    const StatisticsFigures &figures() const { return m_figures; }

    // "3.4 s", in the player's language.
    static QString secondsText(double seconds);
    // "75 % (12 of 16)".
    static QString shareText(std::int32_t part, std::int32_t whole);

signals:
    void exportRequested();

private:
    void showMessage(const QString &text);
    void showScope(const Figures &figures);
    void fillSongs(QTableWidget &table, QLabel &none, const std::vector<SongFigures> &songs);

    StatisticsFigures m_figures;
    QComboBox *m_scope = nullptr;
    QPushButton *m_export = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_message = nullptr;
    QFormLayout *m_figuresForm = nullptr;
    QLabel *m_quizzes = nullptr, *m_best = nullptr, *m_average = nullptr;
    QLabel *m_answerTime = nullptr, *m_longestRun = nullptr;
    QFormLayout *m_kindsForm = nullptr;
    ScoreChart *m_chart = nullptr;
    QLabel *m_chartSummary = nullptr;
    QTableWidget *m_missed = nullptr, *m_known = nullptr;
    QLabel *m_noMissed = nullptr, *m_noKnown = nullptr;
    QGroupBox *m_playersBox = nullptr;
    QTableWidget *m_players = nullptr;
};
