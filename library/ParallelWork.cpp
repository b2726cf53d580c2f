/*
 * Hands out indexes from one shared atomic counter to a few threads, so that uneven pieces of work
 * balance themselves.
 */
#include "library/ParallelWork.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace library {

void forEachInParallel(std::size_t count, std::size_t threads,
                       const std::function<void(std::size_t)> &work)
{
    std::atomic<std::size_t> next{0};
    const auto loop = [&] {
        for (std::size_t i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::thread> helpers;
    // Starts at 1 because the calling thread runs the loop too: 4 threads for 3 items make 2
    // helpers.
    for (std::size_t i = 1; i < std::min(threads, count); ++i)
        helpers.emplace_back(loop);
    loop();
    // `work` and `next` live on this stack: joined before they go.
    for (std::thread &helper : helpers)
        helper.join();
}

std::size_t workThreadCount()
{
    return std::size_t(std::clamp(QThread::idealThreadCount(), 1, 8));
}

} // namespace library
