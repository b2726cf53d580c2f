/*
 * Holds a parsed property list compactly and answers lookups on it. Nodes sit in equal-sized
 * blocks, and each distinct key text is kept once, its characters in the arena and its id in the
 * key table. A Value pairs a document with a handle, so its accessors check the type first, then
 * read the handle itself or the node behind it. Lookup by text turns the text into an id once and
 * compares integers from there on.
 */
#include "plist/PlistTree.h"

#include <algorithm>

namespace plist::detail {

void *Arena::allocate(std::size_t bytes, std::size_t alignment)
{
    auto aligned = [alignment](char *p) {
        // With alignment 8, address 13 moves up 3 to 16; the outer remainder keeps an aligned 16
        // from moving a full 8.
        const auto address = reinterpret_cast<std::uintptr_t>(p);
        return p + ((alignment - address % alignment) % alignment);
    };
    char *start = m_next ? aligned(m_next) : nullptr;
    if (start && static_cast<std::size_t>(m_end - start) >= bytes) {
        m_next = start + bytes;
        return start;
    }
    // A large request gets a block of its own, and the current block's free
    // tail stays in use for the small ones that follow.
    const bool own = bytes + alignment > m_nextBlockSize / 4;
    // The extra alignment bytes cover the shift to an aligned start, so the request still fits.
    const std::size_t size = own ? bytes + alignment : m_nextBlockSize;
    m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
    m_capacity += size;
    char *block = m_blocks.back().get();
    start = aligned(block);
    if (!own) {
        m_nextBlockSize = std::min(2 * m_nextBlockSize, kBlockSize);
        m_next = start + bytes;
        m_end = block + size;
    }
    return start;
}

void NodeStore::addBlock()
{
    m_blocks.push_back(std::make_unique_for_overwrite<Node[]>(std::size_t{1} << kBlockShift));
}

std::size_t NodeStore::capacity() const
{
    return m_blocks.size() * (sizeof(Node) << kBlockShift) +
           m_blocks.capacity() * sizeof(m_blocks[0]);
}

KeyTable::KeyTable() : m_slots(64, 0) {}

// Slots hold id + 1 so that 0 can mean empty. Ids count up from 0 in order of first appearance,
// and a repeated text gets its earlier id. The stored view points at the arena's copy, so the
// arena must outlive the table's use.
KeyId KeyTable::intern(std::string_view text, Arena &arena)
{
    const std::uint32_t h = hash(text);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = m_slots[i];
        if (slot == 0) {
            const auto id = static_cast<KeyId>(m_texts.size());
            char *copy = static_cast<char *>(arena.allocate(text.size(), 1));
            if (!text.empty())
                std::memcpy(copy, text.data(), text.size());
            m_texts.emplace_back(copy, text.size());
            m_hashes.push_back(h);
            m_slots[i] = id + 1;
            // Staying at most half full guarantees every probe an empty slot to stop at. From 64
            // slots, the 33rd key doubles the table to 128, still a power of two as the mask
            // requires.
            if (m_texts.size() * 2 > m_slots.size())
                grow();
            return id;
        }
        if (m_hashes[slot - 1] == h && sameText(m_texts[slot - 1], text))
            return slot - 1;
    }
}

std::optional<KeyId> KeyTable::find(std::string_view text) const
{
    const std::uint32_t h = hash(text);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = m_slots[i];
        if (slot == 0)
            return std::nullopt;
        if (m_hashes[slot - 1] == h && sameText(m_texts[slot - 1], text))
            return slot - 1;
    }
}

// Reinserts by stored hash without comparing texts, which are already distinct; ids handed out
// earlier stay valid.
void KeyTable::grow()
{
    std::vector<std::uint32_t> slots(m_slots.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t id = 0; id < m_texts.size(); ++id) {
        std::size_t i = m_hashes[id] & mask;
        while (slots[i] != 0)
            i = (i + 1) & mask;
        slots[i] = static_cast<std::uint32_t>(id + 1);
    }
    m_slots = std::move(slots);
}

