// The figures of the statistics page against a table worked out by hand,
// as the tally adds them up and as the page shows them, and the CSV export
// read back by a parser of the format's own rules.
#include "Source/statistics/StatisticsFigures.h"
#include "Source/statistics/GameStatistics.h"
#include "Source/statistics/ScoreChart.h"
#include "Source/statistics/StatisticsCsv.h"
#include "Source/statistics/StatisticsPage.h"
#include "Source/statistics/StatisticsStore.h"

#include "StatisticsSamples.h"

#include "platform/Bundle.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace statisticssamples;

namespace {

// Four quizzes: three solo ones of "Road Trip" (the third ended early) and a
// party game of "Party Mix". R right, W wrong, U unanswered; kind, seconds.
//   1 Road Trip  Blue Hour R t 1.0 9 | Copper Sky W a 3.0 | Satellites R t 2.0 8    = 17
//   2 Road Trip  Blue Hour R t 1.0 10 | Copper Sky U a 10 | Satellites R al 2.0 8 | Open Road R
//   t 4.0 7 = 25 3 Road Trip  Copper Sky W a 5.0 | Blue Hour R t 1.0 8  (ended early)            =
//   8 4 Party Mix  Satellites R y 2.0 12 (Ann) | Copper Sky R a 3.0 6 (Bob) | Velvet Rope W c 4.0
//   (Bob)
// (t title 0, al album 1, a artist 2, y year 3, c composer 4)
std::vector<QuizRecord> handTable()
{
    const QString sleep = u"Sleepwalkers"_s, orla = u"Orla Finch"_s, pilar = u"Pilar Vance"_s;
    // A question gives title, artist, kind, result (0 right, 1 wrong, 2 unanswered), seconds,
    // points and, in the party, the index of the player who answered. A player gives name, points,
    // right, wrong and unanswered, which must agree with the questions: the first quiz has 9 + 0 +
    // 8 = 17 points, two right and one wrong.
    return {
        quiz(u"Road Trip"_s, 7, 1, {player(QString(), 17, 2, 1, 0)},
             {question(u"Blue Hour"_s, sleep, 0, 0, 1.0, 9),
              question(u"Copper Sky"_s, orla, 2, 1, 3.0, 0),
              question(u"Satellites"_s, pilar, 0, 0, 2.0, 8)}),
        quiz(u"Road Trip"_s, 7, 2, {player(QString(), 25, 3, 0, 1)},
             {question(u"Blue Hour"_s, sleep, 0, 0, 1.0, 10),
              question(u"Copper Sky"_s, orla, 2, 2, 10.0, 0),
              question(u"Satellites"_s, pilar, 1, 0, 2.0, 8),
              question(u"Open Road"_s, u"Hollis Grant"_s, 0, 0, 4.0, 7)}),
        quiz(u"Road Trip"_s, 7, 3, {player(QString(), 8, 1, 1, 0)},
             {question(u"Copper Sky"_s, orla, 2, 1, 5.0, 0),
              question(u"Blue Hour"_s, sleep, 0, 0, 1.0, 8)},
             true),
        quiz(u"Party Mix"_s, 9, 4, {player(u"Ann"_s, 12, 1, 0, 0), player(u"Bob"_s, 6, 1, 1, 0)},
             {question(u"Satellites"_s, pilar, 3, 0, 2.0, 12, 0),
              question(u"Copper Sky"_s, orla, 2, 0, 3.0, 6, 1),
              question(u"Velvet Rope"_s, u"The Marlowes"_s, 4, 1, 4.0, 0, 1)}),
    };
}

StatisticsFigures tally(const std::vector<QuizRecord> &quizzes)
{
    StatisticsTally tally;
    // Quizzes go in by the order played, which the list of scores follows: 17, 25, 12.
    for (const QuizRecord &quiz : quizzes)
        tally.add(quiz);
    return tally.figures();
}

struct KindRow
{
    QuestionType kind;
    int asked, right;
};
struct SongRow
{
    const char *title;
    int asked, right;
};
struct Expected
{
    // The rows of the table below fill these fields by position, so a field moved or added here
    // has to be moved or added there too.
    const char *scope;
    int quizzes, endedEarly, best;
    double average, answerSeconds;
    int longestRun;
    std::vector<KindRow> kinds;
    std::vector<int> scores;
    std::vector<SongRow> missed, known;
    std::vector<const char *> players;
};

// The tests pick these rows by index: everything first, then the playlists in the order the tally
// gives them. A quiz ended early stays out of the scores and the average, (17 + 25 + 12) / 3 = 18,
// but its questions still count, so titles come to 5 asked. Velvet Rope, missed the one time it
// was asked, is in neither song list. The party's run of two is Ann's answer followed by Bob's.
const Expected kHandFigures[] = {
    // Scores of the quizzes played to the end: 17, 25, 12 (the party's best).
    // Answer time over the 11 questions answered: 28 s. The run of three
    // (3.2, 4.1, 4.2) crosses two quizzes and does not count.
    {"all",
     4,
     1,
     25,
     18.0,
     28.0 / 11,
     2,
     {{0, 5, 5}, {1, 1, 1}, {2, 4, 1}, {3, 1, 1}, {4, 1, 0}},
     {17, 25, 12},
     {{"Copper Sky", 4, 1}},
     {{"Blue Hour", 3, 3}, {"Satellites", 3, 3}},
     {"Ann", "Bob"}},
    {"Party Mix",
     1,
     0,
     12,
     12.0,
     9.0 / 3,
     2,
     {{2, 1, 1}, {3, 1, 1}, {4, 1, 0}},
     {12},
     {},
     {},
     {"Ann", "Bob"}},
    // Satellites was asked only twice here.
    {"Road Trip",
     3,
     1,
     25,
     21.0,
     19.0 / 8,
     2,
     {{0, 5, 5}, {1, 1, 1}, {2, 3, 0}},
     {17, 25},
     {{"Copper Sky", 3, 0}},
     {{"Blue Hour", 3, 3}},
     {}},
};

void expectFigures(const Figures &figures, const Expected &expected)
{
    // Names the scope in each failure message, since the same checks run for several rows of the
    // table.
    SCOPED_TRACE(expected.scope);
    EXPECT_EQ(figures.quizzes, expected.quizzes);
    EXPECT_EQ(figures.endedEarly, expected.endedEarly);
    EXPECT_EQ(figures.best, expected.best);
    // The averages are quotients such as 28 / 11 with no exact binary form, so they are compared
    // within a few units of the last place.
    EXPECT_DOUBLE_EQ(figures.average, expected.average);
    EXPECT_DOUBLE_EQ(figures.averageAnswerSeconds, expected.answerSeconds);
    EXPECT_EQ(figures.longestRun, expected.longestRun);
    // The sizes are asserted before the loops index both sides in step. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(figures.kinds.size(), expected.kinds.size());
    for (std::size_t i = 0; i < figures.kinds.size(); ++i) {
        EXPECT_EQ(figures.kinds[i].kind, expected.kinds[i].kind);
        EXPECT_EQ(figures.kinds[i].asked, expected.kinds[i].asked) << "kind " << i;
        EXPECT_EQ(figures.kinds[i].right, expected.kinds[i].right) << "kind " << i;
    }
    std::vector<int> scores;
    for (const ScorePoint &point : figures.scores)
        scores.push_back(point.score);
    EXPECT_EQ(scores, expected.scores);
    // Both song lists go through the same checks, held by pointer so that nothing is copied. Rows
    // are compared by position, so Blue Hour must come before Satellites even though both are 3 of
    // 3.
    for (const auto &[songs, rows] : {std::pair{&figures.alwaysMissed, &expected.missed},
                                      std::pair{&figures.knownBest, &expected.known}}) {
        ASSERT_EQ(songs->size(), rows->size());
        for (std::size_t i = 0; i < songs->size(); ++i) {
            EXPECT_EQ((*songs)[i].title, QString::fromUtf8((*rows)[i].title));
            EXPECT_EQ((*songs)[i].asked, (*rows)[i].asked);
            EXPECT_EQ((*songs)[i].right, (*rows)[i].right);
        }
    }
    ASSERT_EQ(figures.players.size(), expected.players.size());
    for (std::size_t i = 0; i < figures.players.size(); ++i)
        EXPECT_EQ(figures.players[i].name, QString::fromUtf8(expected.players[i]));
}

TEST(StatisticsFiguresTest, TheTallyMatchesTheHandWorkedTable)
{
    const StatisticsFigures figures = tally(handTable());
    expectFigures(figures.all, kHandFigures[0]);
    ASSERT_EQ(figures.playlists.size(), 2u);
    // Party Mix comes first although Road Trip was played before it; the indexes used below depend
    // on this order.
    EXPECT_EQ(figures.playlists[0].playlistName, u"Party Mix"_s);
    expectFigures(figures.playlists[0], kHandFigures[1]);
    expectFigures(figures.playlists[1], kHandFigures[2]);
    // The party's players: Ann 12 points, 1 right; Bob 6 points, 1 right, 1 wrong.
    const PlayerFigures &ann = figures.all.players[0], &bob = figures.all.players[1];
    // The averages can be compared exactly here, as each player has one quiz and the values are
    // whole numbers.
    EXPECT_EQ(std::tuple(ann.quizzes, ann.best, ann.average, ann.right, ann.wrong),
              std::tuple(1, 12, 12.0, 1, 0));
    EXPECT_EQ(std::tuple(bob.quizzes, bob.best, bob.average, bob.right, bob.wrong),
              std::tuple(1, 6, 6.0, 1, 1));
}

TEST(StatisticsFiguresTest, TheSameFiguresComeThroughTheStore)
{
    QTemporaryDir folder;
    StatisticsStore store(folder.filePath(u"Statistics.sqlite"_s));
    ASSERT_TRUE(store.open());
    std::vector<QuizRecord> quizzes = handTable();
    ASSERT_TRUE(store.write(quizzes));
    StatisticsTally fromStore;
    // The tally is fed from the database instead of the vector. The expected scores 17, 25, 12
    // hold only if the quizzes are also read back in the order played.
    ASSERT_TRUE(store.forEachQuiz([&fromStore](const QuizRecord &q) { fromStore.add(q); }));
    const StatisticsFigures figures = fromStore.figures();
    expectFigures(figures.all, kHandFigures[0]);
    expectFigures(figures.playlists[1], kHandFigures[2]);
}

class StatisticsPageTest : public ::testing::Test
{
protected:
    // Numbers and dates on the page depend on the locale, as in "2.5 s" and "12/4/26". The default
    // is shared by the whole process, so TearDown puts the system's back. The page itself is a
    // member and already exists when this runs; the figures are filled in later.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
    template <typename Widget> Widget *child(const char *name)
    {
        // Widgets are found by object name, so renaming one in the page breaks these tests. EXPECT
        // is used because ASSERT cannot stand in a function that returns a value.
        auto *found = m_page.findChild<Widget *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char *label) { return child<QLabel>(label)->text(); }
    QStringList row(const char *table, int index)
    {
        QStringList cells;
        auto *widget = child<QTableWidget>(table);
        // Cells are read from left to right, so the order of the columns is part of what the tests
        // expect.
        for (int column = 0; column < widget->columnCount(); ++column)
            cells.append(widget->item(index, column)->text());
        return cells;
    }

