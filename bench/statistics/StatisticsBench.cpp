// The statistics' costs, on temporary databases (offscreen platform):
//   tonrix-statistics-bench [--benchmark_filter=...]
// - writeQuiz/N: one quiz of N questions written in its own transaction
//   (WAL, synchronous NORMAL), into a database that already holds 10,000.
// - recordCall: what the game's thread pays at a quiz's end: the copy of
//   the course and its hand-over to the worker (the write is not waited for).
// - openPage/10000: the window's opening with 10,000 quizzes of 10
//   questions: every quiz read, the figures tallied and the page filled.
// - openStore/10000: the worker's open of that database, quick check and all.
// - readAndTally/10000: the same without the page (the worker's part).
// - fillPage/10000: the page filled and painted (the game thread's part).
#include "Source/statistics/StatisticsFigures.h"
#include "Source/statistics/StatisticsPage.h"
#include "Source/statistics/StatisticsRecorder.h"
#include "Source/statistics/StatisticsStore.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// A quiz of `questions` drawn from a library of 2,000 songs, on one of 20
// playlists; now and then a party game of two.
QuizRecord sampleQuiz(std::mt19937 &random, int questions, int day)
{
    QuizRecord quiz;
    quiz.playedAt = QDateTime(QDate(2020, 1, 1), QTime(20, 0), Qt::UTC).addSecs(qint64(day) * 3600);
    quiz.library = QStringLiteral("/home/player/Music/iTunes/iTunes Music Library.xml");
    const int playlist = int(random() % 20);
    quiz.playlistID = playlist + 1;
    quiz.playlistName = QStringLiteral("Playlist %1").arg(playlist + 1);
    quiz.questionCount = questions;
    const bool party = random() % 10 == 0;
    quiz.players.resize(party ? 2 : 1);
    if (party) {
        quiz.players[0].name = QStringLiteral("Ann");
        quiz.players[1].name = QStringLiteral("Bob");
    }
    for (int q = 0; q < questions; ++q) {
        const int song = int(random() % 2000);
        AskedQuestion asked;
        asked.title = QStringLiteral("Song title number %1").arg(song);
        asked.artist = QStringLiteral("Artist %1").arg(song % 300);
        asked.album = QStringLiteral("Album %1").arg(song % 500);
        asked.persistentID = QStringLiteral("%1").arg(0xA000000000000000ull + song, 16, 16);
        asked.location =
            QStringLiteral("file:///home/player/Music/iTunes/iTunes%20Media/%1.m4a").arg(song);
        asked.kind = int(random() % 5);
        for (int row = 0; row < 5; ++row)
            asked.answers.append(QStringLiteral("Answer %1 of song %2").arg(row).arg(song));
        asked.correctRow = int(random() % 5);
        asked.result = int(random() % 3);
        asked.chosenRow = asked.result == 2 ? -1 : int(random() % 5);
        asked.player = asked.result == 2 ? -1 : int(random() % quiz.players.size());
        asked.answerSeconds = double(random() % 10000) / 1000.0;
        asked.points = asked.result == 0 ? int(random() % 100) : 0;
        quiz.players[std::size_t(std::max(asked.player, 0))].score += asked.points;
        quiz.questions.push_back(std::move(asked));
    }
    return quiz;
}

// A database of `count` quizzes, made once per run and kept for every benchmark.
const QString &filledDatabase(int count)
{
    static QTemporaryDir folder;
    static std::map<int, QString> made;
    auto found = made.find(count);
    if (found != made.end())
        return found->second;
    const QString path = folder.filePath(QStringLiteral("Statistics-%1.sqlite").arg(count));
    StatisticsStore store(path);
    store.open();
    std::mt19937 random(20270102);
    std::vector<QuizRecord> batch;
    for (int i = 0; i < count; ++i) {
        batch.push_back(sampleQuiz(random, 10, i));
        if (batch.size() == 500 || i + 1 == count) {
            store.write(batch);
            batch.clear();
        }
    }
    return made.emplace(count, path).first->second;
}

void writeQuiz(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Statistics.sqlite"));
    QFile::copy(filledDatabase(10000), path);
    StatisticsStore store(path);
    if (!store.open()) {
        state.SkipWithError("cannot open");
        return;
    }
    std::mt19937 random(7);
    std::vector<QuizRecord> one(1);
    int day = 0;
    for (auto _ : state) {
        state.PauseTiming();
        one[0] = sampleQuiz(random, int(state.range(0)), ++day);
        state.ResumeTiming();
        if (!store.write(one))
            state.SkipWithError("write failed");
    }
}
BENCHMARK(writeQuiz)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

void recordCall(benchmark::State &state)
{
    QTemporaryDir folder;
    StatisticsRecorder recorder(folder.filePath(QStringLiteral("Statistics.sqlite")));
    std::mt19937 random(9);
    const QuizRecord quiz = sampleQuiz(random, 20, 1);
    int n = 0;
    for (auto _ : state) {
        QuizRecord copy = quiz; // as GameStatistics::record copies the course
        recorder.record(std::move(copy));
        if (++n % 64 == 0) {
            state.PauseTiming();
            recorder.waitForWrites(); // the worker keeps up between rounds
            state.ResumeTiming();
        }
    }
    recorder.waitForWrites();
}
BENCHMARK(recordCall)->Iterations(20000)->Unit(benchmark::kMicrosecond);

StatisticsFigures readFigures(const StatisticsStore &store)
{
    StatisticsTally tally;
    store.forEachQuiz([&tally](const QuizRecord &quiz) { tally.add(quiz); });
    return tally.figures();
}

void readAndTally(benchmark::State &state)
{
    StatisticsStore store(filledDatabase(int(state.range(0))));
    store.open();
    for (auto _ : state)
        benchmark::DoNotOptimize(readFigures(store));
}
BENCHMARK(readAndTally)->Arg(10000)->Unit(benchmark::kMillisecond);

// The worker's first step after the game starts: the open with its quick
// check of every page.
void openStore(benchmark::State &state)
{
    const QString &path = filledDatabase(int(state.range(0)));
    for (auto _ : state) {
        StatisticsStore store(path);
        if (!store.open())
            state.SkipWithError("cannot open");
    }
}
BENCHMARK(openStore)->Arg(10000)->Unit(benchmark::kMillisecond);

void readQuizzes(benchmark::State &state)
{
    StatisticsStore store(filledDatabase(int(state.range(0))));
    store.open();
    for (auto _ : state) {
        std::size_t questions = 0;
        store.forEachQuiz(
            [&questions](const QuizRecord &quiz) { questions += quiz.questions.size(); });
        benchmark::DoNotOptimize(questions);
    }
}
BENCHMARK(readQuizzes)->Arg(10000)->Unit(benchmark::kMillisecond);

void openPage(benchmark::State &state)
{
    StatisticsStore store(filledDatabase(int(state.range(0))));
    store.open();
    for (auto _ : state) {
        StatisticsPage page;
        page.resize(760, 720);
        page.showFigures(readFigures(store));
        page.grab(); // laid out and painted once, as the window first shows
    }
}
BENCHMARK(openPage)->Arg(10000)->Unit(benchmark::kMillisecond);

// The part of the opening on the game's thread: the page filled with
// figures the worker has tallied, laid out and painted.
void fillPage(benchmark::State &state)
{
    StatisticsStore store(filledDatabase(int(state.range(0))));
    store.open();
    const StatisticsFigures figures = readFigures(store);
    for (auto _ : state) {
        StatisticsPage page;
        page.resize(760, 720);
        page.showFigures(figures);
        page.grab();
    }
}
BENCHMARK(fillPage)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
