#pragma once

#include "Source/party/InputArbiter.h"
#include "Source/party/PartySetup.h"

#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

class QKeyEvent;
class QWidget;

// The keyboard as the party's input source: the buzzer keys of the players
// who buzz on it, and for a keyboard player whose turn it is the answer
// keys (1–5, the arrows, Return). While it listens it takes every plain key
// press meant for `window`, so that no widget of the quiz page acts on a
// buzzer; shortcuts with Ctrl go on working, and so do other windows (an
// alert over the game).
//
// Keys are ordered by the window system's timestamps, which it puts on the
// platform clock's time line by the smallest delay seen so far; keys without
// a timestamp are ordered as they arrive.
class KeyboardBuzzers : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSource = 0;
    static constexpr int kUnstampedSource = 2; // keys the platform gave no timestamp

    KeyboardBuzzers(InputArbiter &arbiter, QWidget &window, QObject *parent = nullptr);

    void setPlayers(const std::vector<PartyPlayerSetup> &players);
    void setListening(bool listening);
    bool isListening() const { return m_listening; }

    // When a key event of `stamp` (milliseconds) happened, on the clock.
    InputTime timeOf(std::uint64_t stamp);
    // What `key` does for a player choosing an answer, if anything.
    static std::optional<AnswerInput> answerInputOf(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool keyPressed(const QKeyEvent &event);

    InputArbiter &m_arbiter;
    QPointer<QWidget> m_window;
    std::vector<PartyPlayerSetup> m_players;
    bool m_listening = false;
    std::optional<double> m_offset; // clock seconds minus stamp seconds, the least seen
    std::uint64_t m_unstamped = 0;  // key events without a timestamp, counted
};
