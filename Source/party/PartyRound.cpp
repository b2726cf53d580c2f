/*
 * Runs the buzz-and-answer rules as a set of callbacks. The arbiter reports a won buzz and then
 * that player's inputs; the round fixes the stake at the buzz, moves the highlight, and ends an
 * answer either in judgeQuestion() or in a miss. A miss hands the question back through the host
 * unless nobody is left. Stake and highlight belong to the player answering now, so each buzz sets
 * both anew.
 */
#include "Source/party/PartyRound.h"

#include <algorithm>

PartyRound::PartyRound(QuizCourse &course, InputArbiter &arbiter, Host &host)
    : m_course(course), m_arbiter(arbiter), m_host(host)
{
    m_arbiter.buzzWon = [this](std::size_t player) { buzzWon(player); };
    m_arbiter.answered = [this](std::size_t player, AnswerInput input) { answered(player, input); };
}

std::int32_t PartyRound::penaltyFor(std::int32_t pointsLeft)
{
    // Halves first and then adds the remainder, so 7 costs 4, without the overflow that adding 1
    // before halving could cause; a negative count costs 0.
    return std::max(pointsLeft, 0) / 2 + std::max(pointsLeft, 0) % 2;
}

void PartyRound::questionSetUp()
{
    m_arbiter.beginQuestion(playerCount());
    m_stake = 0;
}

void PartyRound::answersOpened()
{
    m_arbiter.open();
}

void PartyRound::questionJudged()
{
    m_arbiter.close();
}

void PartyRound::setPaused(bool paused)
{
    m_arbiter.setPaused(paused);
}

void PartyRound::buzzWon(std::size_t player)
{
    m_stake = m_host.pointsLeft();
    m_highlight = 0;
    m_host.holdForAnswer(player, kAnswerSeconds);
    m_host.highlight(player, m_highlight);
}

void PartyRound::answered(std::size_t player, AnswerInput input)
{
    const std::int32_t rows = m_host.rowCount();
    if (rows <= 0)
        return;
    switch (input.kind) {
    case AnswerInput::Row:
        if (input.row >= 0 && input.row < rows)
            choose(player, input.row);
        break;
    // Adding rows - 1 steps up without going negative: with 4 rows, Up from 0 gives 3 % 4 = 3.
    case AnswerInput::Up:
    case AnswerInput::Down:
        // Round the ends, as the solo player's arrows do.
        m_highlight = (m_highlight + (input.kind == AnswerInput::Up ? rows - 1 : 1)) % rows;
        m_host.highlight(player, m_highlight);
        break;
    case AnswerInput::Choose:
        choose(player, m_highlight);
        break;
    }
}

void PartyRound::choose(std::size_t player, std::int32_t row)
{
    m_highlight = row;
    m_host.highlight(player, row);
    if (row == m_course.correctRow())
        m_host.judgeQuestion(0, row);
    else
        miss(player, row);
}

void PartyRound::answerTimeUp()
{
    // A time-out that arrives when nobody is answering is ignored, so no player is charged for it.
    if (const std::optional<std::size_t> player = answeringPlayer())
        miss(*player, -1);
}

void PartyRound::miss(std::size_t player, std::int32_t row)
{
    const std::int32_t penalty = penaltyFor(m_stake);
    m_course.miss(player, row, penalty);
    m_arbiter.release();
    m_host.missed(player, row, penalty);
    if (m_arbiter.anyoneLeft())
        m_host.resumeQuestion();
    else
        m_host.judgeQuestion(2, -1);
}
