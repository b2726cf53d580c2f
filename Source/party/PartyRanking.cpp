/*
 * Turns the finished course into a results page: who won, the standings, the points of each
 * question, and the hall of fame with the new entries marked. The constructor lays out empty
 * widgets once, and show() fills them again for each party. standings() is the link between the
 * parts: it orders the player indexes by score, and that one order gives the rows of the upper
 * table and the player columns of the lower one. The two buttons only emit signals, so where to go
 * next is decided outside the page.
 */
#include "Source/party/PartyRanking.h"

#include "Source/quiz/QuizCourse.h"
#include "Source/startup/GamePreferences.h"

#include "platform/Localization.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

// The text colour is fixed together with the white background, so the lists stay readable whatever
// the palette of the application.
const QString kTableStyle =
    QStringLiteral("QTableWidget, QListWidget { color: #333333; background: white; }"
                   "QHeaderView::section { color: #333333; }");
const QColor kGain(0, 130, 0);
const QColor kLoss(180, 0, 0);

// A table for reading only: no editing, no selection and no keyboard focus, so Tab goes past it to
// the buttons.
QTableWidget *makeTable(const QString &name, QWidget *parent)
{
    auto *table = new QTableWidget(parent);
    table->setObjectName(name);
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->setStyleSheet(kTableStyle);
    return table;
}

