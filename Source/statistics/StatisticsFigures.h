#pragma once

#include "Source/quiz/QuestionKinds.h"
#include "Source/statistics/QuizRecord.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

// How one kind of question went: asked, and answered right.
struct KindFigures
{
    QuestionType kind = 0;
    std::int32_t asked = 0;
    std::int32_t right = 0;
    double percentRight() const { return asked ? 100.0 * right / asked : 0.0; }
};

// A song asked at least kMinimumAsked times, and how often it was known.
struct SongFigures
{
    QString title, artist;
    std::int32_t asked = 0;
    std::int32_t right = 0;
    double shareRight() const { return asked ? double(right) / asked : 0.0; }
};

// One player of party games, by name.
struct PlayerFigures
{
    QString name;
    std::int32_t quizzes = 0; // played to the end or not
    std::int32_t best = 0;    // of the quizzes played to the end
    double average = 0.0;
    std::int32_t right = 0, wrong = 0; // answers given
};

struct ScorePoint
{
    QDateTime playedAt;
    std::int32_t score = 0;
};

// The figures of a set of quizzes: all of them, or one playlist's.
// Scores (best, average, the chart) count the quizzes played to the end,
// whose scores compare; the questions' figures count every question asked.
struct Figures
{
    QString playlistName; // empty for all quizzes
    QString library;
    std::int32_t quizzes = 0;
    std::int32_t endedEarly = 0;
    std::int32_t best = 0;
    double average = 0.0;
    std::vector<KindFigures> kinds;        // the kinds asked, in the order of their type
    double averageAnswerSeconds = 0.0;     // of the questions answered, right or wrong
    std::int32_t longestRun = 0;           // right answers in a row within one quiz
    std::vector<ScorePoint> scores;        // in the order played
    std::vector<SongFigures> alwaysMissed; // the least known first
    std::vector<SongFigures> knownBest;    // the best known first
    std::vector<PlayerFigures> players;    // of party games, by name
};

struct StatisticsFigures
{
    Figures all;
    std::vector<Figures> playlists; // by name
    bool isEmpty() const { return all.quizzes == 0; }
};

// Adds quizzes up one at a time, so that ten thousand of them never need to
// be held at once: only the scores, a count per song and per player.
class StatisticsTally
{
public:
    static constexpr std::int32_t kMinimumAsked = 3;
    static constexpr std::size_t kSongsListed = 10;

    void add(const QuizRecord &quiz);
    StatisticsFigures figures() const;

private:
    struct Group
    {
        Figures figures;
        std::int64_t scoreSum = 0;
        std::int32_t completed = 0;
        double answerSecondsSum = 0.0;
        std::int32_t answered = 0;
        std::map<QuestionType, KindFigures> kinds;
        QHash<QString, SongFigures> songs;
        std::map<QString, PlayerFigures> players;
        std::map<QString, std::int64_t> playerScoreSums;
        std::map<QString, std::int32_t> playerCompleted;

        void add(const QuizRecord &quiz);
        Figures result() const;
    };

    Group m_all;
    // Keyed by library and playlist id (ids repeat across libraries).
    std::map<QString, Group> m_playlists;
};
