#pragma once
// A property-list tree as JSON, for diagnostics and comparisons with other
// readers: dictionaries in file order, dates as {"date": "...Z"}, data as
// {"data": "<base64>"}, reals always with a point or an exponent.

#include "plist/Plist.h"

#include <ostream>

namespace plist {

void writeJson(const Value &value, std::ostream &out);

} // namespace plist
