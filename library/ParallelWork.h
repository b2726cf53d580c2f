#pragma once

#include <cstddef>
#include <functional>

namespace library {

// Calls `work(i)` once for every i below `count`, on up to `threads`
// threads (this one among them), each taking the next i as it finishes the
// last; returns when all are done. `work` must be safe to run at once for
// different i.
void forEachInParallel(std::size_t count, std::size_t threads,
                       const std::function<void(std::size_t)> &work);

// The threads the library's readers and writers use: the cores, at most 8
// (more only contend for the disk and the memory bus).
std::size_t workThreadCount();

} // namespace library
