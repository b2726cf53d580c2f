#pragma once

namespace platform {

// Gives the memory freed so far back to the system. Loading a library frees
// much of what it passed through (read buffers, the tables that numbered
// its values, memory of the worker threads that built them), and the
// allocator keeps freed pages resident until asked.
void returnFreedMemory();

} // namespace platform
