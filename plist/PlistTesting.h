#pragma once
// For tests and the fuzzer: reading bytes in memory as if from a file.

#include "plist/Plist.h"

namespace plist::detail {

// Reads bytes through a sliding window of windowSize (at least 128) bytes,
// the way readFile reads through its 1 MiB buffer; the result must be what
// readBuffer gives.
ReadResult readThroughWindow(std::string_view bytes, std::size_t windowSize);

} // namespace plist::detail
