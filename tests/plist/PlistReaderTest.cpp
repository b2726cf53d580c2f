/*
 * Checks the property-list reader by giving the same bytes to its different entries, from a file,
 * from memory and through small windows, and asking that they agree on the values or on the error.
 * Trees are compared as JSON text, failures as their message with its place. Fixtures on disk
 * supply readable and broken inputs, while generated documents reach limits that would be awkward
 * to keep as files: nesting, window edges, compact values and many key sequences. The last tests
 * turn to what goes out: dates, escaped strings and the piecewise JSON writer.
 */
#include "plist/Plist.h"
#include "plist/PlistDate.h"
#include "plist/PlistJson.h"
#include "plist/PlistTesting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The root comes from a build definition, so the tests find their fixtures whatever folder they
// are started from.
const fs::path kFixtures = fs::path(TONRIX_SOURCE_DIR) / "tests/plist/fixtures";

// Reads in binary so that line endings and invalid bytes reach the reader unchanged. A file that
// is empty or does not open gives an empty string, not an error.
std::string slurp(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A failed read gives an empty string, so two failures would compare equal here. Check the result
// first, or use outcome() where the error itself matters.
std::string json(const plist::ReadResult &result)
{
    std::ostringstream out;
    if (result)
        plist::writeJson(result.document->root(), out);
    return out.str();
}

// A file of our own in the build tree, for what must go through readFile.
fs::path writeTemporary(const std::string &name, const std::string &bytes)
{
    // An existing folder is no error for create_directories, and an existing file of the same name
    // is overwritten, so two documents needed at once must have different names.
    const fs::path folder = fs::path(TONRIX_BINARY_DIR) / "test-tmp/plist";
    fs::create_directories(folder);
    const fs::path path = folder / name;
    // The stream is a temporary that closes at the end of this statement, so the bytes are flushed
    // before the caller opens the returned path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Gives names relative to kFixtures, such as "valid/name.plist", and passes over the .json files
// that lie beside them.
std::vector<std::string> fixtureNames(const char *folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(kFixtures / folder)) {
        if (entry.path().extension() == ".plist")
            names.push_back(std::string(folder) + "/" + entry.path().filename().string());
    }
    // A directory is listed in no particular order. Sorting keeps the order of the parameterised
    // tests, which are told apart by index, the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// Valid and odd fixtures: each has the JSON it must give beside it.
class ReadableFixture : public testing::TestWithParam<std::string>
{
};

// The expected JSON is compared byte for byte, its line ends included. The file read is asserted
// first so that a failure shows the reader's error; a failed memory read shows up as an empty
// string that differs from the expected text.
TEST_P(ReadableFixture, GivesItsJsonFromFileAndFromMemory)
{
    const fs::path path = kFixtures / GetParam();
    const plist::ReadResult fromFile = plist::readFile(path.string());
    ASSERT_TRUE(fromFile) << fromFile.error.toString();
    const std::string expected = slurp(fs::path(path).replace_extension(".json"));
    EXPECT_EQ(json(fromFile), expected);
    EXPECT_EQ(json(plist::readBuffer(slurp(path))), expected);
}

// The parameters come from listing the folders as the tests are registered, so a new .plist with
// its .json beside it becomes a test without any change here.
INSTANTIATE_TEST_SUITE_P(Valid, ReadableFixture, testing::ValuesIn(fixtureNames("valid")));
INSTANTIATE_TEST_SUITE_P(Odd, ReadableFixture, testing::ValuesIn(fixtureNames("odd")));

// One expected failure: the fixture's name without its extension, and the exact place and message
// the reader must report. Lines and columns count from 1, and the message is compared without the
// position.
struct BrokenCase
{
    const char *file;
    std::size_t line;
    std::size_t column;
    const char *message;
};

// The header of the fixtures takes three lines; the interesting part starts
// on line 4.
const BrokenCase kBroken[] = {
    {"after-plist", 6, 1, "unexpected content after </plist>"},
    {"bom-column", 1, 17, "<integer> holds 'x'"}, // the byte-order mark is no column
    {"data-alphabet", 5, 7, "<data> holds invalid base64"},
    {"data-padding", 5, 7, "<data> holds invalid base64"},
    {"date-day", 5, 7, "<date> holds '2015-02-29T00:00:00Z'"},
    {"date-month", 5, 7, "<date> holds '2014-13-01T00:00:00Z'"},
    {"declared-entity", 3, 16, "unknown entity &boom;"},
    {"element-in-string", 5, 10, "unexpected <key> inside <string>"},
    {"empty-file", 1, 1, "the file holds no property list"},
    {"integer-range", 5, 10, "<integer> '9223372036854775808' is out of range"},
    {"integer-text", 5, 26, "<integer> holds 'abc'"},
    {"integer-underscore", 4, 17, "<integer> holds '1_000'"},
    {"invalid-utf8", 5, 12, "invalid UTF-8"},
    {"key-outside-dict", 5, 2, "<key> outside a dictionary"},
    {"key-without-value", 6, 1, "key 'lonely' has no value"},
    {"keys-in-a-row", 6, 2, "key 'a' has no value"},
    {"mismatched-end", 6, 1, "expected </array>, found </dict>"},
    {"nested-plist", 5, 1, "<plist> inside <plist>"},
    {"no-value", 4, 1, "<plist> holds no value"},
    {"nul-byte", 5, 10, "NUL character in text"},
    {"nul-reference", 5, 9, "invalid character reference &#0;"},
    {"overlong-utf8", 5, 9, "invalid UTF-8"},
    {"real-range", 4, 14, "<real> '1e999' is out of range"},
    {"real-text", 5, 9, "<real> holds '1.2.3'"},
    {"root-not-plist", 2, 1, "expected <plist>, found <dict>"},
    {"string-end", 5, 11, "expected </string>, found </integer>"},
    {"surrogate-reference", 5, 9, "invalid character reference &#xD800;"},
    {"surrogate-utf8", 5, 9, "invalid UTF-8"},
    {"text-between", 5, 15, "unexpected text 'stray ' inside <dict>"},
    {"true-with-text", 5, 7, "unexpected text 'yes' inside <true>"},
    {"truncated", 9, 33, "the file ends inside <string>"},
    {"two-values", 5, 1, "<plist> holds more than one value"},
    {"unknown-element", 5, 14, "unknown element <foo>"},
    {"unknown-entity", 5, 9, "unknown entity &nbsp;"},
    {"unterminated-comment", 6, 1, "the file ends inside a comment"},
    {"utf8-after-plist", 6, 6, "invalid UTF-8"},
    {"utf8-in-attribute", 3, 20, "invalid UTF-8"},
    {"utf8-in-doctype", 2, 33, "invalid UTF-8"},
    {"utf8-in-instruction", 2, 8, "invalid UTF-8"},
    {"value-without-key", 5, 2, "expected <key> in <dict>, found <string>"},
};

TEST(BrokenFixtures, NameWhereAndWhatFromFileAndFromMemory)
{
    // Comparing the counts catches a fixture that was added without a row, and the existence check
    // in the loop catches a row whose fixture is gone.
    EXPECT_EQ(std::size(kBroken), fixtureNames("broken").size())
        << "every broken fixture has a row";
    for (const BrokenCase &row : kBroken) {
        SCOPED_TRACE(row.file);
        const fs::path path = kFixtures / "broken" / (std::string(row.file) + ".plist");
        ASSERT_TRUE(fs::exists(path));
        // Both ways of reading must place the fault at the same line and column, so the position
        // may not depend on how the bytes arrive.
        for (const plist::ReadResult &result :
             {plist::readFile(path.string()), plist::readBuffer(slurp(path))}) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error.line, row.line);
            EXPECT_EQ(result.error.column, row.column);
            EXPECT_EQ(result.error.message, row.message);
        }
    }
}

