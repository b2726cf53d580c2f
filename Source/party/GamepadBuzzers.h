#pragma once

#include "Source/party/InputArbiter.h"
#include "Source/party/PartySetup.h"

#include "input/Gamepads.h"
#include "platform/Timer.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

// The gamepads as the party's input source: a button of a player's own pad
// buzzes, and for a pad player whose turn it is the D-pad moves the
// highlight and A confirms. Polls the pads every kPollSeconds while it is
// wanted (the lobby, a party), and follows pads plugged in and out.
//
// The library stamps a pad's events when it is polled, so two presses in
// one poll carry one stamp: the arbiter cannot order them.
class GamepadBuzzers : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSource = 1;
    static constexpr double kPollSeconds = 0.004;

    explicit GamepadBuzzers(InputArbiter &arbiter, QObject *parent = nullptr);
    ~GamepadBuzzers() override;

    // The pads to poll; without one, the input module's, opened at the first
    // poll. Tests give their own.
    void setSource(std::unique_ptr<input::GamepadSource> source);
    void setPlayers(const std::vector<PartyPlayerSetup> &players);
    // Polls while wanted.
    void setPolling(bool polling);
    // Hands presses to the arbiter while listening.
    void setListening(bool listening) { m_listening = listening; }
    // Polls now, as the timer does.
    void poll();

    // Whether `buzzer`'s pad is plugged in (keys always are).
    bool isPluggedIn(const Buzzer &buzzer) const;
    // Why there are no pads, when the library could not be opened.
    const QString &error() const { return m_error; }

signals:
    // Any button of any pad, as the buzzer it would bind (the lobby).
    void buttonPressed(const Buzzer &buzzer);
    // A pad was plugged in or out.
    void padsChanged();

private:
    struct Pad
    {
        int id;
        std::string model;
        std::string name;
    };
    void timerFired(platform::Timer *timer);
    void handle(const input::PadEvent &event, double clockNow, std::uint32_t sourceNow);
    const Pad *padOf(const Buzzer &buzzer) const;
    int indexAmongItsModel(const Pad &pad) const;
    Buzzer buzzerOf(const Pad &pad, int button) const;

    InputArbiter &m_arbiter;
    std::unique_ptr<input::GamepadSource> m_source;
    bool m_sourceTried = false;
    QString m_error;
    std::vector<PartyPlayerSetup> m_players;
    std::vector<Pad> m_pads; // in the order they were plugged in
    platform::TimerRef m_timer;
    bool m_listening = false;
};
