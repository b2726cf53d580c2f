// The property-list writer the preferences and the library share: its
// layout, and texts that must come back as they went in.
#include "plist/PlistXmlWriter.h"
#include "plist/Plist.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using Escapes = plist::XmlWriter::Escapes;

// The exact text expected ahead of the root element. The layout test compares the whole output
// with it, so a changed space or newline in the writer's opening lines fails there.
const std::string kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                            "<plist version=\"1.0\">\n";

TEST(PlistXmlWriter, LaysOutEachLevelOneTabInAndSpellsReferencesAsAsked)
{
    // All three modes escape the ampersand and angle brackets. The last two also spell the
    // carriage return as a reference, and only the last spells the double quotes.
    for (const auto &[escapes, spelled] :
         {std::pair(Escapes::Markup, std::string("\"A&amp;B\" &lt;C&gt;\r")),
          std::pair(Escapes::MarkupAndReturn, std::string("\"A&amp;B\" &lt;C&gt;&#13;")),
          std::pair(Escapes::MarkupQuoteAndReturn,
                    std::string("&quot;A&amp;B&quot; &lt;C&gt;&#13;"))}) {
        plist::XmlWriter xml(escapes);
        xml.open("dict");
        xml.key("Name");
        xml.string("\"A&B\" <C>\r");
        xml.key("List");
        xml.open("array");
        xml.integer(-12);
        xml.boolean(true);
        xml.empty("dict");
        // Zero seconds counts from the Unix epoch, hence the expected 1970-01-01T00:00:00Z.
        xml.date(0);
        // The two bytes of "hi" fill only three base64 digits, so "aGk" gets one "=" as padding.
        xml.data("hi");
        xml.close("array");
        xml.close("dict");
        EXPECT_EQ(xml.finish(), kHeader + "<dict>\n\t<key>Name</key>\n\t<string>" + spelled +
                                    "</string>\n\t<key>List</key>\n\t<array>\n"
                                    "\t\t<integer>-12</integer>\n\t\t<true/>\n\t\t<dict/>\n"
                                    "\t\t<date>1970-01-01T00:00:00Z</date>\n"
                                    "\t\t<data>aGk=</data>\n\t</array>\n</dict>\n</plist>\n");
    }
}

// Read back by our own reader, as a conforming XML reader reads it: only
// the spelled carriage return survives as one.
TEST(PlistXmlWriter, TextsComeBackAsTheyWentIn)
{
    // The columns differ only where a text holds a return: an XML reader turns a lone return, and
    // a return with its newline, into one newline, so "both\r\n" reads back as "both\n". The last
    // row mixes UTF-8 sequences of two, three and four bytes.
    const struct
    {
        std::string text;
        std::string markupOnly; // what a bare carriage return reads back as
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"&amp; is text, <b> too, ]]> and \"quotes\" 'single'",
         "&amp; is text, <b> too, ]]> and \"quotes\" 'single'"},
        {"tab\tline\nreturn\rboth\r\n", "tab\tline\nreturn\nboth\n"},
        {"\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80", "\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80"},
    };
    for (const auto &one : cases) {
        for (const Escapes escapes :
             {Escapes::Markup, Escapes::MarkupAndReturn, Escapes::MarkupQuoteAndReturn}) {
            SCOPED_TRACE(one.text + " (" + std::to_string(int(escapes)) + ")");
            plist::XmlWriter xml(escapes);
            xml.open("array");
            xml.string(one.text);
            xml.close("array");
            const plist::ReadResult read = plist::readBuffer(xml.finish());
            // A failed read must stop the test here, because the next check dereferences the
            // document.
            ASSERT_TRUE(read) << read.error.toString();
            EXPECT_EQ(read.document->root().at(0).string(),
                      escapes == Escapes::Markup ? one.markupOnly : one.text);
        }
    }
}

TEST(PlistXmlWriter, KnowsTheCharactersXmlCannotCarry)
{
    // Tab, newline and return, then both ends of each permitted range: 0x20 to 0xD7FF, 0xE000 to
    // 0xFFFD and 0x10000 to 0x10FFFF. The cast makes a failure print the code as a hex number.
    for (const char32_t c :
         {0x9u, 0xAu, 0xDu, 0x20u, 0xD7FFu, 0xE000u, 0xFFFDu, 0x10000u, 0x10FFFFu})
        EXPECT_TRUE(plist::isXmlCharacter(c)) << std::hex << std::uint32_t(c);
    // Mostly the nearest neighbours outside those ranges: 0x1F lies just below the space, 0xD800
    // and 0xDFFF bound the surrogates, and 0x110000 is one past the last code point.
    for (const char32_t c : {0x0u, 0x7u, 0x1Fu, 0xD800u, 0xDFFFu, 0xFFFEu, 0xFFFFu, 0x110000u})
        EXPECT_FALSE(plist::isXmlCharacter(c)) << std::hex << std::uint32_t(c);
}

} // namespace
