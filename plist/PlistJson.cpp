#include "plist/PlistJson.h"

#include "plist/Base64.h"
#include "plist/PlistDate.h"

#include <charconv>
#include <cmath>
#include <string>

namespace plist {

namespace {

class JsonWriter
{
public:
    explicit JsonWriter(std::ostream &out) : m_out(out) {}
    ~JsonWriter() { flush(); }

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
            writeString(value.string());
            break;
        case Type::Integer: {
            char text[24];
            const auto result = std::to_chars(text, text + sizeof text, value.integer());
            m_buffer.append(text, result.ptr);
            break;
        }
        case Type::Real:
            writeReal(value.real());
            break;
        case Type::Boolean:
            m_buffer += value.boolean() ? "true" : "false";
            break;
        case Type::Date:
            m_buffer += "{\"date\": \"";
            m_buffer += formatDate(value.date());
            m_buffer += "\"}";
            break;
        case Type::Data:
            m_buffer += "{\"data\": \"";
            m_buffer += encodeBase64(value.data());
            m_buffer += "\"}";
            break;
        }
        if (m_buffer.size() > kFlushAt)
            flush();
    }

    void newLine() { m_buffer.push_back('\n'); }

private:
    static constexpr std::size_t kFlushAt = 1 << 16;

    void flush()
    {
        m_out.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
        m_buffer.clear();
    }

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
            writeString(dict.keyAt(i));
            m_buffer += ": ";
            write(dict.at(i), indent + 1);
        }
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

    void writeReal(double real)
    {
        // JSON has no NaN or infinities; these are the tokens JavaScript and
        // Python's json module read.
        if (std::isnan(real)) {
            m_buffer += "NaN";
            return;
        }
        if (std::isinf(real)) {
            m_buffer += real < 0 ? "-Infinity" : "Infinity";
            return;
        }
        char text[32];
        const auto result = std::to_chars(text, text + sizeof text, real);
        const std::string_view shortest(text, static_cast<std::size_t>(result.ptr - text));
        m_buffer += shortest;
        if (shortest.find_first_of(".e") == std::string_view::npos)
            m_buffer += ".0";
    }

    void writeString(std::string_view text) { plist::writeJsonString(m_buffer, text); }

    std::ostream &m_out;
    std::string m_buffer;
};

} // namespace

void writeJsonString(std::string &out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char c : text) {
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
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 15]);
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

void writeJsonString(std::ostream &out, std::string_view text)
{
    std::string quoted;
    writeJsonString(quoted, text);
    out << quoted;
}

void writeJson(const Value &value, std::ostream &out)
{
    if (!value.isValid())
        return;
    JsonWriter writer(out);
    writer.write(value, 0);
    writer.newLine();
}

} // namespace plist
