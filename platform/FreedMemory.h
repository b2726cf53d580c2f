#pragma once

namespace platform {

// Sets the allocator, once at start-up, to give back what a large load
// frees: memory at the top of a heap beyond 256 KiB is returned, and blocks
// of 1 MiB and more get mappings of their own. glibc otherwise raises both
// limits as large blocks come and go, and each worker thread's heap then
// keeps megabytes of freed scratch memory resident for good.
void keepFreedMemoryReturnable();

// Gives the memory freed so far back to the system. Loading a library frees
// much of what it passed through (read buffers, the tables that numbered
// its values, memory of the worker threads that built them), and the
// allocator keeps freed pages resident until asked.
void returnFreedMemory();

} // namespace platform