QTableWidgetItem *cell(const QString &text, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *item = new QTableWidgetItem(text);
    // Long texts are cut with an ellipsis in these tables, and the tooltip still gives them whole.
    item->setToolTip(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

QString signedPoints(std::int32_t points)
{
    return points > 0   ? QStringLiteral("+%1").arg(points)
           : points < 0 ? QStringLiteral("\u2212%1").arg(-points)
                        : QStringLiteral("0");
}

} // namespace

PartyRanking::PartyRanking(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PartyRanking"));
    // The page never makes the window larger: the smallest window holds
    // the quiz page, and this page makes do with its room.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(24, 16, 24, 16);

    auto *title = new QLabel(tr("Party Results"), this);
    title->setObjectName(QStringLiteral("partyRankingTitle"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    page->addWidget(title);
    m_winner = new QLabel(this);
    m_winner->setObjectName(QStringLiteral("partyWinner"));
    m_winner->setAlignment(Qt::AlignCenter);
    m_winner->setStyleSheet(QStringLiteral("color: #ffd27a; font-size: 18px; font-weight: bold;"));
    page->addWidget(m_winner);
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName(QStringLiteral("partyRankingPlaylist"));
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setStyleSheet(QStringLiteral("color: #9fb1cc;"));
    page->addWidget(m_subtitle);

    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    m_standings = makeTable(QStringLiteral("partyStandings"), this);
    m_standings->setColumnCount(5);
    m_standings->setHorizontalHeaderLabels(
        {tr("Place"), tr("Player"), tr("Points"), tr("Right"), tr("Wrong")});
    m_standings->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Set after the general mode, which would overwrite it: the name column takes the width that
    // the others leave.
    m_standings->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_standings->setAccessibleName(tr("Ranking"));
    m_standings->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    left->addWidget(m_standings);
    auto *perQuestion = new QLabel(tr("Points per question"), this);
    perQuestion->setStyleSheet(QStringLiteral("color: #9fb1cc; font-weight: bold;"));
    left->addWidget(perQuestion);
    m_questions = makeTable(QStringLiteral("partyQuestions"), this);
    m_questions->setAccessibleName(tr("Points per question"));
    m_questions->setMinimumHeight(90);
    // The table's own height is ignored and the stretch gives it what room is left, so a long
    // party scrolls here instead of pushing the standings or the buttons away; the minimum of 90
    // keeps a few lines in view.
    m_questions->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    perQuestion->setBuddy(m_questions);
    left->addWidget(m_questions, 1);
    columns->addLayout(left, 3);

    auto *right = new QVBoxLayout;
    auto *fameTitle = new QLabel(tr("Party Hall of Fame"), this);
    fameTitle->setStyleSheet(QStringLiteral("color: #9fb1cc; font-weight: bold;"));
    right->addWidget(fameTitle);
    m_hallOfFame = new QListWidget(this);
    m_hallOfFame->setObjectName(QStringLiteral("partyHallOfFame"));
    m_hallOfFame->setAccessibleName(tr("Party Hall of Fame"));
    m_hallOfFame->setFocusPolicy(Qt::NoFocus);
    m_hallOfFame->setSelectionMode(QAbstractItemView::NoSelection);
    m_hallOfFame->setStyleSheet(kTableStyle);
    fameTitle->setBuddy(m_hallOfFame);
    right->addWidget(m_hallOfFame, 1);
    columns->addLayout(right, 2);
    page->addLayout(columns, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *done = new QPushButton(tr("Done"), this);
    done->setObjectName(QStringLiteral("partyDoneButton"));
    connect(done, &QPushButton::clicked, this, &PartyRanking::doneRequested);
    auto *again = new QPushButton(tr("New Party Game"), this);
    again->setObjectName(QStringLiteral("partyAgainButton"));
    connect(again, &QPushButton::clicked, this, &PartyRanking::newPartyRequested);
    buttons->addWidget(done);
    buttons->addWidget(again);
    buttons->addStretch(1);
    page->addLayout(buttons);
}

std::vector<PartyRanking::Standing> PartyRanking::standings(const std::vector<std::int32_t> &scores)
{
    // A place is one more than the number of strictly better scores, so equal scores share a place
    // and the next one is skipped. Scores of 5, 9, 5 and 2 give places 2, 1, 2 and 4. No scores
    // give an empty ranking.
    std::vector<Standing> result;
    for (std::size_t player = 0; player < scores.size(); ++player) {
        const auto better = std::count_if(scores.begin(), scores.end(), [&](std::int32_t other) {
            return other > scores[player];
        });
        result.push_back({player, int(better) + 1});
    }
    // Stable, so players who share a place stay in playing order; in that example the result lists
    // players 1, 0, 2 and 3, counted from 0.
    std::stable_sort(result.begin(), result.end(),
                     [](const Standing &a, const Standing &b) { return a.place < b.place; });
    return result;
}

void PartyRanking::show(const QuizCourse &course, const std::vector<PartyPlayerSetup> &players,
                        const HallOfFameController::List &hallOfFame,
                        const std::vector<int> &entered)
{
    const std::vector<QuizPlayer> &scored = course.players();
    // Names and colours come from one list and scores from the other, matched by index; the
    // shorter one sets the limit, so neither is read past its end.
    const std::size_t count = std::min(players.size(), scored.size());
    std::vector<std::int32_t> scores;
    for (std::size_t player = 0; player < count; ++player)
        scores.push_back(scored[player].score);
    const std::vector<Standing> ranking = standings(scores);

    QStringList winners;
    // Several players can hold place 1. The ranking is never without a first place unless it is
    // empty, and then the line stays blank.
    for (const Standing &standing : ranking)
        if (standing.place == 1)
            winners.append(players[standing.player].name);
    m_winner->setText(winners.size() == 1 ? tr("%1 wins!").arg(winners.first())
                      : winners.size() > 1
                          ? tr("%1 share first place!").arg(winners.join(tr(" and ")))
                          : QString());
    // The first number is what the course holds, the second the current setting, so a party ended
    // early can show 7 of 20.
    const QVariant questions = GamePreferences::numberOfQuestionsObject();
    m_subtitle->setText(platform::format(tr("%@ of %@ questions answered"),
                                         {qulonglong(course.questions().size()), questions}));

    // The page is reused: setRowCount drops surplus rows of an earlier party, and setItem deletes
    // the item it replaces, so the table needs no clearing.
    m_standings->setRowCount(int(ranking.size()));
    for (int row = 0; row < int(ranking.size()); ++row) {
        const std::size_t player = ranking[std::size_t(row)].player;
        const QuizPlayer &result = scored[player];
        auto *name = cell(players[player].name);
        // A colour as decoration is drawn as a small swatch before the name.
        name->setData(Qt::DecorationRole, players[player].color);
        m_standings->setItem(row, 0,
                             cell(tr("%1.").arg(ranking[std::size_t(row)].place), Qt::AlignRight));
        m_standings->setItem(row, 1, name);
        m_standings->setItem(row, 2, cell(QString::number(result.score), Qt::AlignRight));
        m_standings->setItem(row, 3,
                             cell(QString::number(result.answeredCorrectly), Qt::AlignRight));
        m_standings->setItem(row, 4,
                             cell(QString::number(result.answeredIncorrectly), Qt::AlignRight));
    }
    // Comes before the height is worked out, which reads the height of row 0.
    m_standings->resizeRowsToContents();
    // Just high enough for all players without scrolling, taking the rows as equally high: a
    // header of 24 and three rows of 30 make 24 + 90 + 4 = 118 pixels.
    m_standings->setFixedHeight(m_standings->horizontalHeader()->sizeHint().height() +
                                m_standings->rowHeight(0) * int(ranking.size()) + 4);

    // One row a question: the track, the right answer, then each player's
    // points in the order of the ranking.
    m_questions->setColumnCount(2 + int(ranking.size()));
    QStringList headers{tr("Track"), tr("Right answer")};
    for (const Standing &standing : ranking)
        headers.append(players[standing.player].name);
    m_questions->setHorizontalHeaderLabels(headers);
    QHeaderView *header = m_questions->horizontalHeader();
    // All columns are fitted to their contents first, and then the two text columns are set to
    // share the remaining width; the other way round this call would undo them.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    const std::vector<AskedQuestion> &asked = course.questions();
    m_questions->setRowCount(int(asked.size()));
    for (int row = 0; row < int(asked.size()); ++row) {
        const AskedQuestion &question = asked[std::size_t(row)];
        // Both texts go in with a single arg() call, so a title that itself contains %2 is left
        // alone. Without an artist the title stands by itself.
        const QString track = question.artist.isEmpty()
                                  ? question.title
                                  : tr("%1 by %2").arg(question.title, question.artist);
        m_questions->setItem(row, 0, cell(track));
        m_questions->setItem(row, 1, cell(question.correctAnswer()));
        for (int column = 0; column < int(ranking.size()); ++column) {
            const std::size_t player = ranking[std::size_t(column)].player;
            // Right only for the player who gave the right answer. When the question ended
            // otherwise its result is not 0, and nobody gets the tick.
            const bool right = question.result == 0 && question.player == std::int32_t(player);
            // Wrong answers are kept in a list of their own, so several players can have missed a
            // question that another one then got right.
            const bool missed =
                std::any_of(question.misses.begin(), question.misses.end(),
                            [&](const MissedAnswer &miss) { return miss.player == int(player); });
            const std::int32_t points = question.pointsOf(player);
            // A player who did not answer gets an empty cell and not a 0, which tells keeping out
            // from an answer worth no points. If a player counts as both right and missed, the
            // tick wins.
            auto *item = cell(right    ? signedPoints(points) + QStringLiteral(" \u2713")
                              : missed ? signedPoints(points) + QStringLiteral(" \u2717")
                                       : QString(),
                              Qt::AlignRight);
            if (right || missed)
                item->setForeground(right ? kGain : kLoss);
            // The first two columns are the track and the answer, so the player in second place is
            // in column 3, counted from 0.
            m_questions->setItem(row, 2 + column, item);
        }
    }
    m_questions->scrollToTop();

    // Items are appended below, so without this the entries of an earlier party would remain above
    // them.
    m_hallOfFame->clear();
    // The stored list may be longer than what is shown; a new entry beyond the limit is then not
    // seen here.
    const qsizetype shown = std::min(hallOfFame.size(), HallOfFameController::shownEntries);
    for (qsizetype row = 0; row < shown; ++row) {
        const HallOfFameController::Entry &entry = hallOfFame.at(row);
        auto *item = new QListWidgetItem(
            tr("%1. %2 \u2014 %3").arg(row + 1).arg(entry.name()).arg(entry.score()));
        // entered holds positions in the list counted from 0, while the text counts from 1: 0 and
        // 2 mark the lines numbered 1 and 3.
        const bool isNew = std::find(entered.begin(), entered.end(), int(row)) != entered.end();
        // The plain colour is the #333333 of kTableStyle, given again because each item is set one
        // way or the other.
        item->setForeground(isNew ? kGain : QColor(0x33, 0x33, 0x33));
        if (isNew) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
        m_hallOfFame->addItem(item);
    }
    // The line takes the place of an empty list, so it is never counted among the entries.
    if (shown == 0)
        m_hallOfFame->addItem(tr("No entries yet: a party with points enters its players."));
}
