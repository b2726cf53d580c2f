// libFuzzer target of the property-list reader. Besides "no crash, no leak,
// no undefined behaviour", it checks what the tree promises: every entry of a
// dictionary is found again by its key, keys are unique, the JSON writer
// walks the whole tree, and reading through a small sliding window (as a
// file is read) gives exactly what reading the bytes whole gives.

#include "plist/Plist.h"
#include "plist/PlistJson.h"
#include "plist/PlistTesting.h"

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void visit(const plist::Value &value, int depth)
{
    check(depth <= 513);
    switch (value.type()) {
    case plist::Type::Dict:
        for (std::size_t i = 0; i < value.size(); ++i) {
            const plist::KeyId key = value.keyIdAt(i);
            check(value.find(key) == value.at(i));
            check(value[value.keyAt(i)] == value.at(i));
            check(value.document()->keyId(value.keyAt(i)) == key);
            visit(value.at(i), depth + 1);
        }
        break;
    case plist::Type::Array:
        for (std::size_t i = 0; i < value.size(); ++i)
            visit(value.at(i), depth + 1);
        check(!value.at(value.size()));
        break;
    default:
        check(value.size() == 0);
        break;
    }
}

std::string outcome(const plist::ReadResult &result)
{
    if (!result)
        return result.error.toString();
    std::ostringstream out;
    plist::writeJson(result.document->root(), out);
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const plist::ReadResult result = plist::readBuffer(bytes);
    if (!result) {
        check(!result.error.message.empty());
    } else {
        visit(result.document->root(), 1);
    }
    // A window size that varies with the input puts the edges everywhere.
    const std::size_t window = 128 + size % 61;
    check(outcome(plist::detail::readThroughWindow(bytes, window)) == outcome(result));
    return 0;
}
