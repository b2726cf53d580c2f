/*
 * Builds an XML property list by appending to one string, line by line, with a depth counter as
 * the only record of nesting. Opening an element raises the depth and closing lowers it; nothing
 * checks that the names match, so the caller must pair them. Leaf values are turned into text and
 * pass through one routine, which copies plain text straight in and sends the rest through the
 * escaper.
 */
#include "plist/PlistXmlWriter.h"

#include "plist/Base64.h"
#include "plist/PlistDate.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace plist {

namespace {

std::string_view referenceFor(char c)
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\r':
        return "&#13;";
    }
    // Reached only for a character isSpecial() does not name. The two lists must agree: a
    // character added there without a case here would vanish from the output.
    return {};
}

} // namespace

bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

XmlWriter::XmlWriter(Escapes escapes, std::size_t expectedSize) : m_escapes(escapes)
{
    m_out.reserve(expectedSize);
    m_out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
             "<plist version=\"1.0\">\n";
}

XmlWriter::XmlWriter(NoHeader, int depth, Escapes escapes, std::size_t expectedSize)
    : m_depth(depth), m_escapes(escapes)
{
    m_out.reserve(expectedSize);
}

XmlWriter XmlWriter::fragment(int depth, Escapes escapes, std::size_t expectedSize)
{
    return XmlWriter(NoHeader{}, depth, escapes, expectedSize);
}

void XmlWriter::open(std::string_view element)
{
    indent();
    m_out.append("<").append(element).append(">\n");
    ++m_depth;
}

void XmlWriter::close(std::string_view element)
{
    // Lowered before indenting, so that the closing tag lines up with its opening one.
    --m_depth;
    indent();
    m_out.append("</").append(element).append(">\n");
}

void XmlWriter::empty(std::string_view element)
{
    indent();
    m_out.append("<").append(element).append("/>\n");
}

void XmlWriter::text(std::string_view element, std::string_view utf8)
{
    // Most texts have nothing to escape: the line is then made in one step.
    const std::size_t special = firstSpecial(utf8);
    const std::size_t depth = std::size_t(std::max(m_depth, 0));
    // Zero both for an empty text and for one that needs escaping, which is why the test below
    // also asks whether utf8 is empty.
    const std::size_t plain = special == std::string_view::npos ? utf8.size() : 0;
    // The 6 counts the characters < > </ > and the line feed. At depth 1, key with Name takes 1 +
    // 6 + 6 + 4 = 17 bytes.
    std::size_t at = m_out.size();
    // Room for the whole line of a plain text: the tabs, <element>, the
    // text, </element> and the line's end.
    m_out.resize(at + depth + 2 * element.size() + 6 + plain);
    char *out = m_out.data();
    const auto put = [&](std::string_view piece) {
        std::memcpy(out + at, piece.data(), piece.size());
        at += piece.size();
    };
    std::memset(out + at, '\t', depth);
    at += depth;
    put("<");
    put(element);
    put(">");
    if (plain || utf8.empty()) {
        put(utf8);
        put("</");
        put(element);
        put(">\n");
        m_out.resize(at);
        return;
    }
    // Drops the unused room, so that the escaped text follows the opening tag directly.
    m_out.resize(at);
    appendEscaped(utf8, special);
    m_out.append("</").append(element).append(">\n");
}

void XmlWriter::integer(std::int64_t value)
{
    // The longest value, the lowest 64-bit one, takes 20 characters. to_chars writes no
    // terminator, so the length comes from its end pointer.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text("integer", std::string_view(digits, std::size_t(end - digits)));
}

void XmlWriter::date(std::int64_t seconds)
{
    text("date", formatDate(seconds));
}

void XmlWriter::data(std::string_view bytes)
{
    text("data", encodeBase64(bytes));
}

std::string XmlWriter::takeText()
{
    std::string text = std::move(m_out);
    // A moved-from string has unspecified contents; clearing it makes the next piece start empty.
    m_out.clear();
    return text;
}

std::string XmlWriter::finish()
{
    m_out += "</plist>\n";
    return std::move(m_out);
}

void XmlWriter::indent()
{
    m_out.append(std::size_t(m_depth), '\t');
}

bool XmlWriter::isSpecial(char c) const
{
    return c == '&' || c == '<' || c == '>' ||
           (c == '"' && m_escapes == Escapes::MarkupQuoteAndReturn) ||
           (c == '\r' && m_escapes != Escapes::Markup);
}

std::size_t XmlWriter::firstSpecial(std::string_view utf8) const
{
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        // Every character to escape comes before '?': letters need no look.
        if (static_cast<unsigned char>(utf8[at]) < '?' && isSpecial(utf8[at]))
            return at;
    }
    return std::string_view::npos;
}

void XmlWriter::appendEscaped(std::string_view utf8, std::size_t special)
{
    // Runs of plain text are appended whole: most texts hold no special.
    std::size_t from = 0;
    for (std::size_t at = special; at < utf8.size(); ++at) {
        if (!isSpecial(utf8[at]))
            continue;
        // For a&b with special 1, this appends a and the reference, then from becomes 2 and the
        // last append adds b.
        m_out.append(utf8.substr(from, at - from)).append(referenceFor(utf8[at]));
        from = at + 1;
    }
    m_out.append(utf8.substr(from));
}

} // namespace plist
