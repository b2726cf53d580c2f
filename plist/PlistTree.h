#pragma once
// The compact storage behind a Document: 16-byte nodes in fixed blocks, one
// byte arena for text, data and child lists, and a table of interned keys.
// Nothing here ever moves once written, so nodes point straight at their
// bytes and a Value stays valid for the Document's whole life.

#include "plist/Plist.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace plist::detail {

// Equality of two short byte runs without a call into the C library; either
// pointer may be null when n is 0.
inline bool sameBytes(const char *a, const char *b, std::size_t n)
{
    if (n < 8) {
        for (std::size_t i = 0; i < n; ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }
    std::uint64_t x, y;
    for (std::size_t i = 0; i + 8 < n; i += 8) {
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            return false;
    }
    std::memcpy(&x, a + n - 8, 8);
    std::memcpy(&y, b + n - 8, 8);
    return x == y;
}

inline bool sameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && sameBytes(a.data(), b.data(), a.size());
}

// Bump allocator over large blocks; what it hands out never moves.
class Arena
{
public:
    void *allocate(std::size_t bytes, std::size_t alignment);
    std::size_t capacity() const { return m_capacity; }

private:
    // Blocks grow from small to large, so that a small document stays small.
    static constexpr std::size_t kFirstBlockSize = 4 * 1024;
    static constexpr std::size_t kBlockSize = 256 * 1024;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_nextBlockSize = kFirstBlockSize;
    char *m_next = nullptr;
    char *m_end = nullptr;
    std::size_t m_capacity = 0;
};

// Nodes in blocks of fixed size: appending never copies the nodes made so far,
// so a large tree does not pass through a transient double copy.
class NodeStore
{
public:
    static constexpr std::uint32_t kBlockShift = detail::kBlockShift;
    static constexpr std::uint32_t kBlockMask = detail::kBlockMask;

    const Node &operator[](std::uint32_t index) const
    {
        return m_blocks[index >> kBlockShift][index & kBlockMask];
    }
    std::uint32_t size() const { return m_size; }
    // Links with the top bit set hold values, not node numbers.
    bool full() const { return m_size == detail::kImmediate; }
    std::uint32_t append(const Node &node)
    {
        const std::uint32_t index = m_size;
        if ((index & kBlockMask) == 0)
            addBlock();
        m_blocks[index >> kBlockShift][index & kBlockMask] = node;
        ++m_size;
        return index;
    }
    std::size_t capacity() const;
    // The block table, which stops moving once the tree is complete.
    const std::unique_ptr<Node[]> *blocks() const { return m_blocks.data(); }

private:
    void addBlock();

    std::vector<std::unique_ptr<Node[]>> m_blocks;
    std::uint32_t m_size = 0;
};

// Every distinct key text once; ids are dense, in order of first appearance.
class KeyTable
{
public:
    KeyTable();
    // The id of text, adding it (copied into arena) when new.
    KeyId intern(std::string_view text, Arena &arena);
    std::optional<KeyId> find(std::string_view text) const;
    std::string_view text(KeyId key) const { return m_texts[key]; }
    std::size_t size() const { return m_texts.size(); }
    std::size_t capacity() const;

    static std::uint32_t hash(std::string_view text)
    {
        // FNV-1a-like over 8-byte words: keys and shared strings are short,
        // and this keeps them to a few multiplies.
        std::uint64_t h = 0xcbf29ce484222325ull ^ text.size();
        const char *p = text.data();
        std::size_t n = text.size();
        while (n >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            h = (h ^ word) * 0x100000001b3ull;
            h ^= h >> 29;
            p += 8;
            n -= 8;
        }
        if (n) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, n);
            h = (h ^ word) * 0x100000001b3ull;
            h ^= h >> 29;
        }
        h *= 0x9e3779b97f4a7c15ull;
        return static_cast<std::uint32_t>(h >> 32);
    }

private:
    void grow();

    std::vector<std::string_view> m_texts;
    std::vector<std::uint32_t> m_hashes; // per key, to grow without rehashing text
    std::vector<std::uint32_t> m_slots;  // key id + 1, 0 for empty
};

} // namespace plist::detail

namespace plist {

struct Document::Impl
{
    detail::NodeStore nodes;
    detail::Arena arena;
    detail::KeyTable keys;
    // Key sequences that dictionaries share (kShaped), in the arena.
    std::vector<const KeyId *> shapes;
    std::uint32_t root = 0;
};

// The reader's way to hand a finished tree to a Document.
struct ReaderAccess
{
    static std::shared_ptr<const Document> make(std::unique_ptr<Document::Impl> impl)
    {
        return std::shared_ptr<const Document>(new Document(std::move(impl)));
    }
};

} // namespace plist