    // GoogleTest builds a new fixture for each test, so no test sees the figures or the scope
    // another one left.
    StatisticsPage m_page;
};

TEST_F(StatisticsPageTest, ThePageShowsTheHandWorkedFigures)
{
    m_page.showFigures(tally(handTable()));
    EXPECT_EQ(text("statisticsQuizzes"), u"4 (1 ended early)"_s);
    EXPECT_EQ(text("statisticsBestScore"), u"25"_s);
    EXPECT_EQ(text("statisticsAverageScore"), u"18"_s);
    // 28 s over 11 answers is 2.545, shown with one decimal.
    EXPECT_EQ(text("statisticsAnswerTime"), u"2.5 s"_s);
    EXPECT_EQ(text("statisticsLongestRun"), u"2"_s);
    EXPECT_EQ(text("statisticsKind0"), u"100 % (5 of 5)"_s);
    EXPECT_EQ(text("statisticsKind2"), u"25 % (1 of 4)"_s);
    EXPECT_EQ(text("statisticsKind4"), u"0 % (0 of 1)"_s);
    EXPECT_EQ(row("alwaysMissedSongs", 0),
              QStringList({u"Copper Sky"_s, u"Orla Finch"_s, u"1 of 4"_s}));
    EXPECT_EQ(row("knownBestSongs", 1),
              QStringList({u"Satellites"_s, u"Pilar Vance"_s, u"3 of 3"_s}));
    EXPECT_EQ(row("statisticsPlayersTable", 1),
              QStringList({u"Bob"_s, u"1"_s, u"6"_s, u"6"_s, u"50 % (1 of 2)"_s}));
    // The page is never shown on screen, so isVisible() would be false for every child; isHidden()
    // tells whether the box itself was hidden.
    EXPECT_FALSE(child<QGroupBox>("statisticsPlayers")->isHidden());
    // The chart's figures in words, for everyone and for a screen reader.
    EXPECT_EQ(text("scoreChartSummary"), u"From 12 to 25 points; the last quiz: 12 points."_s);
    const QString spoken = child<ScoreChart>("scoreChart")->accessibleDescription();
    // The chart numbers only quizzes played to the end: the third one was ended early, so the
    // party of 4 December is quiz 3.
    EXPECT_TRUE(spoken.contains(u"Quiz 3, 12/4/26: 12 points"_s)) << spoken.toStdString();
    EXPECT_TRUE(spoken.contains(u"Quiz 1, 12/1/26: 17 points"_s)) << spoken.toStdString();

    // Scope 0 is all quizzes and the playlists follow in the tally's order, so playlists[1] is
    // scope 2.
    m_page.selectScope(2); // Road Trip
    EXPECT_EQ(text("statisticsQuizzes"), u"3 (1 ended early)"_s);
    EXPECT_EQ(text("statisticsAverageScore"), u"21"_s);
    // 19 s over 8 answers is 2.375, rounded up to 2.4.
    EXPECT_EQ(text("statisticsAnswerTime"), u"2.4 s"_s);
    EXPECT_EQ(row("alwaysMissedSongs", 0),
              QStringList({u"Copper Sky"_s, u"Orla Finch"_s, u"0 of 3"_s}));
    EXPECT_TRUE(child<QGroupBox>("statisticsPlayers")->isHidden()) << "no party game there";
    // One row means the table was filled anew for the scope, not added to the row that stood there
    // for all quizzes.
    EXPECT_EQ(child<QTableWidget>("alwaysMissedSongs")->rowCount(), 1);
}

TEST_F(StatisticsPageTest, NoQuizSaysWhatToDo)
{
    // Empty figures are a valid input, the state before the first quiz.
    m_page.showFigures({});
    EXPECT_EQ(text("statisticsMessage"), u"Play a quiz to see your statistics here."_s);
}

// A long history is drawn by each run's lowest and highest score, so every
// extreme stays on the line.
TEST(ScoreChartTest, ALongHistoryKeepsItsExtremes)
{
    // One history below the limit of 1000 points, which must be drawn in full, and one far above
    // it, which must be thinned out.
    for (const std::size_t count : {std::size_t(12), std::size_t(10000)}) {
        SCOPED_TRACE(count);
        std::vector<ScorePoint> scores(count);
        // The ordinary scores run from 100 to 196, so the 5 and the 999 set below are the only
        // extremes.
        for (std::size_t i = 0; i < count; ++i)
            scores[i].score = int(i % 97) + 100;
        // For 12 quizzes these are indexes 5 and 9, for 10000 they are 3334 and 6667: inside the
        // history and never the last quiz, whose score the summary names.
        const std::size_t lowAt = count / 3 + 1, highAt = 2 * count / 3 + 1;
        scores[lowAt].score = 5;
        scores[highAt].score = 999;
        ScoreChart chart;
        chart.setScores(scores);
        // value(0) gives null when the chart has no series, which the assertion below then
        // reports.
        auto *line = qobject_cast<QLineSeries *>(chart.chart()->series().value(0));
        ASSERT_NE(line, nullptr);
        const QList<QPointF> points = line->points();
        EXPECT_LE(points.size(), 1000);
        if (count <= 1000) {
            EXPECT_EQ(points.size(), qsizetype(count));
        }
        // Quizzes are numbered from 1 on the axis, so index 5 is drawn at x = 6.
        EXPECT_TRUE(points.contains(QPointF(double(lowAt + 1), 5)));
        EXPECT_TRUE(points.contains(QPointF(double(highAt + 1), 999)));
        // Strictly rising x means that the lowest and highest score of a run are drawn in the
        // order they were played, and no quiz twice.
        for (qsizetype i = 1; i < points.size(); ++i)
            EXPECT_LT(points[i - 1].x(), points[i].x()) << "in the order played";
        // The summary speaks of the whole history, not of the thinned points; the last score is
        // 111 for 12 quizzes and 108 for 10000.
        EXPECT_EQ(chart.summary(),
                  u"From 5 to 999 points; the last quiz: %1 points."_s.arg(scores.back().score));
    }
}

TEST(StatisticsTranslation, ThePageAndTheAlertsSpeakGerman)
{
    // Held by pointer so that the bundle, and its translator with it, can be dropped before the
    // test ends.
    auto german =
        std::make_unique<platform::Bundle>(QStringLiteral(TONRIX_BINARY_DIR "/share/tonrix"));
    ASSERT_TRUE(german->installTranslator(QLocale(QLocale::German, QLocale::Germany)));
    {
        // The page is built after the translator is installed and is gone before the bundle is
        // reset.
        StatisticsPage page;
        page.showFigures({});
        EXPECT_EQ(page.findChild<QLabel *>(u"statisticsMessage"_s)->text(),
                  u"Spielen Sie ein Quiz, um hier Ihre Statistik zu sehen."_s);
        page.showFigures(tally(handTable()));
        EXPECT_EQ(page.findChild<QLabel *>(u"statisticsQuizzes"_s)->text(),
                  u"4 (1 vorzeitig beendet)"_s);
    }
    EXPECT_TRUE(GameStatistics::failureMessage(u"/x"_s, u"disk full"_s)
                    .startsWith(u"Tonrix konnte die Statistik Ihres Quiz nicht in /x speichern"_s));
    // From here on the same message has to come out in English again, which also leaves later
    // tests without a translator.
    german.reset();
    EXPECT_TRUE(GameStatistics::failureMessage(u"/x"_s, u"disk full"_s)
                    .startsWith(u"Tonrix could not save"_s));
}

// RFC 4180 read back: quoted fields, doubled quotes, line breaks inside.
std::vector<QStringList> parseCsv(const QString &text)
{
    // Starts with one empty row, so rows.back() is valid from the first character on.
    std::vector<QStringList> rows(1);
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // The doubled quote has to be tried before the single one, which would end the field.
            // Inside quotes, two quotes yield one and the second is skipped; commas and line
            // breaks are plain text there.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            rows.back().append(field);
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            // Only CR and LF together end a row outside quotes; either one alone falls through to
            // the last branch and is kept as text.
            rows.back().append(field);
            field.clear();
            rows.emplace_back();
            ++i;
        } else {
            field += c;
        }
    }
    // The line break after the last record has already opened another row, which is dropped here
    // if nothing followed.
    if (rows.back().isEmpty() && field.isEmpty())
        rows.pop_back();
    return rows;
}

