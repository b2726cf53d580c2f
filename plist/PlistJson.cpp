/*
 * Writes JSON both piece by piece, through JsonWriter's chained calls, and as whole property-list
 * trees, through TreeWriter. Both append to one string buffer, so their output keeps its order.
 * The buffer goes to the stream when a tree value leaves it too large, when the outermost
 * container closes, on flush() and on destruction. beforeItem() puts in the separators, so each
 * writing call runs it before adding its text. A key must be followed by its value, and each begin
 * needs its matching end.
 */
#include "plist/PlistJson.h"

#include "plist/Base64.h"
#include "plist/PlistDate.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace plist {

namespace {

// A threshold and not a limit: the buffer is emptied after the value that takes it past 65536
// bytes.
constexpr std::size_t kFlushAt = 1 << 16;

void writeInteger(std::string &out, std::int64_t integer)
{
    // The longest 64-bit integer takes 20 characters with its sign, so the conversion can't run
    // out of room.
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, integer);
    out.append(text, result.ptr);
}

void writeReal(std::string &out, double real)
{
    // JSON has no NaN or infinities; these are the tokens JavaScript and
    // Python's json module read.
    if (std::isnan(real)) {
        out += "NaN";
        return;
    }
    if (std::isinf(real)) {
        out += real < 0 ? "-Infinity" : "Infinity";
        return;
    }
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, real);
    const std::string_view shortest(text, static_cast<std::size_t>(result.ptr - text));
    out += shortest;
    // Keeps a whole real distinct from an integer: 3.0 converts to "3" and is written as "3.0",
    // while "1e+30" is left alone.
    if (shortest.find_first_of(".e") == std::string_view::npos)
        out += ".0";
}

// A whole tree, dictionaries and arrays one entry a line, into the buffer
// of a JsonWriter, which it empties into the stream as it grows.
class TreeWriter
{
public:
    TreeWriter(std::string &buffer, std::ostream &out) : m_buffer(buffer), m_out(out) {}

    // Recurses through writeDict() and writeArray(), so stack use grows with the nesting of the
    // tree. The value must be valid: nothing answers Boolean as its type and would come out as
    // false.
    void write(const Value &value, int indent)
    {
        switch (value.type()) {
        case Type::Dict:
            writeDict(value, indent);
            break;
        case Type::Array:
            writeArray(value, indent);
            break;
        case Type::String:
            writeJsonString(m_buffer, value.string());
            break;
        case Type::Integer:
            writeInteger(m_buffer, value.integer());
            break;
        case Type::Real:
            writeReal(m_buffer, value.real());
            break;
        case Type::Boolean:
            m_buffer += value.boolean() ? "true" : "false";
            break;
        case Type::Date:
            // Dates and data have no JSON type, so a one-entry object marks them apart from plain
            // strings.
            m_buffer += "{\"date\": \"";
            appendDate(m_buffer, value.date());
            m_buffer += "\"}";
            break;
        case Type::Data:
            m_buffer += "{\"data\": \"";
            m_buffer += encodeBase64(value.data());
            m_buffer += "\"}";
            break;
        }
        // Tested after every nested value too, so a large tree goes out in pieces. Nothing already
        // in the buffer is changed later, which is why it can be emptied midway.
        if (m_buffer.size() > kFlushAt) {
            m_out.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
            m_buffer.clear();
        }
    }

private:
    void breakLine(int indent)
    {
        m_buffer.push_back('\n');
        m_buffer.append(static_cast<std::size_t>(indent) * 2, ' ');
    }

    void writeDict(const Value &dict, int indent)
    {
        if (dict.size() == 0) {
            m_buffer += "{}";
            return;
        }
        m_buffer.push_back('{');
        for (std::size_t i = 0; i < dict.size(); ++i) {
            if (i)
                m_buffer.push_back(',');
            breakLine(indent + 1);
            writeJsonString(m_buffer, dict.keyAt(i));
            m_buffer += ": ";
            write(dict.at(i), indent + 1);
        }
        // The closing bracket lines up with the line that opened the container, one level out from
        // its entries.
        breakLine(indent);
        m_buffer.push_back('}');
    }

    void writeArray(const Value &array, int indent)
    {
        if (array.size() == 0) {
            m_buffer += "[]";
            return;
        }
        m_buffer.push_back('[');
        for (std::size_t i = 0; i < array.size(); ++i) {
            if (i)
                m_buffer.push_back(',');
            breakLine(indent + 1);
            write(array.at(i), indent + 1);
        }
        breakLine(indent);
        m_buffer.push_back(']');
    }

    std::string &m_buffer;
    std::ostream &m_out;
};

} // namespace