// Unlike json(), this keeps failures apart: a successful read gives its JSON and a failed one its
// error with the position. Two reads can therefore be compared without knowing beforehand which
// fixtures are meant to fail.
std::string outcome(const plist::ReadResult &result)
{
    return result ? json(result) : result.error.toString();
}

// Every fixture read through small windows, so that each token meets a
// window edge somewhere, gives what reading it whole gives.
TEST(Reader, SmallWindowsGiveTheSameAsMemory)
{
    for (const char *folder : {"valid", "odd", "broken"}) {
        for (const std::string &name : fixtureNames(folder)) {
            SCOPED_TRACE(name);
            const std::string bytes = slurp(kFixtures / name);
            // Reading from memory sets the expected text, so this test needs neither the .json
            // files nor the rows of kBroken.
            const std::string expected = outcome(plist::readBuffer(bytes));
            // Sizes close together, such as 128, 129 and 131, shift the edges by a few bytes, so a
            // token that one size leaves in one piece can be split by another.
            for (std::size_t window : {128, 129, 131, 157, 200, 256, 1000})
                EXPECT_EQ(outcome(plist::detail::readThroughWindow(bytes, window)), expected)
                    << "window " << window;
        }
    }
}

std::string wrap(const std::string &body)
{
    return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

TEST(Reader, NestingStopsAt512Levels)
{
    // Builds the given number of containers, arrays at even depths and dictionaries at odd ones,
    // around a single <true/>. The closing loop runs backwards with the same parity test, so every
    // end tag matches its start.
    auto nested = [](int levels) {
        std::string body;
        for (int i = 0; i < levels; ++i)
            body += i % 2 ? "<dict><key>k</key>" : "<array>";
        body += "<true/>";
        for (int i = levels - 1; i >= 0; --i)
            body += i % 2 ? "</dict>" : "</array>";
        return wrap(body);
    };
    // The innermost <true/> does not count as a level: 512 containers around it are still
    // accepted.
    EXPECT_TRUE(plist::readBuffer(nested(512)));
    const plist::ReadResult deep = plist::readBuffer(nested(513));
    ASSERT_FALSE(deep);
    // Index 512 is even, so the container refused is an <array>, and the error points at the start
    // of its tag: 256 * 7 + 256 * 18 + 1 = column 6401.
    EXPECT_EQ(deep.error.message, "nesting deeper than 512 levels");
    EXPECT_EQ(deep.error.line, 3u);
    // 256 "<array>" and 256 "<dict><key>k</key>" come before the 513th.
    EXPECT_EQ(deep.error.column, 256u * 7 + 256u * 18 + 1);

    // A runaway file must not take the stack with it either.
    std::string runaway = "<plist>";
    // Nothing closes these arrays, so the text would be refused for that alone. What matters is
    // that the call returns at all.
    for (int i = 0; i < 100000; ++i)
        runaway += "<array>";
    EXPECT_FALSE(plist::readBuffer(runaway));
}

// Text of every kind laid across the 1 MiB window's edges: reading the file
// through the window must give what reading it whole in memory gives.
TEST(Reader, FileWindowEdgesChangeNothing)
{
    // Multi-byte characters, references, line endings, CDATA and comments are all sequences that
    // an edge can cut in the middle.
    const std::string pieces[] = {"plain", "&amp;", "&#x1F3B5;",      "é",          "東京",  "🎵",
                                  "\r\n",  "\r",    "<![CDATA[<&]]>", "<!-- c -->", "&#233;"};
    std::string body = "<dict>\n";
    std::size_t n = 0;
    while (body.size() < 3 * 1024 * 1024) {
        // The running number n makes every key different, which the size check below relies on.
        body += "\t<key>k" + std::to_string(n % 97) + "_" + std::to_string(n) + "</key>";
        switch (n % 5) {
        case 0:
            body += "<integer>" + std::to_string(n * 7919) + "</integer>\n";
            break;
        case 1:
            body += "<date>2014-01-07T12:00:00Z</date>\n";
            break;
        case 2:
            body += "<data>QUJD\n\tREVG</data>\n";
            break;
        case 3:
            // n grows by 5 between visits to this case, so its parity alternates: 3 gives <true/>,
            // 8 gives <false /> with its inner space, 13 gives <true/> again.
            body += n % 2 ? "<true/>\n" : "<false />\n";
            break;
        default: {
            body += "<string>";
            // The count and the starting piece both follow n. For n = 4 the string holds pieces 4
            // to 7, from "東京" to the lone carriage return; for n = 69 the count is 0 and the
            // string is empty.
            for (std::size_t i = 0; i < n % 23; ++i)
                body += pieces[(n + i) % std::size(pieces)];
            body += "</string>\n";
        }
        }
        ++n;
    }
    // This string is longer than two 1 MiB windows, so no single window can hold it. The reference
    // after it checks that decoding goes on correctly once the long run ends.
    body += "\t<key>long</key><string>" + std::string(2 * 1024 * 1024 + 17, 'x') +
            "&lt;</string>\n</dict>";
    const std::string bytes = wrap(body);
    const plist::ReadResult whole = plist::readBuffer(bytes);
    ASSERT_TRUE(whole) << whole.error.toString();
    // The loop wrote n entries with distinct keys, and "long" is the one more.
    EXPECT_EQ(whole.document->root().size(), n + 1);
    const plist::ReadResult windowed =
        plist::readFile(writeTemporary("edges.plist", bytes).string());
    ASSERT_TRUE(windowed) << windowed.error.toString();
    EXPECT_EQ(json(windowed), json(whole));
    // A window of 4093 bytes puts far more edges into the same bytes than the 1 MiB one does.
    EXPECT_EQ(json(plist::detail::readThroughWindow(bytes, 4093)), json(whole));

    // A fault far past the first window is placed the same way by both.
    const std::string broken =
        bytes.substr(0, bytes.size() - 40) + "<integer>x</integer></dict></plist>";
    // The last 31 bytes are "&lt;", the end tags and their line breaks, so cutting 40 also takes
    // nine x's. The long string is left open and the added <integer> falls inside it.
    const plist::ReadResult a = plist::readBuffer(broken);
    const plist::ReadResult b =
        plist::readFile(writeTemporary("edges-broken.plist", broken).string());
    ASSERT_FALSE(a);
    ASSERT_FALSE(b);
    // The texts can match only if an error with a position leaves out the file's name, since the
    // memory read knows of none.
    EXPECT_EQ(a.error.toString(), b.error.toString());
    // Makes sure the fault really lies deep in the document, where the line count has been carried
    // over many window changes.
    EXPECT_GT(a.error.line, 10000u);
}

TEST(Reader, MissingFileIsAnErrorWithoutPosition)
{
    const plist::ReadResult result = plist::readFile("/nonexistent/folder/Library.xml");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error.line, 0u);
    EXPECT_NE(result.error.toString().find("/nonexistent/folder/Library.xml"), std::string::npos);

    // A folder opens, but nothing can be read from it.
    const plist::ReadResult folder = plist::readFile(kFixtures.string());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error.message, "the file could not be read");
}

