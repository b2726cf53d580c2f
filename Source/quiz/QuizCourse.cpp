/*
 * Keeps the record of a quiz: the players' scores and counters, the judged questions, and one open
 * question. After begin() has reset it all, setUp() fills m_open, openAnswers() starts its timing,
 * and pause() and resume() keep waiting time out of that. miss() can charge players while the
 * question stays open; judge() then copies m_open into m_questions, or drop() closes it
 * unrecorded. A set m_currentTrack marks a question as open. Times come from the caller, so they
 * must share one clock.
 */
#include "Source/quiz/QuizCourse.h"

#include "Source/music/Track.h"

#include <algorithm>
#include <cassert>

namespace {

QString answerOnRow(const QStringList &answers, std::int32_t row)
{
    return row >= 0 && row < answers.size() ? answers[row] : QString();
}

} // namespace

QString AskedQuestion::chosenAnswer() const
{
    return answerOnRow(answers, chosenRow);
}

QString AskedQuestion::correctAnswer() const
{
    return answerOnRow(answers, correctRow);
}

std::int32_t AskedQuestion::pointsOf(std::size_t who) const
{
    // Points and penalties are simply added, because a miss is stored as 0 or less: a penalty of 5
    // is kept as -5.
    std::int32_t sum = result == 0 && player == std::int32_t(who) ? points : 0;
    for (const MissedAnswer &missed : misses)
        if (missed.player == std::int32_t(who))
            sum += missed.points;
    return sum;
}

void QuizCourse::begin(std::int32_t totalQuestions, std::size_t playerCount)
{
    m_totalQuestions = totalQuestions;
    // Keeps at least one player, since soloPlayer() takes the front of this vector; a count of 0
    // gives one unnamed player.
    m_players.assign(std::max<std::size_t>(playerCount, 1), QuizPlayer{});
    m_questions.clear();
    drop();
    m_open = {};
    m_out.assign(m_players.size(), false);
}

void QuizCourse::begin(std::int32_t totalQuestions, const QStringList &playerNames)
{
    begin(totalQuestions, std::size_t(playerNames.size()));
    for (qsizetype i = 0; i < playerNames.size(); ++i)
        m_players[std::size_t(i)].name = playerNames[i];
}

QuizProgress QuizCourse::progress() const
{
    QuizProgress progress;
    const QuizPlayer &player = soloPlayer();
    progress.totalQuestions = m_totalQuestions;
    progress.answeredQuestions = answeredQuestions();
    progress.answeredCorrectly = player.answeredCorrectly;
    progress.answeredIncorrectly = player.answeredIncorrectly;
    progress.unansweredQuestions = player.unansweredQuestions;
    progress.score = player.score;
    progress.currentTrack = m_currentTrack;
    progress.correctAnswerRow = m_open.correctRow;
    return progress;
}

void QuizCourse::setUp(const Track &track, QuestionType kind, QStringList answers,
                       std::int32_t correctRow)
{
    m_currentTrack = &track;
    m_open = {};
    m_open.title = track.stringForKey("Name");
    m_open.artist = track.stringForKey("Artist");
    m_open.album = track.stringForKey("Album");
    m_open.persistentID = track.stringForKey("Persistent ID");
    m_open.location = track.stringForKey("Location");
    m_open.kind = kind;
    m_open.answers = std::move(answers);
    m_open.correctRow = correctRow;
    // Being out lasts for one question, so everyone may answer again.
    m_out.assign(m_players.size(), false);
    m_openedAt.reset();
    m_pausedAt.reset();
}

void QuizCourse::openAnswers(double now)
{
    m_openedAt = now;
    m_pausedAt.reset();
}

void QuizCourse::pause(double now)
{
    if (m_openedAt && !m_pausedAt)
        m_pausedAt = now;
}

void QuizCourse::resume(double now)
{
    // Moves the opening time on by the length of the pause. Opened at 10, paused at 14 and resumed
    // at 20, it becomes 16, so a judgement at 21 gives 5 seconds.
    if (m_openedAt && m_pausedAt)
        *m_openedAt += now - *m_pausedAt;
    m_pausedAt.reset();
}

const AskedQuestion &QuizCourse::judge(AnswerResult result, std::int32_t chosenRow,
                                       std::int32_t points, double now, std::size_t player)
{
    assert(m_currentTrack && player < m_players.size());
    assert(result == 2 || !isOut(player));
    // Copied rather than moved, because correctRow() and progress() still read m_open after the
    // judgement.
    AskedQuestion asked = m_open;
    asked.result = result;
    asked.chosenRow = result == 2 ? -1 : chosenRow;
    asked.player = result == 2 ? -1 : std::int32_t(player);
    asked.points = result == 0 ? points : 0;
    // Judged while paused (a time-out cannot be): the time stops at the pause.
    asked.answerSeconds = m_openedAt ? m_pausedAt.value_or(now) - *m_openedAt : 0.0;
    QuizPlayer &who = m_players[player];
    switch (result) {
    case 0:
        ++who.answeredCorrectly;
        who.score += asked.points;
        break;
    case 1:
        ++who.answeredIncorrectly;
        break;
    default:
        // Nobody answered right: unanswered for all who said nothing.
        for (std::size_t each = 0; each < m_players.size(); ++each)
            if (!isOut(each))
                ++m_players[each].unansweredQuestions;
        break;
    }
    m_questions.push_back(std::move(asked));
    m_currentTrack = nullptr;
    m_openedAt.reset();
    m_pausedAt.reset();
    // The reference points into m_questions, so it holds only until the next judge() or begin()
    // changes that vector.
    return m_questions.back();
}

void QuizCourse::miss(std::size_t player, std::int32_t chosenRow, std::int32_t penalty)
{
    assert(m_currentTrack && player < m_players.size() && !isOut(player) && penalty >= 0);
    // Stored in m_open so that judge() carries the misses into the record.
    m_open.misses.push_back({std::int32_t(player), chosenRow, -penalty});
    QuizPlayer &who = m_players[player];
    ++who.answeredIncorrectly;
    who.score -= penalty;
    m_out[player] = true;
}

bool QuizCourse::isOut(std::size_t player) const
{
    // The range check also covers the time before the first begin(), when m_out is still empty.
    return player < m_out.size() && m_out[player];
}

void QuizCourse::drop()
{
    m_currentTrack = nullptr;
    m_openedAt.reset();
    m_pausedAt.reset();
}
