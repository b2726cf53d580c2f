#include "platform/Application.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

TerminateInterceptor *interceptor = nullptr;

std::vector<std::function<void()>> &terminateHooks()
{
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

// The signal handler may only write: it hands the signal's number to the
// event loop through a pipe.
int signalPipe[2] = {-1, -1};

void writeSignal(int signal)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void onTerminationSignal(std::function<void(int signal)> action)
{
    static std::function<void(int)> current;
    current = std::move(action);
    qputenv("SDL_NO_SIGNAL_HANDLERS", "1");
    if (signalPipe[0] >= 0)
        return;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("tonrix: no pipe for termination signals");
        return;
    }
    auto *notifier =
        new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char byte = 0;
        while (::read(signalPipe[0], &byte, 1) == 1)
            if (current)
                current(byte);
    });
    struct sigaction handler = {};
    handler.sa_handler = writeSignal;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT})
        ::sigaction(signal, &handler, nullptr);
}

void atTerminate(std::function<void()> hook)
{
    terminateHooks().push_back(std::move(hook));
}

void terminate(int status)
{
    if (interceptor) {
        ++interceptor->m_calls;
        throw Terminated(status);
    }
    std::vector<std::function<void()>> hooks = std::move(terminateHooks());
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
        (*it)();
    // QCoreApplication::exit() does nothing before exec() has started and
    // returns control to the caller inside it; the game relies on control
    // never coming back, so the process ends here.
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}

TerminateInterceptor::TerminateInterceptor() : m_previous(interceptor)
{
    interceptor = this;
}

TerminateInterceptor::~TerminateInterceptor()
{
    interceptor = m_previous;
}

} // namespace platform
