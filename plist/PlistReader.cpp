#include "plist/Plist.h"

// Placeholder until the streaming reader lands.
namespace plist {

std::string Error::toString() const
{
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
}

ReadResult readFile(const std::string &)
{
    return {nullptr, {1, 1, "not implemented"}};
}

ReadResult readBuffer(std::string_view)
{
    return {nullptr, {1, 1, "not implemented"}};
}

} // namespace plist
