#pragma once

#include "Source/statistics/StatisticsFigures.h"

#include <QChartView>
#include <QString>

#include <vector>

// The score of each quiz in the order played, as a line over the quizzes'
// numbers. It takes its colours from the window's palette, so it reads under
// a light and a dark theme alike, and tells the same figures in words to a
// screen reader (its accessible description) and in a line of text beside
// it (summary()).
class ScoreChart : public QChartView
{
    Q_OBJECT

public:
    explicit ScoreChart(QWidget *parent = nullptr);

    void setScores(const std::vector<ScorePoint> &scores);
    // "From 120 to 870 points; the last quiz: 640 points." Empty without scores.
    QString summary() const { return m_summary; }
    // The figures in words, the latest quizzes first (at most kSpokenQuizzes).
    static QString spokenFigures(const std::vector<ScorePoint> &scores);
    static constexpr std::size_t kSpokenQuizzes = 30;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyPalette();

    QString m_summary;
};
