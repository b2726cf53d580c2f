/*
 * Draws the scores as a line and puts the same figures into words. setScores() rebuilds series and
 * axes from nothing each time and ends by colouring them, as new chart parts know nothing of the
 * widget's palette. The constructor runs it with no scores, so an empty chart already has its axes
 * and description. A later change of palette or style only recolours what is there.
 */
#include "Source/statistics/ScoreChart.h"

#include <QChart>
#include <QEvent>
#include <QLineSeries>
#include <QLocale>
#include <QValueAxis>

#include <algorithm>

namespace {

// Past kMostPoints quizzes a pixel holds several: each run of them is drawn
// by its lowest and highest score, in the order played, so the line keeps
// its shape (and every extreme) at a fraction of the painting.
constexpr std::size_t kMostPoints = 1000;

// Each point's x is the quiz's place counted from 1, and thinning keeps that number, so the line
// still fits the quiz axis.
QList<QPointF> linePoints(const std::vector<ScorePoint> &scores)
{
    QList<QPointF> points;
    // Rounded up, so there are at most 500 runs of two points each. 1001 scores give runs of 3,
    // hence 334 runs; 10000 give runs of 20, hence 500 runs and at most 1000 points.
    const std::size_t run = scores.size() <= kMostPoints ? 1 : (scores.size() + 499) / 500;
    for (std::size_t first = 0; first < scores.size(); first += run) {
        const std::size_t end = std::min(scores.size(), first + run);
        std::size_t lowest = first, highest = first;
        for (std::size_t i = first; i < end; ++i) {
            // Strict comparisons keep the earliest of equal scores, and a flat run ends with both
            // indices on its first quiz.
            if (scores[i].score < scores[lowest].score)
                lowest = i;
            if (scores[i].score > scores[highest].score)
                highest = i;
        }
        // The smaller index goes first so that x never steps back.
        for (std::size_t i : {std::min(lowest, highest), std::max(lowest, highest)}) {
            // Lowest and highest are the same quiz in a run of one or a flat run; it is then added
            // once.
            if (points.isEmpty() || points.last().x() != double(i + 1))
                points.append(QPointF(double(i + 1), scores[i].score));
        }
    }
    return points;
}

} // namespace

ScoreChart::ScoreChart(QWidget *parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("scoreChart"));
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(200);
    setAccessibleName(tr("Score over time"));
    auto *chart = new QChart; // the view owns it
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);
    setChart(chart);
    setScores({});
}

QString ScoreChart::spokenFigures(const std::vector<ScorePoint> &scores)
{
    QStringList parts;
    const QLocale locale;
    // With 100 quizzes this is 70, so quizzes 100 down to 71 are spoken.
    const std::size_t first = scores.size() > kSpokenQuizzes ? scores.size() - kSpokenQuizzes : 0;
    // The test looks at `i` before it is lowered, so the unsigned index does not wrap inside the
    // body, and an empty list skips the loop.
    for (std::size_t i = scores.size(); i-- > first;) {
        parts.append(
            tr("Quiz %1, %2: %3 points")
                .arg(i + 1)
                .arg(locale.toString(scores[i].playedAt.toLocalTime().date(), QLocale::ShortFormat))
                .arg(scores[i].score));
    }
    return parts.join(QStringLiteral("; "));
}