// Leaves out the key characters, which the arena's capacity includes.
std::size_t KeyTable::capacity() const
{
    return m_texts.capacity() * sizeof(std::string_view) +
           m_hashes.capacity() * sizeof(std::uint32_t) + m_slots.capacity() * sizeof(std::uint32_t);
}

} // namespace plist::detail

namespace plist {

using detail::Node;

std::string Error::toString() const
{
    // A file that cannot be opened has no position to name.
    if (line == 0)
        return message;
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
}

namespace {

const Node &nodeOf(const Document *document, std::uint32_t index)
{
    return document->nodeAt(index);
}

} // namespace

double Value::real() const
{
    return isReal() ? nodeOf(m_document, m_node).real : 0.0;
}

bool Value::boolean() const
{
    return isBoolean() && nodeOf(m_document, m_node).integer != 0;
}

std::int64_t Value::date() const
{
    if (!isDate())
        return 0;
    // An immediate date has no node: the handle's own bits hold its offset from the epoch.
    if (detail::isImmediate(m_node))
        return detail::kImmediateDateEpoch + (m_node & detail::kImmediateBits);
    return nodeOf(m_document, m_node).integer;
}

std::string_view Value::data() const
{
    if (!isData())
        return {};
    const Node &node = nodeOf(m_document, m_node);
    return {node.bytes, node.count};
}

// UINT32_MAX means no such key. A shaped dictionary takes its keys from its shape; otherwise links
// alternate key and value, so key 3 is at link 6.
KeyId Value::keyIdAt(std::size_t index) const
{
    if (index >= size() || !isDict())
        return UINT32_MAX;
    const Node &node = nodeOf(m_document, m_node);
    if (node.flags & detail::kShaped)
        return m_document->shapeKeys(node.shape)[index];
    return detail::linksOf(node)[2 * index];
}

std::string_view Value::keyAt(std::size_t index) const
{
    const KeyId key = keyIdAt(index);
    return key == UINT32_MAX ? std::string_view() : m_document->keyText(key);
}

Value Value::operator[](std::string_view key) const
{
    if (!isDict())
        return {};
    const std::optional<KeyId> id = m_document->keyId(key);
    return id ? find(*id) : Value();
}

Value Value::findIndexed(KeyId key) const
{
    // Large dictionaries carry (key, position) pairs sorted by key after
    // their entries.
    const Node &node = nodeOf(m_document, m_node);
    const std::uint32_t *entries = detail::linksOf(node);
    // With 100 entries, links 0 to 199 are the entries and the index starts at 200.
    const std::uint32_t *index = entries + 2 * std::size_t{node.count};
    std::size_t low = 0;
    std::size_t high = node.count;
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (index[2 * middle] < key)
            low = middle + 1;
        else
            high = middle;
    }
    // low is now the first pair whose key is not below the wanted one, or count if none is. A
    // stored position of 7 puts the value at link 15.
    if (low < node.count && index[2 * low] == key)
        return Value(m_document, entries[2 * std::size_t{index[2 * low + 1]} + 1]);
    return {};
}

// Shapes must be complete by now, since growing them later could move the array m_shapes points
// to.
Document::Document(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl)), m_blocks(m_impl->nodes.blocks()), m_shapes(m_impl->shapes.data())
{
}

Document::~Document() = default;

Value Document::root() const
{
    return makeValue(m_impl->root);
}

std::optional<KeyId> Document::keyId(std::string_view key) const
{
    return m_impl->keys.find(key);
}

std::string_view Document::keyText(KeyId key) const
{
    return key < m_impl->keys.size() ? m_impl->keys.text(key) : std::string_view();
}

std::size_t Document::memoryUsage() const
{
    return sizeof(Document) + sizeof(Impl) + m_impl->nodes.capacity() + m_impl->arena.capacity() +
           m_impl->keys.capacity() + m_impl->shapes.capacity() * sizeof(m_impl->shapes[0]);
}

} // namespace plist
