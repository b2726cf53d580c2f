#pragma once
// ISO-8601 dates as property lists write them, to and from seconds since
// 1970-01-01T00:00:00Z.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plist {

// Accepts YYYY[-MM[-DD[THH[:MM[:SS[.fraction]]]]]] followed by Z, a
// ±HH[:MM] offset or nothing (taken as UTC). A fraction of a second is
// dropped, as the tree keeps whole seconds.
std::optional<std::int64_t> parseDate(std::string_view text);

// "YYYY-MM-DDTHH:MM:SSZ".
std::string formatDate(std::int64_t seconds);
// The same, appended to `out`.
void appendDate(std::string &out, std::int64_t seconds);

} // namespace plist
