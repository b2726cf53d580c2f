#pragma once
// XML property lists written as they go, into one string: the preferences
// and the music library both write through it, so a library of many
// thousand tracks costs its text and no tree in between.

#include <cstdint>
#include <string>
#include <string_view>

namespace plist {

// Whether XML 1.0 can carry the character at all, even as a reference:
// tab, line feed, carriage return and everything from U+0020 on, but for
// the surrogates, U+FFFE and U+FFFF.
bool isXmlCharacter(char32_t c);

// The header (Apple's DOCTYPE, plist version 1.0) comes first, the root
// value at the left margin, each level one tab further in:
//
//   XmlWriter xml;
//   xml.open("dict");
//   xml.key("Name");
//   xml.string("Rock");
//   xml.close("dict");
//   const std::string text = xml.finish();
//
// Texts are UTF-8 of XML characters only; the caller replaces or refuses
// the others, as its own promise to its readers says.
class XmlWriter
{
public:
    // What a text spells as a reference besides & < and >, which every
    // writer must. A bare carriage return is read back as a line feed (XML
    // readers end lines so), so both the preferences and the library spell
    // it as a reference; the preferences also spell '"', which the library
    // writes as it is, as iTunes does.
    enum class Escapes
    {
        Markup,
        MarkupAndReturn,
        MarkupQuoteAndReturn
    };

    explicit XmlWriter(Escapes escapes = Escapes::Markup, std::size_t expectedSize = 0);

    // A run of values made apart from the document, as on another thread,
    // to stand where the document's writer is `depth` levels in: no header
    // and no </plist>.
    static XmlWriter fragment(int depth, Escapes escapes = Escapes::Markup,
                              std::size_t expectedSize = 0);
    int depth() const { return m_depth; }
    std::size_t size() const { return m_out.size(); } // of the text not yet taken
    // The text made so far; the writer goes on after it, at its depth. A
    // large text comes in pieces so, with a fragment's text between them.
    std::string takeText();

    // <element> on a line of its own; what follows is one tab further in.
    void open(std::string_view element);
    void close(std::string_view element);
    // <element/>, as <true/> or an empty <dict/>.
    void empty(std::string_view element);
    // <element>text</element>, the text escaped.
    void text(std::string_view element, std::string_view utf8);

    void key(std::string_view utf8) { text("key", utf8); }
    void string(std::string_view utf8) { text("string", utf8); }
    void integer(std::int64_t value);
    void boolean(bool value) { empty(value ? "true" : "false"); }
    // Seconds since 1970 as "YYYY-MM-DDTHH:MM:SSZ".
    void date(std::int64_t seconds);
    // Base64 on one line.
    void data(std::string_view bytes);

    // The whole text, closed with </plist>; the writer is used up.
    std::string finish();

private:
    struct NoHeader
    {
    };
    XmlWriter(NoHeader, int depth, Escapes escapes, std::size_t expectedSize);

    void indent();
    bool isSpecial(char c) const;
    // The place of the first character to escape; npos for none.
    std::size_t firstSpecial(std::string_view utf8) const;
    // `utf8`, escaped, whose first character to escape is at `special`.
    void appendEscaped(std::string_view utf8, std::size_t special);

    std::string m_out;
    int m_depth = 0;
    Escapes m_escapes;
};

} // namespace plist
