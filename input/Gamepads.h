#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace input {

// Something on a gamepad happened: it was plugged in or out, or one of its
// buttons went down. Buttons are numbered as in the usual game-controller
// layout (A, B, X, Y, Back, Guide, Start, the sticks, the shoulders, the
// D-pad up, down, left, right, ...), whatever the pad's own wiring.
struct PadEvent
{
    enum class Kind
    {
        Added,
        Removed,
        ButtonDown
    };
    static constexpr int kButtonA = 0;
    static constexpr int kDPadUp = 11;
    static constexpr int kDPadDown = 12;

    Kind kind = Kind::ButtonDown;
    int pad = -1;            // the pad while it stays plugged in
    std::string model;       // the same for every pad of its model, across runs
    std::string name;        // for the player
    int button = -1;         // ButtonDown
    std::uint32_t stamp = 0; // milliseconds on the source's time line
};

// The gamepads of the machine. Polled from the main thread; nothing happens
// between polls, so a poll's events all carry times of its interval.
class GamepadSource
{
public:
    virtual ~GamepadSource() = default;
    // What happened since the last poll, in order; the first poll adds
    // every pad already plugged in.
    virtual std::vector<PadEvent> poll() = 0;
    // Now on the time line of the events' stamps.
    virtual std::uint32_t now() const = 0;
};

// The game-controller library lives in a module of its own, loaded on the
// first call (see GamepadModule.cpp), so that the game's start-up never
// loads it and its sound and display dependencies.
struct OpenedGamepads
{
    std::unique_ptr<GamepadSource> source; // null when the module is missing
    std::string error;                     // why, then
};
OpenedGamepads openGamepads();

// The module's one entry: a new source, owned by the caller.
inline constexpr char kGamepadFactoryName[] = "tonrixCreateGamepadSource";
using GamepadFactory = GamepadSource *(*)(std::string *error);

} // namespace input
