#pragma once
// Public interface of the streaming XML property-list reader.
// Depends on the C++ standard library alone.

#include "plist/PlistNode.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plist {

class Document;

// An interned dictionary key: every dictionary of a document that holds the
// same key text shares one id, so lookups by id are an integer compare.
using KeyId = std::uint32_t;

// A cheap, copyable handle on one node of a Document. It stays valid as long
// as the Document lives. A default-constructed Value is "nothing": asking it
// for anything answers empty, 0 or false, as does a lookup that misses.
class Value
{
public:
    Value() = default;

    bool isValid() const { return m_document != nullptr; }
    explicit operator bool() const { return isValid(); }
    Type type() const; // only meaningful when isValid() (nothing answers Boolean)

    bool isDict() const { return is(Type::Dict); }
    bool isArray() const { return is(Type::Array); }
    bool isString() const { return is(Type::String); }
    bool isInteger() const { return is(Type::Integer); }
    bool isReal() const { return is(Type::Real); }
    bool isBoolean() const { return is(Type::Boolean); }
    bool isDate() const { return is(Type::Date); }
    bool isData() const { return is(Type::Data); }

    // Scalars. Each answers its neutral value for a node of another type.
    std::string_view string() const; // UTF-8, entities decoded
    std::int64_t integer() const;
    double real() const;
    bool boolean() const;
    std::int64_t date() const;     // seconds since 1970-01-01T00:00:00Z
    std::string_view data() const; // the decoded bytes

    // Containers: dictionary entries (in file order) or array elements.
    std::size_t size() const;
    Value at(std::size_t index) const;               // array element or dictionary value
    std::string_view keyAt(std::size_t index) const; // dictionary key, empty otherwise
    KeyId keyIdAt(std::size_t index) const;

    // Dictionary lookups; an invalid Value when absent or not a dictionary.
    Value operator[](std::string_view key) const;
    Value find(KeyId key) const;

    // Identity: two handles on the same node of the same document.
    friend bool operator==(const Value &, const Value &) = default;

    const Document *document() const { return m_document; }
    // What Document::valueOfNode turns back into this handle: the node's
    // number, or a small number's value itself.
    std::uint32_t node() const { return m_node; }

private:
    friend class Document;
    Value(const Document *document, std::uint32_t node) : m_document(document), m_node(node) {}
    bool is(Type type) const;
    bool isContainer() const;
    const detail::Node &node_() const;
    Value findIndexed(KeyId key) const; // a large dictionary's sorted key index

    const Document *m_document = nullptr;
    std::uint32_t m_node = 0;
};

// Where reading stopped and why; line and column count from 1, the column
// in characters. A file that cannot be opened has line 0 and no position.
struct Error
{
    std::size_t line = 0;
    std::size_t column = 0;
    std::string message;

    // "line L, column C: message" (just the message when line is 0)
    std::string toString() const;
};

// The immutable tree of one property list. Shared by everything that holds
// Values into it (tracks, playlists), so it is handed out as shared_ptr.
class Document
{
public:
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    Value root() const;

    // The id of a key text, or nothing when no dictionary holds that key.
    std::optional<KeyId> keyId(std::string_view key) const;
    std::string_view keyText(KeyId key) const;

    // Bytes held by the tree (nodes, arena, key table), for measurements.
    // Equal scalars met close together share one node, so the handles of
    // two equal strings may compare equal.
    std::size_t memoryUsage() const;

    struct Impl;
    const Impl &impl() const { return *m_impl; }

    // The handle of node `node` (Value::node()), for holders that keep
    // node numbers instead of handles.
    Value valueOfNode(std::uint32_t node) const { return Value(this, node); }

    const detail::Node &nodeAt(std::uint32_t index) const
    {
        return m_blocks[index >> detail::kBlockShift][index & detail::kBlockMask];
    }
    const KeyId *shapeKeys(std::uint16_t shape) const { return m_shapes[shape]; }

private:
    friend struct ReaderAccess;
    explicit Document(std::unique_ptr<Impl> impl);
    Value makeValue(std::uint32_t node) const { return Value(this, node); }
    friend class Value;

    std::unique_ptr<Impl> m_impl;
    const std::unique_ptr<detail::Node[]> *m_blocks; // the node store's, fixed once complete
    const KeyId *const *m_shapes;                    // likewise
};

// The accessors every walk over a tree runs once per node, inline.

inline const detail::Node &Value::node_() const
{
    return m_document->nodeAt(m_node);
}

inline Type Value::type() const
{
    // Nothing has no type; answering one of a scalar keeps a careless caller
    // from reading through a null document.
    if (!isValid())
        return Type::Boolean;
    if (detail::isImmediate(m_node))
        return m_node & detail::kImmediateDate ? Type::Date : Type::Integer;
    return node_().type;
}

inline bool Value::is(Type type) const
{
    return isValid() && this->type() == type;
}

inline bool Value::isContainer() const
{
    if (!isValid() || detail::isImmediate(m_node))
        return false;
    const Type type = node_().type;
    return type == Type::Dict || type == Type::Array;
}

inline std::string_view Value::string() const
{
    if (!isString())
        return {};
    const detail::Node &node = node_();
    return {node.bytes, node.count};
}

inline std::int64_t Value::integer() const
{
    if (!isInteger())
        return 0;
    return detail::isImmediate(m_node) ? m_node & detail::kImmediateBits : node_().integer;
}

inline std::size_t Value::size() const
{
    return isContainer() ? node_().count : 0;
}

inline Value Value::at(std::size_t index) const
{
    if (!isContainer())
        return {};
    const detail::Node &node = node_();
    if (index >= node.count)
        return {};
    const std::uint32_t *links = detail::linksOf(node);
    const bool interleaved = node.type == Type::Dict && !(node.flags & detail::kShaped);
    return Value(m_document, interleaved ? links[2 * index + 1] : links[index]);
}

inline Value Value::find(KeyId key) const
{
    if (!isContainer())
        return {};
    const detail::Node &node = node_();
    if (node.type != Type::Dict)
        return {};
    const std::uint32_t *entries = detail::linksOf(node);
    if (node.flags & detail::kIndexed)
        return findIndexed(key);
    if (node.flags & detail::kShaped) {
        const KeyId *keys = m_document->shapeKeys(node.shape);
        for (std::uint32_t i = 0; i < node.count; ++i) {
            if (keys[i] == key)
                return Value(m_document, entries[i]);
        }
        return {};
    }
    for (std::uint32_t i = 0; i < node.count; ++i) {
        if (entries[2 * i] == key)
            return Value(m_document, entries[2 * i + 1]);
    }
    return {};
}

struct ReadResult
{
    std::shared_ptr<const Document> document; // null on failure
    Error error;                              // set on failure

    explicit operator bool() const { return document != nullptr; }
};

// Reads a file through a bounded buffer; the file is never held whole.
ReadResult readFile(const std::string &path);
// Reads bytes already in memory (tests, the fuzzer).
ReadResult readBuffer(std::string_view bytes);

} // namespace plist