void ScoreChart::setScores(const std::vector<ScorePoint> &scores)
{
    QChart *chart = this->chart();
    // Deletes the old series too, so no pointer to one may be kept across calls.
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
    auto *series = new QLineSeries(chart);
    std::int32_t low = 0, high = 0;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        // The first score sets both bounds; starting from 0 would report a low of 0 that nobody
        // scored.
        low = i ? std::min(low, scores[i].score) : scores[i].score;
        high = i ? std::max(high, scores[i].score) : scores[i].score;
    }
    series->replace(linePoints(scores)); // one change for ten thousand points
    // Marks on more points than this would run into one another and hide the line.
    series->setPointsVisible(scores.size() <= 60);
    chart->addSeries(series);
    auto *quizAxis = new QValueAxis(chart);
    quizAxis->setLabelFormat(QStringLiteral("%d"));
    quizAxis->setTitleText(tr("Quiz"));
    // Ticks on whole quizzes only, at most seven of them: 1, 2 or 5 times a
    // power of ten apart.
    const double last = std::max<double>(2.0, double(scores.size()));
    double step = 1.0;
    // Steps up through 1, 2, 5, 10, 20 and so on until at most six intervals fit. For 100 quizzes
    // the span is 99: a step of 10 leaves 9.9 intervals, 20 leaves 4.95, so the ticks fall on 20,
    // 40, 60, 80 and 100.
    for (double scale = 1.0; (last - 1.0) / step > 6.0; scale *= 10.0)
        for (double each : {1.0, 2.0, 5.0})
            if ((last - 1.0) / step > 6.0)
                step = each * scale;
    quizAxis->setRange(0.75, last + 0.25); // room for the first and last points' marks
    quizAxis->setTickType(QValueAxis::TicksDynamic);
    // Wider steps count from 0 to land on round numbers; that 0 lies outside the range and is not
    // drawn.
    quizAxis->setTickAnchor(step > 1.0 ? 0.0 : 1.0);
    quizAxis->setTickInterval(step);
    auto *pointsAxis = new QValueAxis(chart);
    pointsAxis->setLabelFormat(QStringLiteral("%d"));
    pointsAxis->setTitleText(tr("Points"));
    // A tenth of headroom above the best score, and at least 10 so the axis has height without
    // scores: a best of 870 asks for 957, which is then rounded to even ticks.
    pointsAxis->setRange(0.0, std::max(10.0, high * 1.1));
    pointsAxis->applyNiceNumbers();
    chart->addAxis(quizAxis, Qt::AlignBottom);
    chart->addAxis(pointsAxis, Qt::AlignLeft);
    // Series and axes must belong to the chart before they can be attached; unattached, the line
    // would not follow these ranges.
    series->attachAxis(quizAxis);
    series->attachAxis(pointsAxis);
    m_summary = scores.empty() ? QString()
                               : tr("From %1 to %2 points; the last quiz: %3 points.")
                                     .arg(low)
                                     .arg(high)
                                     .arg(scores.back().score);
    setAccessibleDescription(scores.empty() ? tr("No quiz played to the end yet.")
                                            : m_summary + u' ' + spokenFigures(scores));
    // Has to come last, once the new axes and series are in the chart, because it colours what it
    // finds there.
    applyPalette();
}

void ScoreChart::changeEvent(QEvent *event)
{
    QChartView::changeEvent(event);
    // Other events pass by. The base class has already handled this one, so the palette read next
    // is the new one.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyPalette();
}

void ScoreChart::applyPalette()
{
    QChart *chart = this->chart();
    if (!chart)
        return;
    const QPalette colours = palette();
    chart->setBackgroundBrush(colours.base());
    chart->setBackgroundPen(Qt::NoPen);
    setBackgroundBrush(colours.window());
    for (QAbstractAxis *axis : chart->axes()) {
        axis->setLabelsBrush(colours.text());
        axis->setTitleBrush(colours.text());
        axis->setLinePen(QPen(colours.color(QPalette::Mid)));
        // The text's colour, faint: seen on a light and a dark base alike.
        QColor grid = colours.color(QPalette::Text);
        grid.setAlpha(70);
        // A width of 0 makes a cosmetic pen, one pixel wide at any scale.
        axis->setGridLinePen(QPen(grid, 0.0, Qt::DotLine));
        axis->setLabelsFont(font());
        axis->setTitleFont(font());
    }
    for (QAbstractSeries *series : chart->series()) {
        if (auto *line = qobject_cast<QLineSeries *>(series)) {
            QPen pen(colours.color(QPalette::Highlight), 2.0);
            line->setPen(pen);
            line->setBrush(colours.highlight());
        }
    }
}