TEST(Values, LookupsAndNeutralAnswers)
{
    std::string body =
        "<dict><key>Name</key><string>Blue</string><key>Year</key><integer>1998</integer>"
        "<key>Tracks</key><dict>";
    // Large enough for the sorted key index, with a repeated key inside.
    for (int id = 1; id <= 300; ++id)
        body += "<key>" + std::to_string(id) + "</key><dict><key>Track ID</key><integer>" +
                std::to_string(id) + "</integer></dict>";
    body += "<key>7</key><string>seven "
            "again</string></dict><key>List</key><array><real>1.5</real><true/></array>"
            "</dict>";
    const plist::ReadResult result = plist::readBuffer(wrap(body));
    ASSERT_TRUE(result) << result.error.toString();
    const plist::Document &document = *result.document;
    const plist::Value root = document.root();

    EXPECT_EQ(root["Name"].string(), "Blue");
    EXPECT_EQ(root["Year"].integer(), 1998);
    EXPECT_EQ(root.keyAt(1), "Year");
    EXPECT_EQ(root.at(1), root["Year"]);
    // A key looked up once by its text can then be used as an id. find() with the id must reach
    // the same value as the lookup by text, and a key the document does not hold has no id.
    const std::optional<plist::KeyId> year = document.keyId("Year");
    ASSERT_TRUE(year);
    EXPECT_EQ(root.find(*year), root["Year"]);
    EXPECT_EQ(document.keyText(*year), "Year");
    EXPECT_FALSE(document.keyId("Absent"));

    const plist::Value tracks = root["Tracks"];
    // The second "7" does not add an entry. It replaces the value and keeps the first one's place,
    // so the size stays 300 and the key is still at index 6.
    EXPECT_EQ(tracks.size(), 300u);
    EXPECT_EQ(tracks["250"]["Track ID"].integer(), 250);
    EXPECT_EQ(tracks["1"]["Track ID"].integer(), 1);
    EXPECT_EQ(tracks["7"].string(), "seven again");
    EXPECT_EQ(tracks.keyAt(6), "7");
    EXPECT_FALSE(tracks["301"]);
    EXPECT_FALSE(tracks["Name"]); // a key of another dictionary

    const plist::Value list = root["List"];
    EXPECT_EQ(list.at(0).real(), 1.5);
    EXPECT_TRUE(list.at(1).boolean());
    EXPECT_FALSE(list.at(2));

    // Asking the wrong type, or nothing, answers neutral values.
    const plist::Value name = root["Name"];
    const plist::Value nothing = root["Missing"];
    // One value has the wrong type and the other does not exist, and both must answer alike, so
    // callers can chain lookups without testing each step. string() is left out of the loop
    // because name really is a string.
    for (const plist::Value &value : {name, nothing}) {
        EXPECT_EQ(value.integer(), 0);
        EXPECT_EQ(value.real(), 0.0);
        EXPECT_FALSE(value.boolean());
        EXPECT_EQ(value.date(), 0);
        EXPECT_TRUE(value.data().empty());
        EXPECT_EQ(value.size(), 0u);
        EXPECT_FALSE(value.at(0));
        EXPECT_TRUE(value.keyAt(0).empty());
        EXPECT_FALSE(value["x"]);
    }
    EXPECT_TRUE(nothing.string().empty());
    // A missing value and an empty string both give empty text; the type test tells them apart.
    EXPECT_FALSE(nothing.isString());
    EXPECT_FALSE(list["x"]);
    EXPECT_TRUE(list.keyAt(0).empty());
}

