#pragma once

#include <functional>
#include <stdexcept>

namespace platform {

// `terminate:`: ends the program, and control does not come back. Works at
// any moment: before the event loop runs (where QCoreApplication::exit
// would be ignored), inside it, and inside a nested modal run. Functions
// registered with atTerminate run first, in reverse order, then standard
// output and error are flushed and the process exits with `status`.
// Preferences need nothing: every write is already on disk.
[[noreturn]] void terminate(int status = 0);

// Runs `hook` when terminate() is called (last registered runs first).
void atTerminate(std::function<void()> hook);

// Runs `action` from the event loop when the process receives SIGTERM or
// SIGINT (the game passes terminate()). Needs the application object; a
// later call replaces the action. Libraries that would install handlers of
// their own are told not to: SDL, once sound starts, would otherwise take
// both signals for its own event queue, which the game never reads.
void onTerminationSignal(std::function<void(int signal)> action);

// Thrown by terminate() instead of ending the process while a
// TerminateInterceptor exists, so tests can check that a path ends the
// program and that nothing after it ran.
struct Terminated : std::runtime_error
{
    explicit Terminated(int status) : std::runtime_error("terminated"), status(status) {}
    int status;
};

class TerminateInterceptor
{
public:
    TerminateInterceptor();
    ~TerminateInterceptor();
    TerminateInterceptor(const TerminateInterceptor &) = delete;
    TerminateInterceptor &operator=(const TerminateInterceptor &) = delete;

    // How many times terminate() was called while this was installed.
    int calls() const { return m_calls; }

private:
    friend void terminate(int);
    TerminateInterceptor *m_previous;
    int m_calls = 0;
};

} // namespace platform
