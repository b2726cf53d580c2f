/*
 * Picks one winner from buzzes that arrive close together, then lets that player alone answer.
 * buzz() collects candidates in m_pending, and the first of them starts a delayed settle(), which
 * compares their times and sets m_answering. A question needs beginQuestion() to size m_buzzed and
 * open() before buzzes count; release() lets the remaining players buzz again.
 */
#include "Source/party/InputArbiter.h"

#include "platform/DelayedMessage.h"

#include <algorithm>

bool inputBefore(const InputTime &a, const InputTime &b)
{
    if (a.source == b.source)
        return a.stamp < b.stamp;
    return a.seconds < b.seconds;
}

bool inputsTied(const InputTime &a, const InputTime &b)
{
    // Stamps 500 and 500 of one source tie, 500 and 501 do not; inputs of two sources tie when
    // their seconds are equal.
    return !inputBefore(a, b) && !inputBefore(b, a);
}

InputArbiter::InputArbiter() = default;

InputArbiter::~InputArbiter()
{
    forgetPending();
}

void InputArbiter::beginQuestion(std::size_t players)
{
    forgetPending();
    m_buzzed.assign(players, false);
    m_answering.reset();
    m_open = false;
}

void InputArbiter::open()
{
    m_open = true;
}

void InputArbiter::close()
{
    forgetPending();
    m_open = false;
    m_answering.reset();
}

void InputArbiter::setPaused(bool paused)
{
    m_paused = paused;
    if (paused)
        forgetPending();
}

bool InputArbiter::acceptsBuzzFrom(std::size_t player) const
{
    return m_open && !m_paused && !m_answering && player < m_buzzed.size() && !m_buzzed[player];
}

void InputArbiter::buzz(std::size_t player, InputTime time)
{
    if (!acceptsBuzzFrom(player))
        return;
    // A second press of one player's buzzer in the same settling adds
    // nothing: the earlier one stands.
    for (const Pending &pending : m_pending)
        if (pending.player == player)
            return;
    m_pending.push_back({player, time});
    // Later buzzes join the running delay without extending it: one 20 ms after the first is
    // compared after 10 ms more.
    if (m_pending.size() == 1)
        m_settling = platform::performAfterDelay(kSettleSeconds, [this] {
            // Cleared first, since this callback has fired and forgetPending() must not cancel it
            // any more.
            m_settling = 0;
            settle();
        });
}

void InputArbiter::settle()
{
    if (m_pending.empty())
        return;
    const auto first = std::min_element(
        m_pending.begin(), m_pending.end(),
        [](const Pending &a, const Pending &b) { return inputBefore(a.time, b.time); });
    // Copied, because clearing m_pending below leaves `first` dangling.
    const Pending winner = *first;
    const bool tied = std::any_of(m_pending.begin(), m_pending.end(), [&](const Pending &other) {
        return other.player != winner.player && inputsTied(other.time, winner.time);
    });
    // Cleared also on a tie, so a later, untied buzz is dropped with the tied ones.
    m_pending.clear();
    if (tied)
        return;
    m_buzzed[winner.player] = true;
    m_answering = winner.player;
    if (buzzWon)
        buzzWon(winner.player);
}

void InputArbiter::answer(std::size_t player, AnswerInput input)
{
    if (m_paused || !m_answering || *m_answering != player)
        return;
    if (answered)
        answered(player, input);
}

void InputArbiter::release()
{
    m_answering.reset();
}

bool InputArbiter::hasBuzzed(std::size_t player) const
{
    return player < m_buzzed.size() && m_buzzed[player];
}

bool InputArbiter::anyoneLeft() const
{
    return std::find(m_buzzed.begin(), m_buzzed.end(), false) != m_buzzed.end();
}

void InputArbiter::forgetPending()
{
    m_pending.clear();
    if (m_settling != 0) {
        platform::clock().cancel(m_settling);
        m_settling = 0;
    }
}
