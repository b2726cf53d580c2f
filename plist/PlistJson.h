#pragma once
// Property lists and diagnostics as JSON, for tools and comparisons with
// other readers.

#include "plist/Plist.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace plist {

// JSON written as it is built, for diagnostics: objects keep their keys in
// the order given, property-list values are encoded as writeJson encodes
// them, and commas come by themselves. Text is UTF-8. The output reaches the
// stream when the outermost object or array ends, and at flush().
//
//   JsonWriter(out).beginObject().key("name").string("Rock").key("tracks")
//       .integer(12).endObject().newLine();
class JsonWriter
{
public:
    // Lines: each item of the object or array on a line of its own, for the
    // eye; JSON readers ignore the difference.
    enum class Layout
    {
        Compact,
        Lines
    };

    explicit JsonWriter(std::ostream &out);
    ~JsonWriter();
    JsonWriter(const JsonWriter &) = delete;
    JsonWriter &operator=(const JsonWriter &) = delete;

    JsonWriter &beginObject(Layout layout = Layout::Compact);
    JsonWriter &endObject();
    JsonWriter &beginArray(Layout layout = Layout::Compact);
    JsonWriter &endArray();
    // Inside an object: the key of the value that follows.
    JsonWriter &key(std::string_view name);

    JsonWriter &string(std::string_view utf8);
    JsonWriter &integer(std::int64_t number);
    // Always with a point or an exponent; NaN and infinities as JavaScript
    // spells them.
    JsonWriter &real(double number);
    JsonWriter &boolean(bool value);
    JsonWriter &null();
    // A property-list value (null when invalid), dictionaries in file order
    // and one entry a line, dates as {"date": "...Z"}, data as
    // {"data": "<base64>"}.
    JsonWriter &value(const Value &value);

    // A line break after a whole value, such as the end of a JSON line.
    JsonWriter &newLine();
    void flush();

private:
    struct Container
    {
        bool lines;
        bool empty;
    };
    void beforeItem();
    JsonWriter &begin(char bracket, Layout layout);
    JsonWriter &end(char bracket);

    std::ostream &m_out;
    std::string m_buffer;
    std::vector<Container> m_open;
    bool m_afterKey = false;
};

// The whole tree as JSON on its own lines, ending with a line break.
void writeJson(const Value &value, std::ostream &out);

// UTF-8 text as a JSON string, appended: in quotes, quotes and backslashes
// escaped, control characters as \b \f \n \r \t or \u00XX, the rest as it is.
void writeJsonString(std::string &out, std::string_view text);
void writeJsonString(std::ostream &out, std::string_view text);

} // namespace plist