namespace {

// Which bytes JSON cannot take as they are: quotes, backslashes and the
// control characters.
constexpr std::array<bool, 256> kNeedsEscape = [] {
    // Bytes from 0x80 up stay false, so UTF-8 sequences pass through unchanged.
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = true;
    table['"'] = true;
    table['\\'] = true;
    return table;
}();

} // namespace

void writeJsonString(std::string &out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    // Text goes out in runs between the bytes that need escaping: almost
    // every string is one run, appended at once.
    const char *run = text.data();
    const char *end = text.data() + text.size();
    for (const char *p = run; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (!kNeedsEscape[c])
            continue;
        // Appends what precedes the special byte and restarts the run after it: for a"b the run
        // "a" goes out, then the escaped quote, and "b" is left for the append after the loop.
        out.append(run, p);
        run = p + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    out.append(run, end);
    out.push_back('"');
}

void writeJsonString(std::ostream &out, std::string_view text)
{
    std::string quoted;
    writeJsonString(quoted, text);
    out << quoted;
}

JsonWriter::JsonWriter(std::ostream &out) : m_out(out) {}

JsonWriter::~JsonWriter()
{
    // Sends out what came after the last flush, such as a final newLine() or a lone scalar, so the
    // stream must outlive the writer.
    flush();
}

void JsonWriter::flush()
{
    m_out.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
    m_buffer.clear();
}

void JsonWriter::beforeItem()
{
    // key() has already written the separator and the colon, so the value after it adds none and
    // clears the flag.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // Outside any container, values follow one another with no separator; callers use newLine() to
    // part them.
    if (m_open.empty())
        return;
    Container &open = m_open.back();
    if (!open.empty)
        m_buffer += open.lines ? ",\n  " : ", ";
    else if (open.lines)
        m_buffer += "\n  ";
    open.empty = false;
}

JsonWriter &JsonWriter::begin(char bracket, Layout layout)
{
    beforeItem();
    m_buffer.push_back(bracket);
    m_open.push_back({layout == Layout::Lines, true});
    return *this;
}

JsonWriter &JsonWriter::end(char bracket)
{
    // Needs an open container, and doesn't check that the bracket matches the one that opened it.
    const Container closed = m_open.back();
    m_open.pop_back();
    // An empty container gets no line break and closes as "{}" or "[]" in either layout.
    if (closed.lines && !closed.empty)
        m_buffer.push_back('\n');
    m_buffer.push_back(bracket);
    if (m_open.empty())
        flush();
    return *this;
}

JsonWriter &JsonWriter::beginObject(Layout layout)
{
    return begin('{', layout);
}

JsonWriter &JsonWriter::endObject()
{
    return end('}');
}

JsonWriter &JsonWriter::beginArray(Layout layout)
{
    return begin('[', layout);
}

JsonWriter &JsonWriter::endArray()
{
    return end(']');
}

JsonWriter &JsonWriter::key(std::string_view name)
{
    beforeItem();
    writeJsonString(m_buffer, name);
    m_buffer += ": ";
    // Set only after beforeItem() has run; set earlier, it would swallow the comma before this
    // key.
    m_afterKey = true;
    return *this;
}

JsonWriter &JsonWriter::string(std::string_view utf8)
{
    beforeItem();
    writeJsonString(m_buffer, utf8);
    return *this;
}

JsonWriter &JsonWriter::integer(std::int64_t number)
{
    beforeItem();
    writeInteger(m_buffer, number);
    return *this;
}

JsonWriter &JsonWriter::real(double number)
{
    beforeItem();
    writeReal(m_buffer, number);
    return *this;
}

JsonWriter &JsonWriter::boolean(bool value)
{
    beforeItem();
    m_buffer += value ? "true" : "false";
    return *this;
}

JsonWriter &JsonWriter::null()
{
    beforeItem();
    m_buffer += "null";
    return *this;
}

JsonWriter &JsonWriter::value(const Value &value)
{
    beforeItem();
    // Nothing becomes null here so that an entry already begun, perhaps after a key, still gets a
    // value. A tree starts at the depth of the open containers, so its lines are indented to sit
    // inside them.
    if (!value.isValid())
        m_buffer += "null";
    else
        TreeWriter(m_buffer, m_out).write(value, int(m_open.size()));
    return *this;
}

JsonWriter &JsonWriter::newLine()
{
    m_buffer.push_back('\n');
    return *this;
}

void writeJson(const Value &value, std::ostream &out)
{
    // Unlike JsonWriter::value(), which writes null, this leaves the stream untouched for an
    // invalid value.
    if (!value.isValid())
        return;
    // The temporary writer is destroyed at the end of this statement, and that flushes the text
    // and its newline.
    JsonWriter(out).value(value).newLine();
}

} // namespace plist
