#pragma once
// Base64 as property lists hold <data>: the standard alphabet, padded.

#include <string>
#include <string_view>

namespace plist {

// Decodes text, ignoring XML whitespace anywhere (data spans many lines).
// Padding may be left out; anything else outside the alphabet, or '='
// before the end, fails.
bool decodeBase64(std::string_view text, std::string &out);

// One line, padded.
std::string encodeBase64(std::string_view bytes);

} // namespace plist
