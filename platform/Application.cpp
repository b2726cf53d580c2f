#include "platform/Application.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

TerminateInterceptor *interceptor = nullptr;

std::vector<std::function<void()>> &terminateHooks()
{
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

} // namespace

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
