// libFuzzer target of the property-list reader. Besides "no crash, no leak,
// no undefined behaviour", it checks what the tree promises: every entry of a
// dictionary is found again by its key, keys are unique, and the JSON writer
// walks the whole tree.

#include "plist/Plist.h"
#include "plist/PlistJson.h"

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <streambuf>

namespace {

class NullBuffer : public std::streambuf
{
protected:
    std::streamsize xsputn(const char *, std::streamsize count) override { return count; }
    int overflow(int c) override { return c; }
};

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const plist::ReadResult result = plist::readBuffer({reinterpret_cast<const char *>(data), size});
    if (!result) {
        check(!result.error.message.empty());
        return 0;
    }
    visit(result.document->root(), 1);
    NullBuffer nothing;
    std::ostream out(&nothing);
    plist::writeJson(result.document->root(), out);
    return 0;
}
