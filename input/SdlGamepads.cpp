// The input module: gamepads through SDL's game-controller API.
#include "input/Gamepads.h"

#include <SDL.h>

#include <map>

namespace input {
namespace {

// Holds the opened controllers in a map keyed by SDL's instance id. add() and remove() change the
// map and the event list together, so a pad is told as removed only after it was told as added.
class SdlGamepads final : public GamepadSource
{
public:
    static SdlGamepads *open(std::string *error)
    {
        // No window of SDL's own: events come whether a window has the
        // focus or not, which is the game's own window.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // SDL counts these initialisations; the quit in the destructor gives back this one. On
        // failure no object exists, so nothing is given back.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            if (error)
                *error = SDL_GetError();
            return nullptr;
        }
        return new SdlGamepads;
    }

    ~SdlGamepads() override
    {
        // The controllers are closed while their subsystem still runs, so this loop has to come
        // before the quit.
        for (auto &[id, pad] : m_pads)
            SDL_GameControllerClose(pad.controller);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    std::vector<PadEvent> poll() override
    {
        std::vector<PadEvent> events;
        if (!m_started) {
            // Pads plugged in before the first poll: told as added, in the
            // library's order.
            m_started = true;
            // SDL may also have queued an added event for these same pads; add() skips ids it
            // already holds, so each is told once.
            for (int index = 0; index < SDL_NumJoysticks(); ++index)
                add(index, events);
        }
        SDL_PumpEvents();
        SDL_Event event;
        // Every event is taken, also the kinds the game does not want
        // (the sound's devices), so that the library's queue never fills.
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            switch (event.type) {
            case SDL_CONTROLLERDEVICEADDED:
                // Here `which` is a device index, while in the removed and button events it is an
                // instance id. The two must not be mixed.
                add(event.cdevice.which, events);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                remove(event.cdevice.which, event.cdevice.timestamp, events);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                // A button of a pad that is not in the map is dropped, as there is no model or
                // name to report.
                if (const auto pad = m_pads.find(event.cbutton.which); pad != m_pads.end())
                    events.push_back({PadEvent::Kind::ButtonDown, pad->first, pad->second.model,
                                      pad->second.name, event.cbutton.button,
                                      event.cbutton.timestamp});
                break;
            default:
                break;
            }
        }
        return events;
    }

    // SDL stamps its events from this same millisecond clock.
    std::uint32_t now() const override { return SDL_GetTicks(); }

private:
    struct Pad
    {
        SDL_GameController *controller = nullptr;
        std::string model;
        std::string name;
    };

    SdlGamepads() = default;

    void add(int index, std::vector<PadEvent> &events)
    {
        if (!SDL_IsGameController(index))
            return;
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        // A negative id means the index no longer names a device.
        if (id < 0 || m_pads.count(id))
            return;
        SDL_GameController *controller = SDL_GameControllerOpen(index);
        if (!controller)
            return;
        char guid[64] = {};
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
        const char *name = SDL_GameControllerName(controller);
        // SDL may have no name for the controller, and a std::string cannot be made from null.
        Pad pad{controller, guid, name ? name : ""};
        // The event copies the strings first, because the next line moves them into the map.
        events.push_back({PadEvent::Kind::Added, id, pad.model, pad.name, -1, SDL_GetTicks()});
        m_pads.emplace(id, std::move(pad));
    }

    void remove(SDL_JoystickID id, std::uint32_t stamp, std::vector<PadEvent> &events)
    {
        const auto pad = m_pads.find(id);
        if (pad == m_pads.end())
            return;
        // The event is built before the erase, which destroys the strings it copies.
        events.push_back(
            {PadEvent::Kind::Removed, id, pad->second.model, pad->second.name, -1, stamp});
        SDL_GameControllerClose(pad->second.controller);
        m_pads.erase(pad);
    }

    bool m_started = false;
    std::map<SDL_JoystickID, Pad> m_pads;
};

} // namespace
} // namespace input

extern "C" __attribute__((visibility("default"))) input::GamepadSource *
tonrixCreateGamepadSource(std::string *error)
{
    return input::SdlGamepads::open(error);
}
