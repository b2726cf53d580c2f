// The input module's gamepads through SDL's virtual joysticks: pads plugged
// in before and after the first poll, a button's press with its stamp, and
// a pad unplugged and plugged in again.
#include "Source/party/GamepadBuzzers.h"
#include "Source/party/InputArbiter.h"

#include "input/Gamepads.h"
#include "platform/VirtualClock.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = input::PadEvent::Kind;

// A game controller of the standard layout, as the library makes one up.
int attachPad(const char *name, Uint16 product)
{
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    desc.vendor_id = 0x1209; // a vendor id for tests
    desc.product_id = product;
    desc.button_mask = (1u << (SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1)) - 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = name;
    return SDL_JoystickAttachVirtualEx(&desc);
}

// The device index of the virtual pad called `name`, or -1.
int deviceNamed(const char *name)
{
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
        if (const char *each = SDL_JoystickNameForIndex(index); each && std::string(each) == name)
            return index;
    return -1;
}

std::vector<input::PadEvent> pollUntil(input::GamepadSource &pads, Kind kind)
{
    std::vector<input::PadEvent> seen;
    for (int attempt = 0; attempt < 50; ++attempt) {
        for (const input::PadEvent &event : pads.poll())
            seen.push_back(event);
        for (const input::PadEvent &event : seen)
            if (event.kind == kind)
                return seen;
    }
    return seen;
}

class GamepadModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        input::OpenedGamepads opened = input::openGamepads();
        ASSERT_NE(opened.source, nullptr) << opened.error;
        m_pads = std::move(opened.source);
    }
    void TearDown() override
    {
        for (SDL_Joystick *joystick : m_opened)
            SDL_JoystickClose(joystick);
        while (SDL_NumJoysticks() > 0 && SDL_JoystickIsVirtual(0))
            SDL_JoystickDetachVirtual(0);
        m_pads.reset();
    }
    // The test's own hold on a pad, through which it presses its buttons.
    SDL_Joystick *hold(const char *name)
    {
        SDL_Joystick *joystick = SDL_JoystickOpen(deviceNamed(name));
        if (joystick)
            m_opened.push_back(joystick);
        return joystick;
    }

    std::unique_ptr<input::GamepadSource> m_pads;
    std::vector<SDL_Joystick *> m_opened;
};

TEST_F(GamepadModuleTest, PadsArePluggedInPressedAndUnplugged)
{
    ASSERT_GE(attachPad("Early Pad", 1), 0) << SDL_GetError();
    // The first poll tells of the pad plugged in before it.
    std::vector<input::PadEvent> events = pollUntil(*m_pads, Kind::Added);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "Early Pad");
    const int early = events[0].pad;
    const std::string model = events[0].model;
    EXPECT_FALSE(model.empty());

    // Hot-plugged: a second pad of another model.
    ASSERT_GE(attachPad("Late Pad", 2), 0) << SDL_GetError();
    events = pollUntil(*m_pads, Kind::Added);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "Late Pad");
    EXPECT_NE(events[0].pad, early);
    EXPECT_NE(events[0].model, model);
    const int late = events[0].pad;
    const std::string lateModel = events[0].model;

    // A press, stamped no later than now on the source's time line.
    SDL_Joystick *joystick = hold("Late Pad");
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1), 0);
    events = pollUntil(*m_pads, Kind::ButtonDown);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].pad, late);
    EXPECT_EQ(events[0].button, input::PadEvent::kDPadDown);
    EXPECT_LE(events[0].stamp, m_pads->now());
    // Let go and press A: only the press is told.
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    events = pollUntil(*m_pads, Kind::ButtonDown);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].button, input::PadEvent::kButtonA);

    // Unplugged and plugged in again: another pad of the same model.
    SDL_JoystickClose(joystick);
    m_opened.clear();
    ASSERT_EQ(SDL_JoystickDetachVirtual(deviceNamed("Late Pad")), 0);
    events = pollUntil(*m_pads, Kind::Removed);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].pad, late);
    ASSERT_GE(attachPad("Late Pad", 2), 0);
    events = pollUntil(*m_pads, Kind::Added);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].pad, late);
    EXPECT_EQ(events[0].model, lateModel) << "known again by its model";
}

// From the library to the arbiter: a pad bound to a player buzzes for them,
// its D-pad and A answer for them, and its buzzer is known lost and back.
TEST_F(GamepadModuleTest, APadsButtonBuzzesForItsPlayer)
{
    platform::VirtualClock clock(100.0);
    platform::ScopedClock scoped(clock);
    ASSERT_GE(attachPad("Party Pad", 3), 0) << SDL_GetError();
    InputArbiter arbiter;
    std::vector<std::size_t> won;
    std::vector<int> answers;
    arbiter.buzzWon = [&](std::size_t player) { won.push_back(player); };
    arbiter.answered = [&](std::size_t, AnswerInput input) { answers.push_back(input.kind); };
    GamepadBuzzers buzzers(arbiter);
    buzzers.setSource(std::move(m_pads));
    std::vector<Buzzer> offered;
    QObject::connect(&buzzers, &GamepadBuzzers::buttonPressed,
                     [&](const Buzzer &buzzer) { offered.push_back(buzzer); });
    buzzers.poll();

    // The lobby binds what is pressed.
    SDL_Joystick *joystick = hold("Party Pad");
    ASSERT_NE(joystick, nullptr);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_Y, 1);
    for (int attempt = 0; attempt < 50 && offered.empty(); ++attempt)
        buzzers.poll();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].kind, Buzzer::Kind::PadButton);
    EXPECT_EQ(offered[0].button, SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(offered[0].padName, QStringLiteral("Party Pad"));
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_Y, 0);
    buzzers.poll();

    PartyPlayerSetup player = PartySetup::defaultPlayer(1);
    player.buzzer = offered[0];
    buzzers.setPlayers({PartySetup::defaultPlayer(0), player});
    buzzers.setListening(true);
    EXPECT_TRUE(buzzers.isPluggedIn(player.buzzer));
    arbiter.beginQuestion(2);
    arbiter.open();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_Y, 1);
    for (int attempt = 0; attempt < 50 && !arbiter.isSettling(); ++attempt)
        buzzers.poll();
    clock.advance(InputArbiter::kSettleSeconds);
    EXPECT_EQ(won, std::vector<std::size_t>{1});
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    for (int attempt = 0; attempt < 50 && answers.size() < 1; ++attempt)
        buzzers.poll();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    for (int attempt = 0; attempt < 50 && answers.size() < 2; ++attempt)
        buzzers.poll();
    EXPECT_EQ(answers, (std::vector<int>{AnswerInput::Up, AnswerInput::Choose}));

    // Unplugged, then plugged in again.
    SDL_JoystickClose(joystick);
    m_opened.clear();
    int changes = 0;
    QObject::connect(&buzzers, &GamepadBuzzers::padsChanged, [&] { ++changes; });
    SDL_JoystickDetachVirtual(deviceNamed("Party Pad"));
    for (int attempt = 0; attempt < 50 && changes < 1; ++attempt)
        buzzers.poll();
    EXPECT_FALSE(buzzers.isPluggedIn(player.buzzer));
    ASSERT_GE(attachPad("Party Pad", 3), 0);
    for (int attempt = 0; attempt < 50 && changes < 2; ++attempt)
        buzzers.poll();
    EXPECT_TRUE(buzzers.isPluggedIn(player.buzzer));
}

} // namespace
