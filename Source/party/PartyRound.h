#pragma once

#include "Source/party/InputArbiter.h"
#include "Source/quiz/QuizCourse.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// One question of a party game: the players buzz, the first one has
// kAnswerSeconds to pick a bar, a right answer wins the points left on the
// countdown, a wrong one (or none in time) costs half of them, rounded up,
// and puts the player out of the question while the countdown runs on for
// the others. When everybody is out, nobody was right: the question is
// judged as a time-out.
//
// The round keeps the party's rules; the arbiter decides who buzzed first;
// the course keeps the scores; the question cycle and the screen are the
// host, which the round tells what to do.
class PartyRound
{
public:
    static constexpr double kAnswerSeconds = 5.0;

    // What the round asks of the question cycle and the screen.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The points left on the countdown now, and the answers shown.
        virtual std::int32_t pointsLeft() const = 0;
        virtual std::int32_t rowCount() const = 0;
        // A buzz was won: the sample and its countdown wait while `player`
        // has `seconds` to answer; when they run out the host calls
        // answerTimeUp().
        virtual void holdForAnswer(std::size_t player, double seconds) = 0;
        // The answering player's highlight moved to `row`.
        virtual void highlight(std::size_t player, std::int32_t row) = 0;
        // `player` answered `row` wrongly (-1: not in time) and lost `penalty`.
        virtual void missed(std::size_t player, std::int32_t row, std::int32_t penalty) = 0;
        // After a miss the others may buzz: the sample and the countdown go on.
        virtual void resumeQuestion() = 0;
        // The question ends: right (0) on `row`, or nobody was right (2).
        virtual void judgeQuestion(AnswerResult result, std::int32_t row) = 0;
    };

    // All three must outlive the round.
    PartyRound(QuizCourse &course, InputArbiter &arbiter, Host &host);

    std::size_t playerCount() const { return m_course.players().size(); }

    // The question cycle's moments.
    void questionSetUp();
    void answersOpened();
    void questionJudged();
    void setPaused(bool paused);
    void answerTimeUp();

    // The player whose turn it is to answer, if any.
    std::optional<std::size_t> answeringPlayer() const { return m_arbiter.answeringPlayer(); }
    // The points that player answers for: those left when they buzzed.
    std::int32_t stake() const { return m_stake; }
    std::int32_t highlightedRow() const { return m_highlight; }

    // What a miss costs when `pointsLeft` were at stake: half, rounded up,
    // so that no wrong answer is free.
    static std::int32_t penaltyFor(std::int32_t pointsLeft);

private:
    void buzzWon(std::size_t player);
    void answered(std::size_t player, AnswerInput input);
    void choose(std::size_t player, std::int32_t row);
    void miss(std::size_t player, std::int32_t row);

    QuizCourse &m_course;
    InputArbiter &m_arbiter;
    Host &m_host;
    std::int32_t m_stake = 0;
    std::int32_t m_highlight = 0;
};
