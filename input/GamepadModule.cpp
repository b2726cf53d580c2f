/*
 * Finds, loads and calls the shared library that makes gamepad sources. openGamepads asks
 * module(), whose first call works out the path, opens the library and looks up the factory; later
 * calls reuse that one result, failure included. A failed load is therefore not tried again in the
 * same process, while each call with a factory in hand asks it for another source.
 */
#include "input/Gamepads.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace input {
namespace {

// Beside the media module: <program folder>/../lib/tonrix/, unless
// TONRIX_INPUT_MODULE names the file.
std::string modulePath()
{
    if (const char *named = std::getenv("TONRIX_INPUT_MODULE"); named && *named)
        return named;
    char program[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    std::string folder = length > 0 ? std::string(program, std::size_t(length)) : std::string();
    // "/opt/bin/game" becomes "/opt/bin/". With no link text, rfind gives npos, npos + 1 wraps to
    // 0, and the path starts at "../lib".
    folder = folder.substr(0, folder.rfind('/') + 1);
    return folder + "../lib/tonrix/tonrix-input-sdl.so";
}

struct Module
{
    GamepadFactory factory = nullptr;
    std::string error;
};

const Module &module()
{
    static const Module loaded = [] {
        Module result;
        const std::string path = modulePath();
        // Never unloaded: the library's threads and state live to the end.
        void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            result.error = dlerror();
            return result;
        }
        result.factory = reinterpret_cast<GamepadFactory>(dlsym(handle, kGamepadFactoryName));
        if (!result.factory)
            result.error = path + ": no gamepad factory";
        return result;
    }();
    return loaded;
}

} // namespace

OpenedGamepads openGamepads()
{
    const Module &loaded = module();
    if (!loaded.factory)
        return {nullptr, "the input module could not be loaded: " + loaded.error};
    std::string error;
    std::unique_ptr<GamepadSource> source(loaded.factory(&error));
    return {std::move(source), error};
}

} // namespace input
