#pragma once

#include "Source/quiz/QuestionKinds.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class Track;

// The outcome of a question: 0 correct, 1 incorrect, 2 unanswered.
using AnswerResult = std::int32_t;

// One player of a quiz (or a team sharing one buzzer) and how they fare.
struct QuizPlayer
{
    QString name;
    std::int32_t score = 0;
    std::int32_t answeredCorrectly = 0;
    std::int32_t answeredIncorrectly = 0;
    std::int32_t unansweredQuestions = 0;
};

// A wrong answer given before the question was judged, in a game where a
// wrong answer leaves the question open to the other players; or the time to
// answer run out (no row).
struct MissedAnswer
{
    std::int32_t player = 0;
    std::int32_t chosenRow = -1; // -1: no answer in time
    std::int32_t points = 0;     // what it cost, 0 or less
};

// One question as it was asked and judged. The track's facts are copied:
// the recap and the statistics outlive a library the player replaces.
struct AskedQuestion
{
    QString title, artist, album; // of the track asked about
    // The track's "Persistent ID" and "Location", either empty when the
    // library has none: what tells the same song apart across quizzes.
    QString persistentID, location;
    QuestionType kind = 0;
    QStringList answers; // top to bottom, as the bars showed them
    std::int32_t correctRow = 0;
    std::int32_t chosenRow = -1; // -1 when nobody answered
    std::int32_t player = -1;    // who answered, -1 when nobody did
    AnswerResult result = 2;
    double answerSeconds = 0.0; // from the answers' opening to the judgement, pauses left out
    std::int32_t points = 0;
    std::vector<MissedAnswer> misses; // before the judgement, in order; none in a solo quiz

    // What the question gave `player` (its points) or cost them (misses).
    std::int32_t pointsOf(std::size_t player) const;

    // The answer on `chosenRow`, empty when there is none.
    QString chosenAnswer() const;
    QString correctAnswer() const;
};

// How the solo quiz stands, as a read-only copy for tests and diagnostics.
struct QuizProgress
{
    std::int32_t totalQuestions = 0;
    std::int32_t answeredQuestions = 0;
    std::int32_t answeredCorrectly = 0;
    std::int32_t answeredIncorrectly = 0;
    std::int32_t unansweredQuestions = 0;
    std::int32_t score = 0;
    // The open question's track, null once it is judged or dropped, and the
    // row of its correct answer.
    const Track *currentTrack = nullptr;
    std::int32_t correctAnswerRow = 0;
    // Tracks asked about since the set was last emptied.
    std::size_t recentlyPlayedTracks = 0;
};

// The quiz being played: how many questions it has, its players with their
// scores and counters, the questions asked so far with each answer, its time
// and its points, and the open question. The question cycle (AppController)
// decides when a question opens and how it ends; the course only keeps the
// record, so a second player or a history store is added here and not in
// the cycle. Plain data, on the main thread.
class QuizCourse
{
public:
    // A new quiz of `totalQuestions` for one player; forgets the last one.
    void begin(std::int32_t totalQuestions, std::size_t playerCount = 1);
    // The same for players of these names; none stands for one player.
    void begin(std::int32_t totalQuestions, const QStringList &playerNames);

    std::int32_t totalQuestions() const { return m_totalQuestions; }
    std::int32_t answeredQuestions() const { return std::int32_t(m_questions.size()); }
    std::int32_t remainingQuestions() const { return m_totalQuestions - answeredQuestions(); }
    bool isOver() const { return answeredQuestions() >= m_totalQuestions; }

    const std::vector<QuizPlayer> &players() const { return m_players; }
    // The solo player: the one whose score the hall of fame is offered.
    const QuizPlayer &soloPlayer() const { return m_players.front(); }
    const std::vector<AskedQuestion> &questions() const { return m_questions; }
    // The solo player's standing and the open question.
    QuizProgress progress() const;

    // The open question: set up, then opened to answers when its sample
    // starts, then judged or dropped.
    void setUp(const Track &track, QuestionType kind, QStringList answers, std::int32_t correctRow);
    void openAnswers(double now);
    void pause(double now);
    void resume(double now);
    // Records the open question's outcome for `player` and closes it;
    // answers the record. Only an open question can be judged, and not for
    // a player who is out of it. When nobody answered (result 2) the
    // question counts as unanswered for every player who gave no answer.
    const AskedQuestion &judge(AnswerResult result, std::int32_t chosenRow, std::int32_t points,
                               double now, std::size_t player = 0);
    // A wrong answer of `player` (row -1: their time to answer ran out)
    // that leaves the open question open for the others: it costs
    // `penalty` points (0 or more), counts as wrong, and puts the player
    // out of this question.
    void miss(std::size_t player, std::int32_t chosenRow, std::int32_t penalty);
    // Whether `player` is out of the open question.
    bool isOut(std::size_t player) const;
    // The open question goes unjudged (the game ended early).
    void drop();

    // The track of the open question, null when none is open.
    const Track *currentTrack() const { return m_currentTrack; }
    std::int32_t correctRow() const { return m_open.correctRow; }

private:
    std::int32_t m_totalQuestions = 0;
    std::vector<QuizPlayer> m_players{1};
    std::vector<AskedQuestion> m_questions;
    const Track *m_currentTrack = nullptr; // borrowed from the quiz's playlist
    AskedQuestion m_open;
    std::vector<bool> m_out;          // by player, for the open question
    std::optional<double> m_openedAt; // on the clock, moved on by pauses
    std::optional<double> m_pausedAt;
};
