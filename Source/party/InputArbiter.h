#pragma once

#include "platform/Clock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// When an input happened, as its source tells it. Sources keep time lines of
// their own (the window system's key events, the gamepad library's ticks):
// `stamp` is the source's own timestamp, which orders its own inputs
// exactly, and `seconds` the same moment on the platform clock's time line,
// which orders the inputs of different sources as well as the source can
// tell. Sources are numbered by whoever wires them up.
struct InputTime
{
    double seconds = 0.0;
    int source = 0;
    std::int64_t stamp = 0;
};

// What an answering player can do with the controls of their buzzer's
// device: pick a row at once (keys 1–5), move the highlight (arrows, the
// D-pad) or confirm the highlighted row (Return, the pad's A button).
struct AnswerInput
{
    enum Kind
    {
        Row,
        Up,
        Down,
        Choose
    } kind = Choose;
    std::int32_t row = 0; // for Row
};

// Decides who may answer in a game of several players at one screen. Input
// sources (the keyboard, gamepads, anything later) tell it "player p pressed
// their buzzer at time t" and "player p gave answer input k"; it tells back
// who won a buzz and what the answering player chose, and nothing else:
// scores and the question cycle are not its business.
//
// - While open, the first buzz wins and locks the others out. Inputs that
//   arrive within kSettleSeconds of the first are compared by their times,
//   so that a source that reports late (a polled gamepad) is not beaten by
//   one that reports at once. Buzzes it cannot order (the same time, as
//   far as their sources tell) count for nobody: the question goes on and
//   each of them may buzz again.
// - Each player wins at most one buzz per question. Once the answering
//   player is released (a wrong answer, no answer in time) the others may
//   buzz again.
// - Only the answering player's answer inputs count.
// Main thread; the settling waits on the platform clock.
class InputArbiter
{
public:
    static constexpr double kSettleSeconds = 0.03;

    InputArbiter();
    ~InputArbiter();
    InputArbiter(const InputArbiter &) = delete;
    InputArbiter &operator=(const InputArbiter &) = delete;

    // Told on the main thread, from the settling's end or from answer().
    std::function<void(std::size_t player)> buzzWon;
    std::function<void(std::size_t player, AnswerInput input)> answered;

    // A new question for `players`: nobody has buzzed, nobody answers, and
    // buzzers wait for open().
    void beginQuestion(std::size_t players);
    // From the moment the answers open until the question is judged.
    void open();
    void close();
    bool isOpen() const { return m_open; }
    // A pause: inputs do nothing meanwhile, and buzzes not yet decided are
    // forgotten (they count for nobody). The answering player keeps the turn.
    void setPaused(bool paused);

    void buzz(std::size_t player, InputTime time);
    void answer(std::size_t player, AnswerInput input);
    // The answering player's turn is over without a right answer: they are
    // out of this question, and the others may buzz.
    void release();

    std::optional<std::size_t> answeringPlayer() const { return m_answering; }
    bool hasBuzzed(std::size_t player) const;
    // Whether anybody could still win a buzz on this question.
    bool anyoneLeft() const;
    // Whether buzzes wait for the settling to end.
    bool isSettling() const { return !m_pending.empty(); }

private:
    struct Pending
    {
        std::size_t player;
        InputTime time;
    };
    bool acceptsBuzzFrom(std::size_t player) const;
    void settle();
    void forgetPending();

    std::vector<bool> m_buzzed;
    std::vector<Pending> m_pending;
    std::optional<std::size_t> m_answering;
    bool m_open = false;
    bool m_paused = false;
    platform::CallbackId m_settling = 0;
};

// Whether `a` happened before `b`, and whether the two can be told apart at
// all: one source's stamps order its inputs exactly; inputs of different
// sources are ordered by the clock.
bool inputBefore(const InputTime &a, const InputTime &b);
bool inputsTied(const InputTime &a, const InputTime &b);
