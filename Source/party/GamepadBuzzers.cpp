/*
 * Turns gamepad events into buzzes and answers for the shared InputArbiter. A repeating timer
 * calls poll(), which hands each event of the source to handle(): plugging in or out updates
 * m_pads, and a button press becomes a Buzzer that is announced by signal and, while listening,
 * goes on to the arbiter. Players are bound by model and index rather than by a pad's id, so
 * padOf() and buzzerOf() translate between the two through the order of m_pads.
 */
#include "Source/party/GamepadBuzzers.h"

#include "platform/Clock.h"

#include <algorithm>

GamepadBuzzers::GamepadBuzzers(InputArbiter &arbiter, QObject *parent)
    : QObject(parent), m_arbiter(arbiter)
{
}

GamepadBuzzers::~GamepadBuzzers()
{
    m_timer->invalidate();
}

void GamepadBuzzers::setSource(std::unique_ptr<input::GamepadSource> source)
{
    // The pads known so far belong to the old source, so they go with it. Marking the source as
    // tried keeps poll() from opening the input module over the one given here, even when that is
    // null.
    m_source = std::move(source);
    m_sourceTried = true;
    m_pads.clear();
}

void GamepadBuzzers::setPlayers(const std::vector<PartyPlayerSetup> &players)
{
    m_players = players;
}

void GamepadBuzzers::setPolling(bool polling)
{
    if (!polling) {
        m_timer->invalidate();
        m_timer = nullptr;
        return;
    }
    if (m_timer)
        return;
    // The first poll runs at once because it may open the source, and whether a timer is worth
    // starting is known after that.
    poll();
    // Without pads to read (no input module) there is nothing to wait for.
    if (m_source)
        m_timer = platform::Timer::scheduledTimer(kPollSeconds, this, &GamepadBuzzers::timerFired,
                                                  {}, true);
}

void GamepadBuzzers::timerFired(platform::Timer *)
{
    poll();
}

void GamepadBuzzers::poll()
{
    if (!m_sourceTried) {
        m_sourceTried = true;
        input::OpenedGamepads opened = input::openGamepads();
        m_source = std::move(opened.source);
        m_error = QString::fromStdString(opened.error);
        // Whoever shows the pads learns that there are none, and why.
        if (!m_source)
            emit padsChanged();
    }
    if (!m_source)
        return;
    const std::vector<input::PadEvent> events = m_source->poll();
    // Both clocks are read once, after the events were fetched, so all presses of this poll are
    // converted against the same pair of times.
    const double clockNow = platform::clock().now();
    const std::uint32_t sourceNow = m_source->now();
    for (const input::PadEvent &event : events)
        handle(event, clockNow, sourceNow);
}

void GamepadBuzzers::handle(const input::PadEvent &event, double clockNow, std::uint32_t sourceNow)
{
    using Kind = input::PadEvent::Kind;
    if (event.kind == Kind::Added) {
        m_pads.push_back({event.pad, event.model, event.name});
        emit padsChanged();
        return;
    }
    const auto pad = std::find_if(m_pads.begin(), m_pads.end(),
                                  [&](const Pad &each) { return each.id == event.pad; });
    if (pad == m_pads.end())
        return;
    if (event.kind == Kind::Removed) {
        m_pads.erase(pad);
        emit padsChanged();
        return;
    }
    const Buzzer pressed = buzzerOf(*pad, event.button);
    emit buttonPressed(pressed);
    if (!m_listening)
        return;
    // The answering player's own pad answers; the others' buzz.
    if (const std::optional<std::size_t> answering = m_arbiter.answeringPlayer();
        answering && *answering < m_players.size() && padOf(m_players[*answering].buzzer) &&
        padOf(m_players[*answering].buzzer)->id == pad->id) {
        if (event.button == input::PadEvent::kDPadUp)
            return m_arbiter.answer(*answering, {AnswerInput::Up});
        if (event.button == input::PadEvent::kDPadDown)
            return m_arbiter.answer(*answering, {AnswerInput::Down});
        if (event.button == input::PadEvent::kButtonA)
            return m_arbiter.answer(*answering, {AnswerInput::Choose});
    }
    // Reached also by the answering player's other buttons; the arbiter refuses those while a turn
    // is on.
    for (std::size_t player = 0; player < m_players.size(); ++player) {
        if (m_players[player].buzzer == pressed) {
            // Wrapping differences of the millisecond counter count right.
            const double age = double(std::uint32_t(sourceNow - event.stamp)) / 1000.0;
            // With sourceNow 5 and a stamp of 4294967291 the difference wraps to 10, so the press
            // is dated 0.010 s before clockNow.
            m_arbiter.buzz(player, {clockNow - age, kSource, std::int64_t(event.stamp)});
            return;
        }
    }
}

const GamepadBuzzers::Pad *GamepadBuzzers::padOf(const Buzzer &buzzer) const
{
    if (buzzer.kind != Buzzer::Kind::PadButton)
        return nullptr;
    int index = 0;
    for (const Pad &pad : m_pads) {
        if (QString::fromStdString(pad.model) != buzzer.padId)
            continue;
        // With pads of models X, Y, X plugged in, index 1 of model X skips Y and finds the third
        // pad.
        if (index++ == buzzer.padIndex)
            return &pad;
    }
    return nullptr;
}

int GamepadBuzzers::indexAmongItsModel(const Pad &pad) const
{
    int index = 0;
    for (const Pad &each : m_pads) {
        if (each.id == pad.id)
            return index;
        if (each.model == pad.model)
            ++index;
    }
    return index;
}

Buzzer GamepadBuzzers::buzzerOf(const Pad &pad, int button) const
{
    Buzzer buzzer;
    buzzer.kind = Buzzer::Kind::PadButton;
    buzzer.padId = QString::fromStdString(pad.model);
    buzzer.padName = QString::fromStdString(pad.name);
    buzzer.padIndex = indexAmongItsModel(pad);
    buzzer.button = button;
    return buzzer;
}

bool GamepadBuzzers::isPluggedIn(const Buzzer &buzzer) const
{
    return buzzer.kind != Buzzer::Kind::PadButton || padOf(buzzer) != nullptr;
}
