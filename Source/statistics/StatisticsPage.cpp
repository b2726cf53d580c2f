/*
 * Builds the statistics window's widgets once and refills them whenever figures arrive or another
 * scope is chosen. A stack shows either a message or the scrolling page of figures. New figures
 * are copied, the scope box is rebuilt from them, and the chosen group is written into the labels,
 * chart and tables; a choice made in the box takes the same path from selectScope() on. Entry 0 of
 * the box is all quizzes and entry n is playlist n - 1, so the box must list the playlists in the
 * order of m_figures.
 */
#include "Source/statistics/StatisticsPage.h"

#include "Source/quiz/QuestionKinds.h"
#include "Source/statistics/ScoreChart.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

QLabel *valueLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A form row whose label names its value to a screen reader.
void addRow(QFormLayout &form, const QString &text, QLabel *value)
{
    auto *label = new QLabel(text, value->parentWidget());
    label->setBuddy(value);
    form.addRow(label, value);
}

// An empty read-only table for fillSongs(), with the columns title, artist and right answers. The
// first two share the spare width and the third takes what its text needs.
QTableWidget *songTable(const char *name, QWidget *parent)
{
    auto *table = new QTableWidget(0, 3, parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(
        {StatisticsPage::tr("Song"), StatisticsPage::tr("Artist"), StatisticsPage::tr("Right")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // The table grows to the height of its rows and never scrolls by itself; the scroll area
    // around the whole page does that.
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    return table;
}

QTableWidgetItem *cell(const QString &text, bool number = false)
{
    auto *item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    else
        item->setToolTip(text); // what a narrow column cuts
    return item;
}

QString kindLabel(QuestionType kind)
{
    // Only types 0 to 4 are passed to ofType(); a record with another type still gets a row,
    // labelled "Other".
    return kind >= 0 && kind <= 4 ? QuestionKind::ofType(kind).localizedLabel()
                                  : StatisticsPage::tr("Other");
}

} // namespace

StatisticsPage::StatisticsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("statisticsPage"));
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *scopeLabel = new QLabel(tr("Show:"), this);
    m_scope = new QComboBox(this);
    m_scope->setObjectName(QStringLiteral("statisticsScope"));
    m_scope->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    scopeLabel->setBuddy(m_scope);
    m_export = new QPushButton(tr("Export Statistics…"), this);
    m_export->setObjectName(QStringLiteral("exportStatisticsButton"));
    top->addWidget(scopeLabel);
    top->addWidget(m_scope);
    top->addStretch();
    top->addWidget(m_export);
    layout->addLayout(top);

    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);
    m_message = new QLabel(m_stack);
    m_message->setObjectName(QStringLiteral("statisticsMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // Added first, so the message is page 0 of the stack and the scroll area below becomes page 1,
    // the index showFigures() switches to.
    m_stack->addWidget(m_message);

    auto *scroll = new QScrollArea(m_stack);
    // Lets the content follow the width of the window; without it the content would keep its own
    // size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("statisticsContent"));
    auto *column = new QVBoxLayout(content);
    auto *upper = new QHBoxLayout;
    auto *figuresBox = new QGroupBox(tr("Overview"), content);
    m_figuresForm = new QFormLayout(figuresBox);
    m_quizzes = valueLabel("statisticsQuizzes", figuresBox);
    m_best = valueLabel("statisticsBestScore", figuresBox);
    m_average = valueLabel("statisticsAverageScore", figuresBox);
    m_answerTime = valueLabel("statisticsAnswerTime", figuresBox);
    m_longestRun = valueLabel("statisticsLongestRun", figuresBox);
    addRow(*m_figuresForm, tr("Quizzes played:"), m_quizzes);
    addRow(*m_figuresForm, tr("Best score:"), m_best);
    addRow(*m_figuresForm, tr("Average score:"), m_average);
    addRow(*m_figuresForm, tr("Average answer time:"), m_answerTime);
    addRow(*m_figuresForm, tr("Longest run of right answers:"), m_longestRun);
    auto *kindsBox = new QGroupBox(tr("Right answers by kind of question"), content);
    kindsBox->setObjectName(QStringLiteral("statisticsKinds"));
    m_kindsForm = new QFormLayout(kindsBox);
    upper->addWidget(figuresBox, 1);
    upper->addWidget(kindsBox, 1);
    column->addLayout(upper);

    auto *chartBox = new QGroupBox(tr("Score over time"), content);
    auto *chartColumn = new QVBoxLayout(chartBox);
    m_chart = new ScoreChart(chartBox);
    m_chartSummary = valueLabel("scoreChartSummary", chartBox);
    m_chartSummary->setWordWrap(true);
    chartColumn->addWidget(m_chart);
    chartColumn->addWidget(m_chartSummary);
    column->addWidget(chartBox);

    auto *songs = new QHBoxLayout;
    // Makes one box holding a table and a hint, and stores both through the references in the
    // members passed in. fillSongs() later shows one of the two.
    const auto songBox = [&](const QString &title, const char *name, QTableWidget *&table,
                             QLabel *&none) {
        auto *box = new QGroupBox(title, content);
        auto *inside = new QVBoxLayout(box);
        table = songTable(name, box);
        table->setAccessibleName(title);
        // The "three" in this text is StatisticsTally::kMinimumAsked written out, so the two have
        // to change together.
        none = new QLabel(tr("Songs asked at least three times appear here."), box);
        none->setWordWrap(true);
        inside->addWidget(table);
        inside->addWidget(none);
        // Keeps a short table at the top when the box beside it is taller.
        inside->addStretch();
        songs->addWidget(box, 1);
    };
    songBox(tr("Songs you always miss"), "alwaysMissedSongs", m_missed, m_noMissed);
    songBox(tr("Songs you know best"), "knownBestSongs", m_known, m_noKnown);
    column->addLayout(songs);

    m_playersBox = new QGroupBox(tr("Players"), content);
    m_playersBox->setObjectName(QStringLiteral("statisticsPlayers"));
    auto *playersColumn = new QVBoxLayout(m_playersBox);
    m_players = new QTableWidget(0, 5, m_playersBox);
    m_players->setObjectName(QStringLiteral("statisticsPlayersTable"));
    m_players->setAccessibleName(tr("Players"));
    m_players->setHorizontalHeaderLabels(
        {tr("Player"), tr("Quizzes"), tr("Best score"), tr("Average score"), tr("Right answers")});
    m_players->verticalHeader()->hide();
    m_players->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_players->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_players->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_players->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    playersColumn->addWidget(m_players);
    column->addWidget(m_playersBox);
    column->addStretch();
    scroll->setWidget(content);
    m_stack->addWidget(scroll);

    // A choice made by the user and an index set by code both arrive here, unless the box's
    // signals are blocked as in showFigures().
    connect(m_scope, &QComboBox::currentIndexChanged, this, &StatisticsPage::selectScope);
    connect(m_export, &QPushButton::clicked, this, &StatisticsPage::exportRequested);
    // Until the first figures come, the page shows the reading message and cannot export.
    showReading();
}

QString StatisticsPage::secondsText(double seconds)
{
    // The locale sets the decimal sign, and one decimal is kept: 3.44 becomes "3.4 s" in English.
    return tr("%1 s").arg(QLocale().toString(seconds, 'f', 1));
}

QString StatisticsPage::shareText(std::int32_t part, std::int32_t whole)
{
    // A whole of 0 gives 0 % instead of a division by zero. Rounding is to the nearest whole
    // number: 2 of 3 is 66.67 and shows as 67 %.
    const double percent = whole ? 100.0 * part / whole : 0.0;
    return tr("%1 % (%2 of %3)").arg(QLocale().toString(std::lround(percent))).arg(part).arg(whole);
}

void StatisticsPage::showMessage(const QString &text)
{
    m_message->setText(text);
    m_stack->setCurrentWidget(m_message);
}

void StatisticsPage::showReading()
{
    m_export->setEnabled(false);
    showMessage(tr("Reading your statistics…"));
}

void StatisticsPage::showUnreadable(const QString &reason)
{
    m_export->setEnabled(false);
    // Emptying a filled box signals index -1, so selectScope() refills the hidden page from the
    // figures still held. m_figures itself is not cleared here.
    m_scope->clear();
    showMessage(tr("Your statistics could not be read (%1).").arg(reason));
}

void StatisticsPage::showFigures(const StatisticsFigures &figures)
{
    m_figures = figures;
    // Clearing the box and adding its first entry would each signal a new index and fill the page
    // halfway through the rebuild. The block lasts to the end of the method, which is why
    // selectScope() is called by hand below.
    const QSignalBlocker quiet(m_scope);
    // Read before the box is cleared, so that the same playlist can be found again by name even if
    // its position has changed.
    const QString shown = m_scope->currentText();
    m_scope->clear();
    if (figures.isEmpty()) {
        m_export->setEnabled(false);
        showMessage(tr("Play a quiz to see your statistics here."));
        return;
    }
    m_export->setEnabled(true);
    m_scope->addItem(tr("All quizzes"));
    // A name that two libraries share says which library it is of.
    QSet<QString> seen, shared;
    // A first pass over all the names, because the first playlist of a shared name needs its
    // library added as well as the second.
    for (const Figures &playlist : figures.playlists) {
        if (seen.contains(playlist.playlistName))
            shared.insert(playlist.playlistName);
        seen.insert(playlist.playlistName);
    }
    for (const Figures &playlist : figures.playlists) {
        QString name =
            playlist.playlistName.isEmpty() ? tr("(no playlist)") : playlist.playlistName;
        // Looks up the name as stored, not the text shown, so playlists without a name are also
        // told apart by library.
        if (shared.contains(playlist.playlistName))
            name = tr("%1 (%2)").arg(name, QFileInfo(playlist.library).fileName());
        m_scope->addItem(name);
    }
    // Gives -1 when the entry is gone or its text has changed, for example from "Rock" to "Rock
    // (B.xml)" once a second library has a "Rock"; the page then returns to all quizzes.
    const int again = m_scope->findText(shown);
    m_scope->setCurrentIndex(again >= 0 ? again : 0);
    selectScope(m_scope->currentIndex());
    m_stack->setCurrentIndex(1);
}

void StatisticsPage::selectScope(int index)
{
    // Also takes -1, the index of an empty box. An index beyond the last playlist matches neither
    // branch and leaves the page as it was.
    if (index <= 0)
        showScope(m_figures.all);
    else if (std::size_t(index - 1) < m_figures.playlists.size())
        showScope(m_figures.playlists[std::size_t(index - 1)]);
    // Brings the box in line when code made the choice. Setting the index signals back into this
    // method, but by then both indexes agree, so it goes no deeper. A choice made in the box
    // already agrees and skips this.
    if (m_scope->currentIndex() != index && index >= 0 && index < m_scope->count())
        m_scope->setCurrentIndex(index);
}

void StatisticsPage::showScope(const Figures &figures)
{
    const QLocale locale;
    m_quizzes->setText(figures.endedEarly
                           ? tr("%1 (%2 ended early)").arg(figures.quizzes).arg(figures.endedEarly)
                           : QString::number(figures.quizzes));
    // Asks whether any quiz was finished rather than whether the best score is 0, since 0 can be a
    // real best score.
    const bool scored = !figures.scores.empty();
    m_best->setText(scored ? QString::number(figures.best) : tr("none yet"));
    m_average->setText(scored ? locale.toString(figures.average, 'f', 0) : tr("none yet"));
    m_answerTime->setText(secondsText(figures.averageAnswerSeconds));
    m_longestRun->setText(QString::number(figures.longestRun));

    // removeRow() also deletes the row's label and value, so nothing of the previous scope stays
    // behind. The rows are made anew because each scope has its own set of kinds.
    while (m_kindsForm->rowCount() > 0)
        m_kindsForm->removeRow(0);
    auto *kindsBox = m_kindsForm->parentWidget();
    for (const KindFigures &kind : figures.kinds) {
        auto *value = new QLabel(shareText(kind.right, kind.asked), kindsBox);
        value->setObjectName(QStringLiteral("statisticsKind%1").arg(kind.kind));
        addRow(*m_kindsForm, tr("%1:").arg(kindLabel(kind.kind)), value);
    }

    // The chart gets its scores before summary() is read from it on the next line.
    m_chart->setScores(figures.scores);
    m_chartSummary->setText(scored ? m_chart->summary() : tr("No quiz played to the end yet."));
    fillSongs(*m_missed, *m_noMissed, figures.alwaysMissed);
    fillSongs(*m_known, *m_noKnown, figures.knownBest);

    m_playersBox->setVisible(!figures.players.empty());
    // Drops surplus rows from the last scope; in those that remain, setItem() deletes the old item
    // and takes ownership of the new one.
    m_players->setRowCount(int(figures.players.size()));
    for (int row = 0; row < int(figures.players.size()); ++row) {
        const PlayerFigures &player = figures.players[std::size_t(row)];
        m_players->setItem(row, 0, cell(player.name));
        m_players->setItem(row, 1, cell(QString::number(player.quizzes), true));
        // A player who has finished no quiz shows 0 here and as the average.
        m_players->setItem(row, 2, cell(QString::number(player.best), true));
        m_players->setItem(row, 3, cell(locale.toString(player.average, 'f', 0), true));
        // The whole is the answers given, not the questions asked: 6 right and 2 wrong show as 75
        // % (6 of 8).
        m_players->setItem(row, 4,
                           cell(shareText(player.right, player.right + player.wrong), true));
    }
}

void StatisticsPage::fillSongs(QTableWidget &table, QLabel &none,
                               const std::vector<SongFigures> &songs)
{
    table.setRowCount(int(songs.size()));
    for (int row = 0; row < int(songs.size()); ++row) {
        const SongFigures &song = songs[std::size_t(row)];
        table.setItem(row, 0, cell(song.title));
        table.setItem(row, 1, cell(song.artist));
        table.setItem(row, 2, cell(tr("%1 of %2").arg(song.right).arg(song.asked), true));
    }
    // Exactly one of the two is visible, so an empty list shows the hint instead of a bare table
    // header.
    table.setVisible(!songs.empty());
    none.setVisible(songs.empty());
}