TEST(Values, RepeatedScalarsShareNodes)
{
    // The negative number differs from its neighbour only in sign, so sharing that lost the sign
    // would show here.
    const plist::ReadResult result = plist::readBuffer(
        wrap("<array><string>MPEG audio file</string><string>MPEG audio file</string>"
             "<integer>44100</integer><integer>44100</integer><integer>-44100</integer></array>"));
    ASSERT_TRUE(result);
    const plist::Value array = result.document->root();
    EXPECT_EQ(array.at(0), array.at(1));
    EXPECT_EQ(array.at(2), array.at(3));
    EXPECT_NE(array.at(2), array.at(4));
    EXPECT_EQ(array.at(4).integer(), -44100);
}

// Small numbers and dates live in the links that name them, small
// containers keep their links in their node, and one-entry dictionaries are
// shared: on each side of every edge a value must read as itself.
TEST(Values, CompactFormsReadAsTheirValues)
{
    struct Number
    {
        const char *element;
        const char *text;
        plist::Type type;
        std::int64_t value;
    };
    // The rows sit on both sides of 0 and of 2^30 - 1, for dates counted from 2001-01-01, which is
    // 978307200. For example, 1073741823 seconds are 12427 days and 49023 seconds, which leads to
    // 2035-01-10 at 13:37:03.
    const Number numbers[] = {
        {"integer", "0", plist::Type::Integer, 0},
        {"integer", "1073741823", plist::Type::Integer, 1073741823}, // 2^30 - 1
        {"integer", "1073741824", plist::Type::Integer, 1073741824},
        {"integer", "-1", plist::Type::Integer, -1},
        {"integer", "3757993666", plist::Type::Integer, 3757993666},
        {"date", "2001-01-01T00:00:00Z", plist::Type::Date, 978307200},
        {"date", "2000-12-31T23:59:59Z", plist::Type::Date, 978307199},
        {"date", "2035-01-10T13:37:03Z", plist::Type::Date, 978307200 + 1073741823},
        {"date", "2035-01-10T13:37:04Z", plist::Type::Date, 978307200 + 1073741824},
        {"date", "1970-01-01T00:00:00Z", plist::Type::Date, 0},
    };
    std::string body = "<array>";
    for (const Number &number : numbers)
        body += std::string("<") + number.element + ">" + number.text + "</" + number.element + ">";
    body += "<array/><array><true/></array><array><integer>1</integer><integer>2</integer></array>"
            "<array><integer>1</integer><integer>2</integer><integer>3</integer></array>"
            "<dict/><dict><key>Track ID</key><integer>5</integer></dict>"
            "<dict><key>Track ID</key><integer>5</integer></dict>"
            "<dict><key>Track ID</key><integer>6</integer></dict>"
            "<dict><key>a</key><integer>1</integer><key>a</key><integer>5</integer></dict>"
            "<dict><key>a</key><integer>5</integer></dict>"
            "<dict><key>Track ID</key><integer>5</integer><key>b</key><true/></dict>"
            "</array>";
    const plist::ReadResult result = plist::readBuffer(wrap(body));
    ASSERT_TRUE(result) << result.error.toString();
    const plist::Value root = result.document->root();

    // Walks the root in the order in which the body was built: ten numbers, four arrays, seven
    // dictionaries. An element added to the body needs its own step here, or all later checks read
    // the wrong value.
    std::size_t i = 0;
    for (const Number &number : numbers) {
        SCOPED_TRACE(number.text);
        const plist::Value value = root.at(i++);
        EXPECT_EQ(value.type(), number.type);
        const bool isDate = number.type == plist::Type::Date;
        // A date answers 0 as an integer and an integer answers 0 as a date. For the 1970 row the
        // date is 0 as well, so there only the type check tells a real date from a neutral answer.
        EXPECT_EQ(value.integer(), isDate ? 0 : number.value);
        EXPECT_EQ(value.date(), isDate ? number.value : 0);
        EXPECT_FALSE(value.isDict() || value.isArray() || value.isString());
        EXPECT_EQ(value.size(), 0u);
        EXPECT_FALSE(value.at(0));
        EXPECT_FALSE(value["Track ID"]);
        EXPECT_TRUE(value.keyAt(0).empty());
        // Integers are not converted: real() answers 0.0 even for 1073741823.
        EXPECT_EQ(value.real(), 0.0);
        EXPECT_TRUE(value.string().empty());
        // Going to the node and back must give the same value, also for numbers and dates that
        // live in a link.
        EXPECT_EQ(result.document->valueOfNode(value.node()), value);
    }

    for (std::size_t length = 0; length <= 3; ++length) {
        const plist::Value array = root.at(i++);
        ASSERT_TRUE(array.isArray());
        EXPECT_EQ(array.size(), length);
        // Starts at 1 because the one-element array holds a boolean, not the number 1. That
        // element is checked after the loop, where i is 14 and i - 3 = 11 is its index.
        for (std::size_t element = 1; element < length; ++element)
            EXPECT_EQ(array.at(element).integer(), static_cast<std::int64_t>(element + 1));
        EXPECT_FALSE(array.at(length));
    }
    EXPECT_TRUE(root.at(i - 3).at(0).boolean());

    const plist::Value empty = root.at(i++);
    const plist::Value five = root.at(i++);
    const plist::Value fiveAgain = root.at(i++);
    const plist::Value six = root.at(i++);
    const plist::Value merged = root.at(i++);
    const plist::Value a5 = root.at(i++);
    const plist::Value two = root.at(i++);
    EXPECT_TRUE(empty.isDict());
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_FALSE(empty["Track ID"]);
    EXPECT_EQ(five["Track ID"].integer(), 5);
    EXPECT_EQ(five.keyAt(0), "Track ID");
    EXPECT_TRUE(five.keyAt(1).empty());
    // Two dictionaries written apart with the same key and value compare equal, while a different
    // value under the same key must keep them distinct.
    EXPECT_EQ(five, fiveAgain);
    EXPECT_NE(five, six);
    EXPECT_EQ(six["Track ID"].integer(), 6);
    // A repeated key keeps its last value: the same dictionary as {a: 5}.
    EXPECT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged["a"].integer(), 5);
    EXPECT_EQ(merged, a5);
    EXPECT_EQ(two.size(), 2u);
    EXPECT_EQ(two["Track ID"].integer(), 5);
    EXPECT_TRUE(two["b"].boolean());
    EXPECT_EQ(two.keyAt(1), "b");
}

