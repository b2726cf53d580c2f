#pragma once
// A property-list tree as JSON, for diagnostics and comparisons with other
// readers: dictionaries in file order, dates as {"date": "...Z"}, data as
// {"data": "<base64>"}, reals always with a point or an exponent.

#include "plist/Plist.h"

#include <ostream>
#include <string>
#include <string_view>

namespace plist {

void writeJson(const Value &value, std::ostream &out);

// UTF-8 text as a JSON string, appended: in quotes, quotes and backslashes
// escaped, control characters as \b \f \n \r \t or \u00XX, the rest as it is.
void writeJsonString(std::string &out, std::string_view text);
void writeJsonString(std::ostream &out, std::string_view text);

} // namespace plist