TEST(StatisticsCsvTest, FieldsAreQuotedOnlyWhereTheyMustBe)
{
    // A comma, a quote, a line feed or a carriage return calls for quotes. An empty field stays
    // empty, and =1+1 holds none of the four, so it goes out unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"=1+1", "=1+1"},
    };
    for (const auto &[field, quoted] : cases)
        EXPECT_EQ(StatisticsCsv::field(QString::fromUtf8(field)), QString::fromUtf8(quoted))
            << field;
}

TEST(StatisticsCsvTest, TheExportReadsBackRowForRow)
{
    QTemporaryDir folder;
    StatisticsStore store(folder.filePath(u"Statistics.sqlite"_s));
    ASSERT_TRUE(store.open());
    std::vector<QuizRecord> quizzes = handTable();
    // Comma, quotes and a line break in one name, which has to survive the store, the export and
    // the parser.
    quizzes[0].playlistName = u"Road, \"Trip\"\nTwo"_s;
    ASSERT_TRUE(store.write(quizzes));
    const QString path = folder.filePath(u"export.csv"_s);
    ASSERT_TRUE(StatisticsCsv::exportStore(store, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<QStringList> rows = parseCsv(QString::fromUtf8(file.readAll()));
    // The quizzes take rows 1 to 3, 4 to 7, 8 and 9, and 10 to 12; the checks below rely on these
    // places.
    ASSERT_EQ(rows.size(), 1u + 3 + 4 + 2 + 3); // the header, then one row per question
    const QStringList header = rows[0];
    // A comma or line break left unquoted would split a record and show up here as a different
    // number of fields.
    for (const QStringList &row : rows)
        EXPECT_EQ(row.size(), header.size());
    // Columns are looked up by their header, so their order is free. For a name that is not there,
    // indexOf() gives -1 and value() an empty string, not a read out of range.
    const auto at = [&header](const QStringList &row, const char *column) {
        return row.value(header.indexOf(QString::fromLatin1(column)));
    };
    EXPECT_EQ(at(rows[1], "playlist"), u"Road, \"Trip\"\nTwo"_s);
    EXPECT_EQ(at(rows[1], "title"), u"Blue Hour"_s);
    // The answers are not in the hand table; the sample question() supplies them, with characters
    // that need quoting.
    EXPECT_EQ(at(rows[1], "answer_2"), u"Other, \"quoted\""_s);
    EXPECT_EQ(at(rows[1], "answer_3"), u"Line\nbreak"_s);
    EXPECT_EQ(at(rows[2], "result"), u"wrong"_s);
    EXPECT_EQ(at(rows[2], "answer_given"), u"Line\nbreak"_s);
    // Row 5 is the second question of the second quiz, the one left unanswered, so no answer is
    // given either.
    EXPECT_EQ(at(rows[5], "result"), u"unanswered"_s);
    EXPECT_EQ(at(rows[5], "answer_given"), QString());
    EXPECT_EQ(at(rows[8], "ended_early"), u"yes"_s);
    EXPECT_EQ(at(rows[11], "mode"), u"party"_s);
    // A party row lists all players with their final points, while the player column names the one
    // who was asked: Bob for Velvet Rope in row 12.
    EXPECT_EQ(at(rows[11], "players"), u"Ann: 12; Bob: 6"_s);
    EXPECT_EQ(at(rows[12], "player"), u"Bob"_s);
    EXPECT_EQ(at(rows[11], "kind"), u"artist"_s);
    EXPECT_EQ(at(rows[12], "kind"), u"composer"_s);
    // 1.0 seconds, written with three decimals.
    EXPECT_EQ(at(rows[1], "answer_seconds"), u"1.000"_s);
    // Day 1 of the samples is 1 December 2026, written in UTC down to the millisecond.
    EXPECT_EQ(at(rows[1], "played_at"), u"2026-12-01T20:15:30.250Z"_s);
}

} // namespace