// Dictionaries with the same key sequence share it; past the number of
// sequences a document may keep, dictionaries hold their keys themselves.
TEST(Values, DictionariesOfOneKeySequenceAndPastTheLastShape)
{
    std::string body =
        "<array>"
        "<dict><key>a</key><integer>1</integer><key>b</key><string>x</string></dict>"
        "<dict><key>a</key><integer>2</integer><key>b</key><string>y</string></dict>"
        "<dict><key>b</key><integer>3</integer><key>a</key><integer>4</integer></dict>"
        "<dict><key>a</key><integer>5</integer><key>b</key><integer>6</integer>"
        "<key>a</key><integer>7</integer></dict>";
    // Each dictionary below has a key sequence of its own.
    constexpr int kDistinct = 70000;
    // The number in the key makes each sequence new, while the shared second key "z" shows that a
    // common key alone does not make two sequences the same.
    for (int i = 0; i < kDistinct; ++i)
        body += "<dict><key>k" + std::to_string(i) + "</key><integer>" + std::to_string(i) +
                "</integer><key>z</key><true/></dict>";
    body += "</array>";
    const plist::ReadResult result = plist::readBuffer(wrap(body));
    ASSERT_TRUE(result) << result.error.toString();
    const plist::Value root = result.document->root();

    const plist::Value first = root.at(0);
    const plist::Value second = root.at(1);
    const plist::Value reversed = root.at(2);
    const plist::Value repeated = root.at(3);
    EXPECT_EQ(first["a"].integer(), 1);
    EXPECT_EQ(first["b"].string(), "x");
    EXPECT_EQ(second["a"].integer(), 2);
    EXPECT_EQ(second["b"].string(), "y");
    EXPECT_EQ(second.keyAt(0), "a");
    EXPECT_EQ(second.keyAt(1), "b");
    EXPECT_TRUE(second.keyAt(2).empty());
    EXPECT_EQ(second.at(1), second["b"]);
    EXPECT_FALSE(second.at(2));
    // "z" is a key of this document, but not of this dictionary, so the lookup must miss.
    EXPECT_FALSE(second["z"]);
    // The same two keys in another order are another sequence, and positions follow the order in
    // the file: index 0 is "b" with 3.
    EXPECT_EQ(reversed.keyAt(0), "b");
    EXPECT_EQ(reversed["a"].integer(), 4);
    EXPECT_EQ(reversed.at(0).integer(), 3);
    // The keys a, b, a shrink to a, b. The last value, 7, takes the first place of "a", so it is
    // found both by key and at index 0.
    EXPECT_EQ(repeated.size(), 2u);
    EXPECT_EQ(repeated["a"].integer(), 7);
    EXPECT_EQ(repeated.at(0).integer(), 7);
    // Samples the first and the last dictionary and two on either side of 2^16 = 65536. Four
    // dictionaries come before them in the array, so number i is at index 4 + i.
    for (const int i : {0, 65530, 65540, kDistinct - 1}) {
        SCOPED_TRACE(i);
        const plist::Value dictionary = root.at(4 + static_cast<std::size_t>(i));
        const std::string key = "k" + std::to_string(i);
        EXPECT_EQ(dictionary.size(), 2u);
        EXPECT_EQ(dictionary.keyAt(0), key);
        EXPECT_EQ(dictionary[key].integer(), i);
        EXPECT_TRUE(dictionary["z"].boolean());
        EXPECT_EQ(dictionary.at(1), dictionary["z"]);
        EXPECT_FALSE(dictionary["k1"] && i != 1);
    }
}

