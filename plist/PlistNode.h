#pragma once
// The 16-byte node every value of a Document is stored as. Public to the
// reader's own headers only so that Value's accessors can be inline: they
// run once per node of a large library, and a call each would cost more
// than the access.

#include <cstdint>

namespace plist {

enum class Type : std::uint8_t
{
    Dict,
    Array,
    String,
    Integer,
    Real,
    Boolean,
    Date,
    Data
};

namespace detail {

struct Node
{
    Type type;
    std::uint8_t flags; // Dict: kIndexed when a sorted key index follows the entries
    std::uint16_t unused;
    std::uint32_t count; // bytes of a string or data, entries of a container
    union {
        std::int64_t integer; // Integer, Date (seconds), Boolean (0/1)
        double real;
        const char *bytes;          // String, Data
        const std::uint32_t *links; // Array: nodes; Dict: key, node pairs
    };
};
static_assert(sizeof(Node) == 16);

constexpr std::uint8_t kIndexed = 1;

// Nodes live in blocks of 2^kBlockShift.
constexpr std::uint32_t kBlockShift = 10;
constexpr std::uint32_t kBlockMask = (1u << kBlockShift) - 1;

} // namespace detail
} // namespace plist
