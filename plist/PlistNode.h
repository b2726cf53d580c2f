#pragma once
// The 16-byte node every value of a Document is stored as. Public to the
// reader's own headers only so that Value's accessors can be inline: they
// run once per node of a large library, and a call each would cost more
// than the access.

#include <cstddef>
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
    std::uint8_t flags;  // kIndexed, kInline, kShaped
    std::uint16_t shape; // kShaped: the dictionary's key sequence (Document::shapeKeys)
    std::uint32_t count; // bytes of a string or data, entries of a container
    union {
        std::int64_t integer; // Integer, Date (seconds), Boolean (0/1)
        double real;
        const char *bytes;          // String, Data
        const std::uint32_t *links; // Array: nodes; Dict: key, node pairs
        std::uint32_t inlineLinks[2];
    };
};
static_assert(sizeof(Node) == 16);

// Dict: a sorted key index follows the entries.
constexpr std::uint8_t kIndexed = 1;
// A container of at most two links keeps them in the node itself: a
// playlist item (one key, one integer) then costs no arena bytes.
constexpr std::uint8_t kInline = 2;

// A dictionary whose key sequence is one of the document's shapes: its links
// are its values alone, the keys stand once in the shape. Track dictionaries
// repeat a few key sequences thousands of times.
constexpr std::uint8_t kShaped = 4;
constexpr std::size_t kMaxShapes = 1u << 16;

inline const std::uint32_t *linksOf(const Node &node)
{
    return node.flags & kInline ? node.inlineLinks : node.links;
}

// A link (an array element, a dictionary value, a Value's node) names a node,
// or, with the top bit set, holds a small integer or date itself: a library
// has several unique numbers per track (id, size, time, dates), and a node
// for each would cost sixteen bytes.
constexpr std::uint32_t kImmediate = 1u << 31;
constexpr std::uint32_t kImmediateDate = 1u << 30;
constexpr std::uint32_t kImmediateBits = kImmediateDate - 1;
// Immediate dates count seconds from 2001-01-01T00:00:00Z, which covers
// 2001 to 2035; other dates and integers beyond 2^30 - 1 get nodes.
constexpr std::int64_t kImmediateDateEpoch = 978307200;

inline bool isImmediate(std::uint32_t link)
{
    return (link & kImmediate) != 0;
}

// Nodes live in blocks of 2^kBlockShift.
constexpr std::uint32_t kBlockShift = 10;
constexpr std::uint32_t kBlockMask = (1u << kBlockShift) - 1;

} // namespace detail
} // namespace plist