TEST(Json, DatesAndEscapesAtTheirEdges)
{
    // Dates as printf's "%04lld-%02u-%02uT..." writes them, years of one
    // to five digits and before year 0 among them.
    for (const std::int64_t seconds :
         {std::int64_t{0}, std::int64_t{-1}, std::int64_t{951782400}, std::int64_t{-62135596800},
          std::int64_t{-62135596801}, std::int64_t{-62198755200}, std::int64_t{253402300799},
          std::int64_t{253402300800}, std::int64_t{1'000'000'000'000},
          std::int64_t{-1'000'000'000'000}}) {
        const std::string written = plist::formatDate(seconds);
        const auto parsed = plist::parseDate(written);
        // A date may be written that parseDate does not take back. Where it does, the seconds must
        // survive the round trip.
        if (parsed) {
            EXPECT_EQ(*parsed, seconds) << written;
        }
        // The search starts at index 1 to step over the minus sign of a negative year. In
        // "-001-01-01T00:00:00Z" it finds the hyphen at index 4, which gives the year "-001", its
        // sign counted in the four places.
        const std::string year = written.substr(0, written.find('-', 1));
        EXPECT_GE(year.size(), 4u) << written;
        // The part from the month's hyphen to the final Z is 16 characters long whatever the year,
        // so counting from the end works for five-digit years too.
        EXPECT_EQ(written.substr(written.size() - 16, 1), "-") << written;
    }
    EXPECT_EQ(plist::formatDate(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(plist::formatDate(-1), "1969-12-31T23:59:59Z");
    EXPECT_EQ(plist::formatDate(-62135596800), "0001-01-01T00:00:00Z");
    EXPECT_EQ(plist::formatDate(-62198755200), "-001-01-01T00:00:00Z");
    EXPECT_EQ(plist::formatDate(253402300800), "10000-01-01T00:00:00Z");

    std::string out;
    // Each call appends to out and adds no separator, so the three results stand side by side in
    // the expected text.
    plist::writeJsonString(out, "plain");
    plist::writeJsonString(out, "");
    plist::writeJsonString(out, "a\"b\\c\n\t\b\f\r\x01\x1f\xc3\xa9\x7f end");
    EXPECT_EQ(out, "\"plain\"\"\"\"a\\\"b\\\\c\\n\\t\\b\\f\\r\\u0001\\u001f\xc3\xa9\x7f end\"");
}

} // namespace

// The diagnostics' JSON built piece by piece: commas, nesting, the line
// layout, and a property-list value inside an object.
TEST(JsonWriter, BuildsOrderedObjectsAndArrays)
{
    const plist::ReadResult tree = plist::readBuffer(
        "<plist version=\"1.0\"><dict><key>b</key><integer>2</integer></dict></plist>");
    ASSERT_TRUE(tree);
    std::ostringstream out;
    {
        // The inner block ends the writer's life before the text is read, so the check sees the
        // final output.
        plist::JsonWriter json(out);
        json.beginObject()
            .key("z")
            .string("a \"q\"\n")
            .key("a")
            .beginArray()
            .integer(-3)
            .real(2)
            .boolean(false)
            .null()
            .beginObject()
            .endObject()
            .endArray()
            .key("lines")
            .beginArray(plist::JsonWriter::Layout::Lines)
            .integer(1)
            .integer(2)
            .endArray()
            .key("none")
            .beginArray(plist::JsonWriter::Layout::Lines)
            .endArray()
            .key("tree")
            .value(tree.document->root())
            .endObject()
            .newLine();
    }
    // The reals keep a decimal point, so 2 is written as 2.0. Lines puts each element on a line of
    // its own, but an empty array stays "[]". The tree's own line breaks are indented to fit
    // inside the object, and the final line break comes from newLine().
    EXPECT_EQ(out.str(),
              "{\"z\": \"a \\\"q\\\"\\n\", \"a\": [-3, 2.0, false, null, {}], "
              "\"lines\": [\n  1,\n  2\n], \"none\": [], \"tree\": {\n    \"b\": 2\n  }}\n");
}
