// The streaming XML property-list reader: one pass through the input, one
// reader per element, building the compact tree as it goes.

#include "plist/Base64.h"
#include "plist/Plist.h"
#include "plist/PlistDate.h"
#include "plist/PlistSource.h"
#include "plist/PlistTesting.h"
#include "plist/PlistTree.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plist {

namespace {

using detail::Node;
using detail::Source;

// The root value is level 1, and each nested container goes through readValue and readDict or
// readArray once more, so this bound also limits the call stack. A container at level 512 is read,
// one at level 513 ends in an error.
constexpr int kMaxDepth = 512;

// The values index the arrays of ElementPatterns and are cast to and from int, so Unknown must
// stay 0 and the rest must follow without gaps. A new element needs its name in elementName, a
// higher kElements and a case in readValue, and a letter in readTag's switch if it is to take the
// fast path.
enum class Element : std::uint8_t
{
    Unknown,
    Plist,
    Dict,
    Array,
    Key,
    String,
    Integer,
    Real,
    True,
    False,
    Date,
    Data
};

// The tag patterns are built from these names at compile time, so the fast and the slow tag paths
// share one spelling. Unknown gives "?", which is fit for messages only.
constexpr const char *elementName(Element element)
{
    switch (element) {
    case Element::Plist:
        return "plist";
    case Element::Dict:
        return "dict";
    case Element::Array:
        return "array";
    case Element::Key:
        return "key";
    case Element::String:
        return "string";
    case Element::Integer:
        return "integer";
    case Element::Real:
        return "real";
    case Element::True:
        return "true";
    case Element::False:
        return "false";
    case Element::Date:
        return "date";
    case Element::Data:
        return "data";
    case Element::Unknown:
        break;
    }
    return "?";
}

// Counts the enumerators of Element, Unknown included. It sizes the pattern arrays and ends the
// loops over elements, so it has to grow with the enumeration.
constexpr int kElements = 12;

// For the rare tag that the fast path leaves: the element of a name.
Element elementNamed(std::string_view name)
{
    // Starts at 1 so that the "?" of Unknown is not taken for a name. The comparison is exact and
    // minds case: "Dict" comes out as Unknown, which readTagSlowly reports as an error.
    for (int i = 1; i < kElements; ++i) {
        if (name == elementName(static_cast<Element>(i)))
            return static_cast<Element>(i);
    }
    return Element::Unknown;
}

// Works at any alignment, since memcpy makes no demand on the address. The caller has to know that
// eight bytes are readable from p.
std::uint64_t load64(const char *p)
{
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

// Byte classes of text content: what stops the copying of plain bytes.
enum : std::uint8_t
{
    // Has to be 0: makeTextClasses sets only the special bytes, and the others become plain by
    // being zero-initialised.
    kPlain,
    kMarkup,
    kAmpersand,
    kReturn,
    kHigh,
    kNul
};

constexpr std::array<std::uint8_t, 256> makeTextClasses()
{
    std::array<std::uint8_t, 256> table{};
    table['<'] = kMarkup;
    table['&'] = kAmpersand;
    table['\r'] = kReturn;
    table[0] = kNul;
    for (int c = 0x80; c < 0x100; ++c)
        table[c] = kHigh;
    return table;
}
constexpr auto kTextClass = makeTextClasses();

// The first byte from p on that is not plain text: sixteen at a time with
// SSE2 where the processor has it, eight at a time otherwise.
const char *skipPlain(const char *p, const char *end)
{
#if defined(__SSE2__)
    // Each of the three scans must stop at the same bytes: '<', '&', CR, NUL and anything from
    // 0x80 up. readTextSlowly looks the byte up in kTextClass and has no case for a plain one, so
    // a stop at a plain byte would keep it in its loop without moving on.
    const __m128i lt = _mm_set1_epi8('<'), amp = _mm_set1_epi8('&'), cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i stops =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, amp)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, zero)));
        // movemask of v itself flags the bytes >= 0x80.
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops) | _mm_movemask_epi8(v));
        // Bit n of the mask stands for byte p[n], so the number of trailing zero bits is the
        // distance to the first stop.
        if (mask)
            return p + std::countr_zero(mask);
        p += 16;
    }
#endif
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    // Sets the top bit of a zero byte. An XOR with a character repeated eight times turns that
    // character into zero first. With '<' as the third byte of the word, its flag is bit 23, and
    // 23 / 8 = 2 is the index to add to p.
    auto hasZero = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    while (end - p >= 8) {
        const std::uint64_t w = load64(p);
        const std::uint64_t stops = (w & highs) | hasZero(w) | hasZero(w ^ (ones * '<')) |
                                    hasZero(w ^ (ones * '&')) | hasZero(w ^ (ones * '\r'));
        // The lowest flagged byte is exact (borrows only run upwards).
        if (stops)
            return p + std::countr_zero(stops) / 8;
        p += 8;
    }
    // The last bytes, fewer than eight, go one at a time, as load64 would read past the end.
    // Reaching `end` means only that the window holds no further stop, not that the text is over.
    while (p < end && kTextClass[static_cast<unsigned char>(*p)] == kPlain)
        ++p;
    return p;
}

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The first byte from p on that is not XML whitespace.
const char *skipSpace(const char *p, const char *end)
{
    if (p < end && !isSpace(*p))
        return p; // a tag right after a tag, as in <key>..</key><string>
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), lf = _mm_set1_epi8('\n'),
                  cr = _mm_set1_epi8('\r');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i spaces =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, tab)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
        // movemask fills just the low 16 bits, so the inversion sets the upper ones as well.
        // Without the 0xffff, a block of sixteen spaces would look as if a non-space stood at
        // position 16, and the scan would end too early.
        const auto others = static_cast<unsigned>(~_mm_movemask_epi8(spaces)) & 0xffffu;
        if (others)
            return p + std::countr_zero(others);
        p += 16;
    }
#endif
    while (p < end && isSpace(*p))
        ++p;
    return p;
}

// Bytes from 0x80 up all count as name characters. skipAttributes checks that they form proper
// sequences; in an element name they can only lead to the unknown-element error.
constexpr std::array<bool, 256> makeNameChars()
{
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '_' || c == ':' || c == '-' || c == '.' || c >= 0x80;
    return table;
}
constexpr auto kNameChar = makeNameChars();

inline bool isNameChar(char c)
{
    // char may be signed, so a byte such as 0xC3 would be a negative index without the cast.
    return kNameChar[static_cast<unsigned char>(c)];
}

// Length of the well-formed UTF-8 sequence at p (lead byte >= 0x80), or 0
// when it is malformed, overlong, a surrogate or beyond U+10FFFF. available
// is how many bytes may be looked at.
std::size_t utf8SequenceLength(const unsigned char *p, std::size_t available)
{
    const unsigned char lead = p[0];
    std::size_t length;
    // The narrowed bounds shut out what the lead byte alone lets through: E0 80 80 is an overlong
    // form, ED A0 80 the surrogate U+D800, F0 80 80 80 overlong again and F4 90 80 80 is U+110000.
    // Leads C0 and C1 could only begin overlong pairs, which is why the two-byte range starts at
    // C2.
    unsigned char low = 0x80, high = 0xbf; // bounds of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0)
            low = 0xa0;
        else if (lead == 0xed)
            high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0)
            low = 0x90;
        else if (lead == 0xf4)
            high = 0x8f;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the available bytes gives 0 just like a malformed one.
    // readText therefore leaves both to the slow path, where takeUtf8Sequence asks for four bytes
    // before it judges.
    if (available < length)
        return 0;
    if (p[1] < low || p[1] > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((p[i] & 0xc0) != 0x80)
            return 0;
    }
    return length;
}

// Spreads the code over lead and continuation bytes, six bits to each continuation. U+00E9 takes
// the two-byte branch: 0xE9 >> 6 is 3, giving C3, and the low six bits 0x29 give A9. The caller
// must already have refused surrogates and codes above 0x10FFFF, as nothing is checked here.
void appendUtf8(std::string &out, std::uint32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xe0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xf0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
    }
}

std::string_view trimSpace(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// For messages: text shortened and kept printable.
std::string quoted(std::string_view text)
{
    // The limit counts bytes: 40 of them stand whole, 41 are cut and marked with dots. Line breaks
    // and other control characters turn into spaces, which keeps a message on one line.
    std::string out = "'";
    for (char c : text.substr(0, 40))
        out.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
    if (text.size() > 40)
        out += "...";
    out.push_back('\'');
    return out;
}

// Thrown by Reader::fail and caught in finish(), so it does not leave the reader's entry points.
// It carries a byte offset alone; line and column are worked out from that only once something has
// gone wrong, which spares the normal path any counting.
struct Failure
{
    std::uint64_t offset;
    std::string message;
};

// `offset` is where the '<' stood, so messages can point at the tag after the position has moved
// past it. `closing` and `empty` are never both set. When `empty` is set, there is no end tag to
// come and the element's reader must not look for one.
struct Tag
{
    Element element = Element::Unknown;
    bool closing = false; // </name>
    bool empty = false;   // <name/>
    std::uint64_t offset = 0;
};

// A tag is only handed out once its name is known.
std::string nameOf(const Tag &tag)
{
    return elementName(tag.element);
}

// Reads one document from m_in into m_tree by recursive descent. An element's reader is entered
// with the position just past the start tag, leaves it just past the end tag and returns a link,
// which is either a node index or an immediate value. Children wait on m_pending until their
// container closes. The first error throws Failure and ends the reading, so no method has to
// restore its state on the way out.
class Reader
{
public:
    Reader(Source &in, Document::Impl &tree) : m_in(in), m_tree(tree)
    {
        // The two boolean nodes are made once and readBoolean only hands out their links. Every
        // document therefore holds both, even one with no boolean in it.
        m_false = addNode(Type::Boolean, 0, 0);
        m_true = addNode(Type::Boolean, 0, 1);
    }

    void readDocument();

private:
    // Markup
    Tag readTag();
    [[gnu::noinline]] Tag readTagSlowly();
    Tag nextTag(const char *inside);
    [[gnu::noinline]] Tag nextTagSlowly(const char *inside);
    bool skipMisc(bool allowDoctype);
    void skipUntil(std::string_view terminator, const char *what);
    void skipDoctype();
    // Attributes are checked for form and then dropped; the one thing passed back is tag.empty,
    // set when the tag ends in "/>".
    void skipAttributes(Tag &tag);
    // At a byte >= 0x80: passes over its UTF-8 sequence, which must be
    // well-formed, and appends it to `text` when one is given.
    void takeUtf8Sequence(std::string *text = nullptr);
    void expectEnd(Element element);

    // Elements
    std::uint32_t readValue(const Tag &tag, int depth);
    std::uint32_t readDict(const Tag &tag, int depth);
    std::uint32_t readArray(const Tag &tag, int depth);
    std::uint32_t readString(const Tag &tag);
    KeyId readKey(const Tag &tag);
    std::uint32_t readInteger(const Tag &tag);
    std::uint32_t readReal(const Tag &tag);
    std::uint32_t readDate(const Tag &tag);
    std::uint32_t readData(const Tag &tag);
    std::uint32_t readBoolean(const Tag &tag);

    // Text content
    std::string_view readText(const Tag &tag);
    [[gnu::noinline]] std::string_view readTextSlowly(Element element, const char *from);
    void appendEntity();
    void appendCdata();
    bool atEndTag(Element element);

    // Tree
    std::uint32_t addNode(Type type, std::uint32_t count, std::int64_t integer);
    std::uint32_t addBytes(Type type, std::string_view bytes, std::uint64_t offset);
    std::uint32_t addContainer(Type type, std::size_t start, std::uint64_t offset);
    // A container of at most two links (after a dictionary's repeated keys
    // are merged), its links in the node.
    std::uint32_t addInlineContainer(Type type, std::size_t start, std::size_t links,
                                     std::uint32_t count, std::uint64_t offset);

    // Takes an offset noted earlier, for errors found only after the text has been read. The
    // overload without one reports the current position, so it must be called before moving past
    // the offending byte.
    [[noreturn]] void fail(std::uint64_t offset, std::string message)
    {
        throw Failure{offset, std::move(message)};
    }
    [[noreturn]] void fail(std::string message) { fail(here(), std::move(message)); }
    // Tells a read error apart from input that simply stops, since both look like the end to the
    // code that scans.
    [[noreturn]] void failAtEnd(const char *inside)
    {
        fail(m_in.failed() ? "the file could not be read to its end"
                           : std::string("the file ends inside ") + inside);
    }
    // Pointers into the window go stale when it is refilled, offsets into the input do not.
    // Positions kept for later messages are therefore kept in this form.
    std::uint64_t here() const { return m_in.offset(m_in.cur); }

    Source &m_in;
    Document::Impl &m_tree;
    std::uint32_t m_false = 0;
    std::uint32_t m_true = 0;
    std::string m_text;                   // text that could not be taken in place
    std::string m_bytes;                  // decoded data
    // Used as a stack shared by all nesting levels. A container notes the size at its start, and
    // its children are everything above that mark when it closes; addContainer then cuts the list
    // back to the mark, so the parent finds its own children undisturbed.
    std::vector<std::uint32_t> m_pending; // children of the open containers
    // An entry equal to m_pass means that the key has already come up in the dictionary being
    // closed. Raising m_pass forgets all keys at once, so nothing has to be cleared between
    // dictionaries. m_seen, m_seenAt and m_nextKey are indexed by KeyId and grow together in
    // readKey.
    std::vector<std::uint32_t> m_seen;    // per key: the dictionary pass that last saw it
    std::vector<std::uint32_t> m_seenAt;  // ... and at which entry
    std::uint32_t m_pass = 0;
    static constexpr KeyId kNoKey = UINT32_MAX;
    KeyId m_lastKey = kNoKey;
    std::vector<KeyId> m_nextKey; // per key: the key that followed it last

    // Immutable nodes are shared: a value met again recently reuses its node.
    // Libraries repeat many (kinds, genres, artists, bit rates, counts).
    struct ScalarSlot
    {
        std::int64_t value = 0;
        // UINT32_MAX marks an unused slot here and in the other two slot types. No node index can
        // equal it, because a link with its top bit set is an immediate value.
        std::uint32_t node = UINT32_MAX;
    };
    // Must be a power of two: readString masks with kShareSlots - 1, and addShared takes the
    // number of hash bits from countr_zero.
    static constexpr std::size_t kShareSlots = 4096;
    static constexpr std::size_t kShareLongest = 64;
    // Made on first use: most small documents never need them.
    std::vector<ScalarSlot> m_sharedIntegers;
    std::vector<ScalarSlot> m_sharedDates;
    struct StringSlot
    {
        std::uint32_t hash = 0;
        std::uint32_t node = UINT32_MAX;
        std::uint32_t length = 0;
        // Points at the arena's copy of the string, not at the input window, so it stays good
        // after the window has moved on.
        const char *bytes = nullptr;
    };
    std::vector<StringSlot> m_sharedStrings;
    std::uint32_t addShared(Type type, std::int64_t value, std::vector<ScalarSlot> &slots);

    // Dictionaries of one entry are shared whole, every one of them: a
    // library lists each track in several playlists, each time as the same
    // {"Track ID": n}.
    struct EntrySlot
    {
        KeyId key = 0;
        std::uint32_t link = 0;
        std::uint32_t node = UINT32_MAX;
    };
    std::vector<EntrySlot> m_sharedEntries;
    // Slots in use in m_sharedEntries, kept to decide when the table grows.
    std::size_t m_sharedEntryCount = 0;
    std::uint32_t *sharedEntry(KeyId key, std::uint32_t link);

    // The dictionaries' key sequences (Document::Impl::shapes), found by a
    // hash of their keys.
    std::vector<std::uint32_t> m_shapeSlots; // shape + 1, 0 for empty
    // m_shapeHashes and m_shapeCounts run parallel to m_tree.shapes: the same index names the same
    // shape in all three.
    std::vector<std::uint32_t> m_shapeHashes;
    std::vector<std::uint32_t> m_shapeCounts;
    // The shape of the keys of `count` (key, value) pairs, made when new;
    // nothing once the document has all the shapes it may.
    std::optional<std::uint16_t> shapeOf(const std::uint32_t *entries, std::uint32_t count);
    void growSharedEntries();
};

void Reader::readDocument()
{
    // ensure(3) has to come before the compare, as the window may hold fewer bytes. An input
    // shorter than that simply goes on to the checks below.
    if (m_in.ensure(3) && std::memcmp(m_in.cur, "\xEF\xBB\xBF", 3) == 0)
        m_in.cur += 3;
    // Prolog: declaration, comments, processing instructions, one DOCTYPE.
    while (skipMisc(true)) {
    }
    if (m_in.atEnd())
        fail(m_in.failed() ? "the file could not be read" : "the file holds no property list");
    if (*m_in.cur != '<')
        fail("expected <plist>");
    Tag tag = readTag();
    if (tag.element != Element::Plist || tag.closing)
        fail(tag.offset, "expected <plist>, found " + std::string(tag.closing ? "</" : "<") +
                             nameOf(tag) + ">");
    if (tag.empty)
        fail(tag.offset, "<plist> holds no value");
    // nextTag accepts any known tag, so an end tag must be ruled out before readValue, which looks
    // at the element alone and would take </dict> for the start of a dictionary.
    Tag value = nextTag("<plist>");
    if (value.closing)
        fail(value.offset, value.element == Element::Plist ? "<plist> holds no value"
                                                           : "unexpected </" + nameOf(value) + ">");
    m_tree.root = readValue(value, 1);
    Tag close = nextTag("<plist>");
    if (!close.closing || close.element != Element::Plist)
        fail(close.offset, "<plist> holds more than one value");
    // After </plist> only whitespace, comments and processing instructions may follow. skipMisc
    // takes one piece of markup per call, hence the loop.
    while (skipMisc(false)) {
    }
    if (!m_in.atEnd())
        fail("unexpected content after </plist>");
}

// Skips whitespace, one comment, processing instruction or (in the prolog)
// DOCTYPE; answers whether it skipped markup, so callers loop.
bool Reader::skipMisc(bool allowDoctype)
{
    // The loop relies on atEnd() to bring in more bytes when the window is used up but the input
    // is not. When skipMisc answers false, the position is at the first byte it could not pass, or
    // at the end, and the caller decides whether that is an error.
    for (;;) {
        while (m_in.cur < m_in.end && isSpace(*m_in.cur))
            ++m_in.cur;
        if (m_in.cur < m_in.end)
            break;
        if (m_in.atEnd())
            return false;
    }
    if (*m_in.cur != '<' || !m_in.ensure(2))
        return false;
    if (m_in.cur[1] == '?') {
        m_in.cur += 2;
        skipUntil("?>", "a processing instruction");
        return true;
    }
    if (m_in.cur[1] != '!')
        return false;
    if (m_in.ensure(4) && std::memcmp(m_in.cur, "<!--", 4) == 0) {
        m_in.cur += 4;
        skipUntil("-->", "a comment");
        return true;
    }
    if (allowDoctype && m_in.ensure(9) && std::memcmp(m_in.cur, "<!DOCTYPE", 9) == 0) {
        m_in.cur += 9;
        skipDoctype();
        return true;
    }
    return false;
}

// Outside text content too (comments, processing instructions, the
// DOCTYPE, attributes) a sequence must be as well-formed as in text.
void Reader::takeUtf8Sequence(std::string *text)
{
    // The sequence may straddle the edge of the window, so up to four bytes are asked for first.
    // The result is not checked: near the end of the input fewer may remain, and the length test
    // below covers that.
    m_in.ensure(4);
    const std::size_t length = utf8SequenceLength(reinterpret_cast<const unsigned char *>(m_in.cur),
                                                  static_cast<std::size_t>(m_in.end - m_in.cur));
    if (length == 0)
        fail("invalid UTF-8");
    if (text)
        text->append(m_in.cur, length);
    m_in.cur += length;
}

// Comments and processing instructions are rare and short: byte by byte.
void Reader::skipUntil(std::string_view terminator, const char *what)
{
    for (;;) {
        if (m_in.atEnd())
            failAtEnd(what);
        const unsigned char c = static_cast<unsigned char>(*m_in.cur);
        if (c >= 0x80) {
            takeUtf8Sequence();
            continue;
        }
        // The terminator has to start with an ASCII character, as bytes from 0x80 up are taken
        // care of above. After a failed compare only one byte is passed, so overlapping beginnings
        // are found: in "--->" the first '-' does not match, the second one starts "-->".
        if (c == static_cast<unsigned char>(terminator.front())) {
            if (!m_in.ensure(terminator.size()))
                failAtEnd(what);
            if (std::memcmp(m_in.cur, terminator.data(), terminator.size()) == 0) {
                m_in.cur += terminator.size();
                return;
            }
        }
        ++m_in.cur;
    }
}

// The DOCTYPE is passed over unread: no external DTD is fetched and nothing
// it declares is ever expanded.
void Reader::skipDoctype()
{
    // A '>' ends the DOCTYPE only outside quotes and outside the brackets of an internal subset.
    // Comments are skipped whole because an apostrophe in one, as in "don't", would otherwise open
    // a quote that swallows the closing '>'. Inside a quote "<!--" means nothing, which is why the
    // quote test comes first.
    char quote = 0;
    int brackets = 0;
    for (;;) {
        if (m_in.atEnd())
            failAtEnd("the DOCTYPE");
        const char c = *m_in.cur;
        if (static_cast<unsigned char>(c) >= 0x80) {
            takeUtf8Sequence();
            continue;
        }
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '<' && m_in.ensure(4) && std::memcmp(m_in.cur, "<!--", 4) == 0) {
            m_in.cur += 4;
            skipUntil("-->", "a comment");
            continue;
        } else if (c == '>' && brackets <= 0) {
            ++m_in.cur;
            return;
        }
        ++m_in.cur;
    }
}

// A short byte string, compared against the window 16 bytes at a time: the
// tags of the format are all shorter than that.
struct Pattern
{
    // `bits` holds the characters and `mask` has 0xff for each byte that counts. For "<key>" five
    // bytes of the first word are masked in and the whole second word is zero, so whatever follows
    // the tag is ignored. A default Pattern has an empty mask and matches anything.
    std::uint64_t bits[2] = {};
    std::uint64_t mask[2] = {};
    std::uint8_t length = 0;

    constexpr Pattern() = default;
    constexpr Pattern(const char *a, const char *b, const char *c)
    {
        // The parts are laid end to end, so "</", "key" and ">" become one six-byte pattern. More
        // than 16 characters would index past the two words, which the compiler refuses while it
        // evaluates kPatterns.
        for (const char *part : {a, b, c}) {
            for (; *part; ++part, ++length) {
                const int word = length / 8, shift = (length % 8) * 8; // little-endian
                bits[word] |= std::uint64_t{static_cast<unsigned char>(*part)} << shift;
                mask[word] |= std::uint64_t{0xff} << shift;
            }
        }
    }
    // p must have 16 readable bytes.
    bool at(const char *p) const
    {
        return ((load64(p) & mask[0]) ^ bits[0]) == 0 && ((load64(p + 8) & mask[1]) ^ bits[1]) == 0;
    }
};
static_assert(std::endian::native == std::endian::little,
              "the tag patterns are laid out little-endian");

struct ElementPatterns
{
    Pattern start[kElements]; // <name>
    Pattern empty[kElements]; // <name/>
    Pattern end[kElements];   // </name>
};

constexpr ElementPatterns makePatterns()
{
    ElementPatterns patterns{};
    // Index 0, Unknown, keeps its default patterns, which match any bytes. Code that looks up a
    // pattern must therefore have a known element in hand, as readTag makes sure before it
    // compares.
    for (int i = 1; i < kElements; ++i) {
        const char *name = elementName(static_cast<Element>(i));
        patterns.start[i] = Pattern("<", name, ">");
        patterns.empty[i] = Pattern("<", name, "/>");
        patterns.end[i] = Pattern("</", name, ">");
    }
    return patterns;
}
constexpr ElementPatterns kPatterns = makePatterns();

// At '<': reads a start or end tag.
Tag Reader::readTag()
{
    // Nearly every tag is a bare known name, whole in the window: the first
    // letters pick the one element it can be, and one compare settles it.
    if (m_in.end - m_in.cur >= 16) {
        const char *p = m_in.cur;
        const bool closing = p[1] == '/';
        const char *name = p + 1 + closing;
        Element element = Element::Unknown;
        // This is only a guess from a letter or two; the pattern compare below confirms it.
        // "<dog>" is guessed as a date or data element, matches none of that element's patterns
        // and goes to readTagSlowly, which names it in the error.
        switch (name[0]) {
        case 'k':
            element = Element::Key;
            break;
        case 's':
            element = Element::String;
            break;
        case 'i':
            element = Element::Integer;
            break;
        case 'd':
            // "dict" differs from the other two in its second letter, "date" and "data" differ
            // only in their fourth. The furthest byte looked at is p[5], well inside the 16
            // checked above.
            element = name[1] == 'i'   ? Element::Dict
                      : name[3] == 'e' ? Element::Date
                                       : Element::Data;
            break;
        case 't':
            element = Element::True;
            break;
        case 'f':
            element = Element::False;
            break;
        case 'a':
            element = Element::Array;
            break;
        case 'r':
            element = Element::Real;
            break;
        case 'p':
            element = Element::Plist;
            break;
        default:
            break;
        }
        if (element != Element::Unknown) {
            const int i = static_cast<int>(element);
            Tag tag;
            tag.element = element;
            // Taken before the position moves, so that it is the offset of the '<'.
            tag.offset = here();
            if (closing) {
                if (kPatterns.end[i].at(p)) {
                    tag.closing = true;
                    m_in.cur = p + kPatterns.end[i].length;
                    return tag;
                }
            } else if (kPatterns.start[i].at(p)) {
                m_in.cur = p + kPatterns.start[i].length;
                return tag;
            } else if (kPatterns.empty[i].at(p)) {
                tag.empty = true;
                m_in.cur = p + kPatterns.empty[i].length;
                return tag;
            }
        }
    }
    return readTagSlowly();
}

Tag Reader::readTagSlowly()
{
    Tag tag;
    tag.offset = here();
    // Has to come before `name` is set: a refill may move the bytes, and the name is scanned
    // without another one. 64 bytes cover '<', '/' and the longest name looked at, so a window
    // that still ends within the limit means that the input ends there.
    m_in.ensure(64);
    ++m_in.cur;
    if (m_in.cur < m_in.end && *m_in.cur == '/') {
        tag.closing = true;
        ++m_in.cur;
    }
    // Names are looked at through at most 48 bytes, whatever the window:
    // none of ours is longer, and the message must not depend on the window.
    constexpr std::ptrdiff_t kLongestName = 48;
    const char *name = m_in.cur;
    const char *limit = m_in.end - name > kLongestName ? name + kLongestName : m_in.end;
    while (m_in.cur < limit && isNameChar(*m_in.cur))
        ++m_in.cur;
    const std::string_view nameText(name, static_cast<std::size_t>(m_in.cur - name));
    // The scan ran into the limit rather than into a byte that ends the name, so the name is not
    // known to be whole. Either the input stops inside the tag, or the name fills all 48 bytes and
    // cannot be a known one; the dots in the message show that it was cut.
    if (m_in.cur == limit) {
        if (limit == m_in.end && m_in.atEnd())
            failAtEnd("a tag");
        if (limit != m_in.end || nameText.size() == kLongestName)
            fail(tag.offset, "unknown element <" + std::string(nameText) + "...>");
    }
    if (nameText.empty())
        fail(tag.offset, "malformed tag");
    tag.element = elementNamed(nameText);
    if (tag.element == Element::Unknown) {
        fail(tag.offset, "unknown element <" + std::string(nameText) + ">");
    }
    if (tag.closing) {
        // An end tag may have whitespace before its '>', as in "</dict >", but no attributes. This
        // form never matches a pattern, so it is always read here.
        while (!m_in.atEnd() && isSpace(*m_in.cur))
            ++m_in.cur;
        if (m_in.atEnd())
            failAtEnd("a tag");
        if (*m_in.cur != '>')
            fail("malformed end tag </" + nameOf(tag) + ">");
        ++m_in.cur;
        return tag;
    }
    if (m_in.cur < m_in.end && *m_in.cur == '>') {
        ++m_in.cur;
        return tag;
    }
    skipAttributes(tag);
    return tag;
}

void Reader::skipAttributes(Tag &tag)
{
    // Looks at the current byte without passing it, after giving atEnd() the chance to refill the
    // window. All reads here go through it because a tag may be longer than the window; for the
    // same reason no pointer into the window is kept.
    auto next = [this](const char *inside) {
        if (m_in.atEnd())
            failAtEnd(inside);
        return *m_in.cur;
    };
    for (;;) {
        // Noted before the spaces are skipped: an attribute must be set off from what precedes it,
        // so a="1"b="2" is refused. The endings '>' and "/>" need no space before them.
        const bool spaced = isSpace(next("a tag"));
        while (isSpace(next("a tag")))
            ++m_in.cur;
        char c = next("a tag");
        if (c == '>') {
            ++m_in.cur;
            return;
        }
        if (c == '/') {
            ++m_in.cur;
            if (next("a tag") != '>')
                fail("malformed tag <" + nameOf(tag) + ">");
            ++m_in.cur;
            tag.empty = true;
            return;
        }
        if (!spaced || !isNameChar(c))
            fail("malformed tag <" + nameOf(tag) + ">");
        while (isNameChar(next("a tag"))) {
            if (static_cast<unsigned char>(*m_in.cur) >= 0x80)
                takeUtf8Sequence();
            else
                ++m_in.cur;
        }
        while (isSpace(next("a tag")))
            ++m_in.cur;
        if (next("a tag") != '=')
            fail("malformed attribute in <" + nameOf(tag) + ">");
        ++m_in.cur;
        while (isSpace(next("a tag")))
            ++m_in.cur;
        const char quote = next("a tag");
        if (quote != '"' && quote != '\'')
            fail("malformed attribute in <" + nameOf(tag) + ">");
        ++m_in.cur;
        // Only the quote that opened the value closes it, so the other kind may stand inside.
        // References are not decoded, since the value is thrown away.
        while (next("an attribute") != quote) {
            if (*m_in.cur == '<')
                fail("'<' in an attribute value");
            if (static_cast<unsigned char>(*m_in.cur) >= 0x80)
                takeUtf8Sequence();
            else
                ++m_in.cur;
        }
        ++m_in.cur;
    }
}

// The next tag between elements, where only whitespace and comments may come
// first. The common case stays small enough to inline; the rest is apart.
inline Tag Reader::nextTag(const char *inside)
{
    m_in.cur = skipSpace(m_in.cur, m_in.end);
    // With 16 bytes at hand the second one can be looked at without a refill, and readTag can use
    // its patterns. Comments, processing instructions, stray text and the edge of the window all
    // go to nextTagSlowly, which starts over from the current position.
    if (m_in.end - m_in.cur >= 16 && m_in.cur[0] == '<' && m_in.cur[1] != '!' && m_in.cur[1] != '?')
        return readTag();
    return nextTagSlowly(inside);
}

Tag Reader::nextTagSlowly(const char *inside)
{
    for (;;) {
        m_in.cur = skipSpace(m_in.cur, m_in.end);
        if (m_in.cur == m_in.end) {
            // atEnd() answering false means that there are more bytes, so the whitespace scan
            // simply goes on in the refilled window.
            if (m_in.atEnd())
                failAtEnd(inside);
            continue;
        }
        if (*m_in.cur != '<') {
            const std::uint64_t at = here();
            // Fetches enough for the excerpt in the message, so that its length does not depend on
            // where the window happens to end.
            m_in.ensure(40);
            const char *stop = m_in.cur;
            while (stop < m_in.end && *stop != '<' && stop - m_in.cur < 40)
                ++stop;
            fail(at, "unexpected text " +
                         quoted({m_in.cur, static_cast<std::size_t>(stop - m_in.cur)}) +
                         " inside " + inside);
        }
        if (!m_in.ensure(2))
            failAtEnd(inside);
        const char second = m_in.cur[1];
        if (second == '!' || second == '?') {
            // With "<!" or "<?" at the position, skipMisc passes a comment or a processing
            // instruction and refuses the rest. A '[' as third character tells CDATA from other
            // markup, such as a DOCTYPE out of place, for the message.
            if (!skipMisc(false)) {
                fail(m_in.ensure(3) && m_in.cur[2] == '['
                         ? "unexpected CDATA inside " + std::string(inside)
                         : "unexpected markup inside " + std::string(inside));
            }
            continue;
        }
        return readTag();
    }
}

std::uint32_t Reader::readValue(const Tag &tag, int depth)
{
    // The tag must be a start tag or an empty one, which the callers check first. A <key> gets
    // here from an array or straight from <plist>, since readDict handles its own keys.
    switch (tag.element) {
    case Element::Dict:
        return readDict(tag, depth);
    case Element::Array:
        return readArray(tag, depth);
    case Element::String:
        return readString(tag);
    case Element::Integer:
        return readInteger(tag);
    case Element::Real:
        return readReal(tag);
    case Element::True:
    case Element::False:
        return readBoolean(tag);
    case Element::Date:
        return readDate(tag);
    case Element::Data:
        return readData(tag);
    case Element::Key:
        fail(tag.offset, "<key> outside a dictionary");
    case Element::Plist:
        fail(tag.offset, "<plist> inside <plist>");
    case Element::Unknown:
        break;
    }
    fail(tag.offset, "unknown element <" + nameOf(tag) + ">");
}

std::uint32_t Reader::readDict(const Tag &tag, int depth)
{
    if (depth > kMaxDepth)
        fail(tag.offset, "nesting deeper than " + std::to_string(kMaxDepth) + " levels");
    // Marks where this dictionary's pairs begin on the shared stack. Nested containers push above
    // the mark and cut back to their own before they return.
    const std::size_t start = m_pending.size();
    if (!tag.empty) {
        for (;;) {
            Tag key = nextTag("<dict>");
            if (key.closing) {
                if (key.element != Element::Dict)
                    fail(key.offset, "expected </dict>, found </" + nameOf(key) + ">");
                break;
            }
            if (key.element != Element::Key)
                fail(key.offset, "expected <key> in <dict>, found <" + nameOf(key) + ">");
            const KeyId id = readKey(key);
            Tag value = nextTag("<dict>");
            if (value.closing || value.element == Element::Key)
                fail(value.offset, "key " + quoted(m_tree.keys.text(id)) + " has no value");
            // The pair is pushed after the value has been read, so a nested container has already
            // removed its children and key and link end up side by side. A repeated key is kept
            // here as a second pair; addContainer merges them.
            const std::uint32_t node = readValue(value, depth + 1);
            m_pending.push_back(id);
            m_pending.push_back(node);
        }
    }
    return addContainer(Type::Dict, start, tag.offset);
}

std::uint32_t Reader::readArray(const Tag &tag, int depth)
{
    if (depth > kMaxDepth)
        fail(tag.offset, "nesting deeper than " + std::to_string(kMaxDepth) + " levels");
    const std::size_t start = m_pending.size();
    if (!tag.empty) {
        for (;;) {
            Tag item = nextTag("<array>");
            if (item.closing) {
                if (item.element != Element::Array)
                    fail(item.offset, "expected </array>, found </" + nameOf(item) + ">");
                break;
            }
            const std::uint32_t node = readValue(item, depth + 1);
            m_pending.push_back(node);
        }
    }
    return addContainer(Type::Array, start, tag.offset);
}

std::uint32_t Reader::readString(const Tag &tag)
{
    const std::uint64_t offset = here();
    const std::string_view text = readText(tag);
    // Longer strings skip the table and get a node each time, even when they repeat.
    if (text.size() > kShareLongest)
        return addBytes(Type::String, text, offset);
    if (m_sharedStrings.empty())
        m_sharedStrings.resize(kShareSlots);
    // The slot keeps hash and bytes beside the node, so that a miss costs no
    // visit to the (far away, uncached) node.
    const std::uint32_t hash = detail::KeyTable::hash(text);
    // Each hash has one slot and a newer string takes it over. The replaced string's node stays in
    // the tree; it is just no longer found for reuse. Hash and length are compared first, so the
    // bytes are read only on a likely match.
    StringSlot &slot = m_sharedStrings[hash & (kShareSlots - 1)];
    if (slot.node != UINT32_MAX && slot.hash == hash && slot.length == text.size() &&
        detail::sameBytes(slot.bytes, text.data(), text.size()))
        return slot.node;
    const std::uint32_t node = addBytes(Type::String, text, offset);
    // The arena's pointer is stored rather than text.data(), because `text` lies in the window or
    // in m_text and is overwritten by later reading.
    slot = {hash, node, static_cast<std::uint32_t>(text.size()), m_tree.nodes[node].bytes};
    return node;
}

std::uint32_t Reader::addShared(Type type, std::int64_t value, std::vector<ScalarSlot> &slots)
{
    // Small values go into the link itself and cost no node. The integer 5 becomes 0x80000005; the
    // date one second after the epoch, 978307201, becomes 0xC0000001. Negative results, meaning
    // negative integers and dates before 2001, and anything above kImmediateBits need a node.
    const std::int64_t immediate = type == Type::Date ? value - detail::kImmediateDateEpoch : value;
    if (immediate >= 0 && immediate <= detail::kImmediateBits)
        return detail::kImmediate | (type == Type::Date ? detail::kImmediateDate : 0) |
               static_cast<std::uint32_t>(immediate);
    if (slots.empty())
        slots.resize(kShareSlots);
    const auto mixed = static_cast<std::uint64_t>(value) * 0x9e3779b97f4a7c15ull;
    // The top bits of the product are the best mixed ones; with 4096 slots the shift is 64 - 12 =
    // 52. The node must be tested as well as the value: an unused slot holds value 0, which the
    // date 1970-01-01T00:00:00Z would otherwise match. Integers and dates have separate tables
    // because equal numbers of different types need different nodes.
    ScalarSlot &slot = slots[mixed >> (64 - std::countr_zero(kShareSlots))];
    if (slot.node != UINT32_MAX && slot.value == value)
        return slot.node;
    slot = {value, addNode(type, 0, value)};
    return slot.node;
}

KeyId Reader::readKey(const Tag &tag)
{
    const std::string_view text = readText(tag);
    // Dictionaries of one kind (tracks, playlists) list the same keys in the
    // same order, so the key that followed the previous one last time is
    // nearly always right, and saves the hash lookup.
    KeyId id;
    // The guess is checked against the text, so a wrong one costs a compare and never gives a
    // wrong key. In the other branch the successor is recorded anew, which lets the guess follow
    // the latest order seen. The chain runs across dictionaries: the last key of one leads to the
    // first key of the next.
    if (m_lastKey != kNoKey && m_nextKey[m_lastKey] != kNoKey &&
        detail::sameText(m_tree.keys.text(m_nextKey[m_lastKey]), text)) {
        id = m_nextKey[m_lastKey];
    } else {
        id = m_tree.keys.intern(text, m_tree.arena);
        // Must happen before the id is used as an index. It also makes m_nextKey[m_lastKey] valid
        // above, as m_lastKey has been through here once. New entries are 0 in m_seen, a number
        // that m_pass never has while keys are merged.
        if (id >= m_seen.size()) {
            m_seen.resize(id + 1, 0);
            m_seenAt.resize(id + 1, 0);
            m_nextKey.resize(id + 1, kNoKey);
        }
        if (m_lastKey != kNoKey)
            m_nextKey[m_lastKey] = id;
    }
    m_lastKey = id;
    return id;
}

std::uint32_t Reader::readInteger(const Tag &tag)
{
    const std::uint64_t offset = here();
    const std::string_view raw = readText(tag);
    // Plain decimal digits that cannot overflow: nearly every integer.
    if (!raw.empty() && raw.size() <= 18) {
        std::uint64_t value = 0; // unsigned: garbage may wrap, harmlessly
        bool digits = true;
        for (const char c : raw) {
            const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
            digits &= digit < 10;
            value = value * 10 + digit;
        }
        if (digits)
            return addShared(Type::Integer, static_cast<std::int64_t>(value), m_sharedIntegers);
    }
    std::string_view text = trimSpace(raw);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // Hexadecimal is taken only with neither sign nor surrounding space, which is what raw == text
    // demands: "0x1F" is 31, "-0x1F" is an error. The prefix goes because from_chars does not
    // accept one. A bare "0x" stays decimal and fails at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && raw == text) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // from_chars stops at the first character it cannot use, so the end has to be checked too, or
    // "12abc" would pass as 12. It takes no sign for an unsigned number, so a second sign, as in
    // "+-5", fails here.
    const bool digitsOnly = !text.empty() && end == text.data() + text.size();
    // The negative range reaches one further than the positive: 9223372036854775808 is accepted
    // with a minus and out of range without. Numbers too big even for 64 unsigned bits are
    // reported by from_chars itself.
    if (error == std::errc::result_out_of_range ||
        (digitsOnly && error == std::errc() &&
         magnitude >
             static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + negative))
        fail(offset, "<integer> " + quoted(raw) + " is out of range");
    if (error != std::errc() || !digitsOnly)
        fail(offset, "<integer> holds " + quoted(raw));
    // The negation is done unsigned, as the lowest value, -9223372036854775808, has no positive
    // counterpart in std::int64_t.
    const std::int64_t value =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return addShared(Type::Integer, value, m_sharedIntegers);
}

std::uint32_t Reader::readReal(const Tag &tag)
{
    const std::uint64_t offset = here();
    const std::string_view raw = readText(tag);
    std::string_view text = trimSpace(raw);
    // from_chars refuses a leading '+', so it is removed here. The later test for '-' keeps "+-1"
    // from slipping through as -1.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus)
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || end != text.data() + text.size() ||
        (error != std::errc() && error != std::errc::result_out_of_range) ||
        (plus && text.front() == '-'))
        fail(offset, "<real> holds " + quoted(raw));
    // from_chars reports too large and too small alike and leaves `value` alone, so the sign of
    // the exponent decides: "1e-400" becomes 0, "-1e-400" becomes -0.0 and "1e400" is an error.
    if (error == std::errc::result_out_of_range) {
        // Too small to hold is zero, as strtod makes it; too large is an error.
        const std::size_t exponent = text.find_first_of("eE");
        if (exponent == std::string_view::npos || exponent + 1 >= text.size() ||
            text[exponent + 1] != '-')
            fail(offset, "<real> " + quoted(raw) + " is out of range");
        value = text.front() == '-' ? -0.0 : 0.0;
    }
    // Reals are not shared: each one gets its own node, even when the value repeats.
    Node node{};
    node.type = Type::Real;
    node.real = value;
    if (m_tree.nodes.full())
        fail(offset, "too many values");
    return m_tree.nodes.append(node);
}

std::uint32_t Reader::readDate(const Tag &tag)
{
    const std::uint64_t offset = here();
    const std::string_view raw = readText(tag);
    const std::optional<std::int64_t> seconds = parseDate(trimSpace(raw));
    if (!seconds)
        fail(offset, "<date> holds " + quoted(raw));
    return addShared(Type::Date, *seconds, m_sharedDates);
}

std::uint32_t Reader::readData(const Tag &tag)
{
    const std::uint64_t offset = here();
    const std::string_view raw = readText(tag);
    // m_bytes is reused from one element to the next, and addBytes copies it into the arena before
    // the next <data> overwrites it.
    if (!decodeBase64(raw, m_bytes))
        fail(offset, "<data> holds invalid base64");
    return addBytes(Type::Data, m_bytes, offset);
}

std::uint32_t Reader::readBoolean(const Tag &tag)
{
    if (!tag.empty) {
        // <true></true> is the same element as <true/>.
        Tag close = nextTag(tag.element == Element::True ? "<true>" : "<false>");
        if (!close.closing || close.element != tag.element)
            fail(close.offset, "expected </" + std::string(elementName(tag.element)) + ">");
    }
    return tag.element == Element::True ? m_true : m_false;
}

// The text of a string, key or scalar up to its end tag, with references
// decoded and line ends normalised. Most text lies whole in the window with
// nothing to decode, and is answered in place.
std::string_view Reader::readText(const Tag &tag)
{
    // The view returned by this method points into the window or into m_text. It holds until more
    // input is read, so callers must copy or convert the text before they ask for the next tag.
    if (tag.empty)
        return {};
    const char *start = m_in.cur;
    const char *p = start;
    const char *end = m_in.end;
    for (;;) {
        p = skipPlain(p, end);
        if (p < end && kTextClass[static_cast<unsigned char>(*p)] == kHigh) {
            const std::size_t length = utf8SequenceLength(
                reinterpret_cast<const unsigned char *>(p), static_cast<std::size_t>(end - p));
            // Either malformed or cut off by the edge of the window, which cannot be told apart
            // here. The slow path settles it after a refill.
            if (length == 0)
                break;
            p += length;
            continue;
        }
        break;
    }
    // Only a whole end tag in the window is taken here: sliding the window
    // would move the text.
    if (end - p >= 16 && *p == '<') {
        const Pattern &endTag = kPatterns.end[static_cast<int>(tag.element)];
        if (endTag.at(p)) {
            m_in.cur = p + endTag.length;
            return {start, static_cast<std::size_t>(p - start)};
        }
    }
    m_in.cur = start;
    return readTextSlowly(tag.element, start);
}

// At '<': consumes the end tag of element if that is what follows.
bool Reader::atEndTag(Element element)
{
    const Pattern &pattern = kPatterns.end[static_cast<int>(element)];
    // False also covers an end tag with a space before its '>'. The position is then untouched,
    // and readTextSlowly lets readTag have a look.
    if (m_in.end - m_in.cur >= 16) {
        if (!pattern.at(m_in.cur))
            return false;
        m_in.cur += pattern.length;
        return true;
    }
    const char *name = elementName(element);
    const std::size_t length = std::char_traits<char>::length(name);
    // Fewer than 16 bytes lie in the window, as happens near the end of the input, so just the
    // tag's own length is asked for: "</" and '>' around the name, nine bytes for "string". `p` is
    // taken afterwards because ensure() may move the window.
    if (!m_in.ensure(length + 3))
        return false;
    const char *p = m_in.cur;
    if (p[1] != '/' || std::memcmp(p + 2, name, length) != 0)
        return false;
    p += 2 + length;
    if (*p == '>') {
        m_in.cur = p + 1;
        return true;
    }
    return false;
}

std::string_view Reader::readTextSlowly(Element element, const char *from)
{
    // Also empties m_text of what an earlier element left in it. From here on the text is gathered
    // in that buffer, so the window is free to slide.
    m_text.assign(from, static_cast<std::size_t>(m_in.cur - from));
    for (;;) {
        const char *p = skipPlain(m_in.cur, m_in.end);
        m_text.append(m_in.cur, static_cast<std::size_t>(p - m_in.cur));
        m_in.cur = p;
        if (p == m_in.end) {
            if (m_in.atEnd())
                failAtEnd((std::string("<") + elementName(element) + ">").c_str());
            continue;
        }
        switch (kTextClass[static_cast<unsigned char>(*p)]) {
        case kHigh:
            takeUtf8Sequence(&m_text);
            break;
        case kReturn:
            // XML reads CR LF and a lone CR as one LF.
            m_text.push_back('\n');
            ++m_in.cur;
            // The LF may be the first byte of the next window, so one byte is asked for before
            // looking. Without it a CR LF across the edge would come out as two line breaks.
            if (m_in.ensure(1) && *m_in.cur == '\n')
                ++m_in.cur;
            break;
        case kAmpersand:
            appendEntity();
            break;
        case kNul:
            fail("NUL character in text");
        case kMarkup:
            // The order matters: the end tag is the likeliest, CDATA must be tried before the
            // general '!' case, and only what remains goes to readTag. A comment is dropped and
            // the text around it joined, so "Ro<!-- x -->ck" reads as "Rock".
            if (atEndTag(element))
                return m_text;
            if (!m_in.ensure(2))
                failAtEnd((std::string("<") + elementName(element) + ">").c_str());
            if (m_in.ensure(9) && std::memcmp(m_in.cur, "<![CDATA[", 9) == 0) {
                m_in.cur += 9;
                appendCdata();
            } else if (m_in.cur[1] == '!' || m_in.cur[1] == '?') {
                if (!skipMisc(false))
                    fail("unexpected markup inside <" + std::string(elementName(element)) + ">");
            } else {
                Tag tag = readTag();
                if (tag.closing && tag.element == element)
                    return m_text; // an end tag with space before its '>'
                if (tag.closing)
                    fail(tag.offset, "expected </" + std::string(elementName(element)) +
                                         ">, found </" + nameOf(tag) + ">");
                fail(tag.offset,
                     "unexpected <" + nameOf(tag) + "> inside <" + elementName(element) + ">");
            }
            break;
        }
    }
}

void Reader::appendEntity()
{
    const std::uint64_t at = here();
    m_in.ensure(32);
    // The whole reference, from '&' to ';', has to fit in 32 bytes. The bound keeps a lone '&'
    // from being matched with a semicolon much further on.
    const char *semicolon = static_cast<const char *>(std::memchr(
        m_in.cur, ';', std::min<std::size_t>(32, static_cast<std::size_t>(m_in.end - m_in.cur))));
    if (!semicolon)
        fail(at, "unterminated character reference");
    const std::string_view name(m_in.cur + 1, static_cast<std::size_t>(semicolon - m_in.cur - 1));
    m_in.cur = semicolon + 1;
    if (name == "amp")
        m_text.push_back('&');
    else if (name == "lt")
        m_text.push_back('<');
    else if (name == "gt")
        m_text.push_back('>');
    else if (name == "quot")
        m_text.push_back('"');
    else if (name == "apos")
        m_text.push_back('\'');
    else if (name.size() > 1 && name[0] == '#') {
        // "&#x41;" leaves "x41" here, then "41" in base 16, which appends "A". The decoded
        // character goes straight into m_text and is not scanned again, so "&amp;lt;" gives the
        // text "&lt;" and "&#13;" a real CR.
        std::string_view digits = name.substr(1);
        int base = 10;
        if (digits[0] == 'x') {
            base = 16;
            digits.remove_prefix(1);
        }
        std::uint32_t code = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), code, base);
        // "&#x;" is caught as empty and "&#12a;" by the end check. The codes refused are 0, the
        // surrogates, U+FFFE, U+FFFF and whatever lies above 0x10FFFF, which appendUtf8 depends
        // on.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
            code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff) || code == 0xfffe ||
            code == 0xffff)
            fail(at, "invalid character reference &" + std::string(name) + ";");
        appendUtf8(m_text, code);
    } else {
        fail(at, "unknown entity &" + std::string(name) + ";");
    }
}

void Reader::appendCdata()
{
    for (;;) {
        if (m_in.atEnd())
            failAtEnd("CDATA");
        const unsigned char c = static_cast<unsigned char>(*m_in.cur);
        // The caller has already passed the opening "<![CDATA[". A ']' that does not begin "]]>"
        // is ordinary text, and so are '<' and '&'; line ends and UTF-8 are treated as in other
        // text.
        if (c == ']' && m_in.ensure(3) && std::memcmp(m_in.cur, "]]>", 3) == 0) {
            m_in.cur += 3;
            return;
        }
        if (c >= 0x80) {
            takeUtf8Sequence(&m_text);
            continue;
        }
        if (c == 0)
            fail("NUL character in text");
        ++m_in.cur;
        if (c == '\r') {
            m_text.push_back('\n');
            if (m_in.ensure(1) && *m_in.cur == '\n')
                ++m_in.cur;
        } else {
            m_text.push_back(static_cast<char>(c));
        }
    }
}

std::uint32_t Reader::addNode(Type type, std::uint32_t count, std::int64_t integer)
{
    if (m_tree.nodes.full())
        fail("too many values");
    Node node{};
    node.type = type;
    node.count = count;
    node.integer = integer;
    return m_tree.nodes.append(node);
}

std::uint32_t Reader::addBytes(Type type, std::string_view bytes, std::uint64_t offset)
{
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
        fail(offset, "text too long");
    char *copy = static_cast<char *>(m_tree.arena.allocate(bytes.size(), 1));
    // An empty view may have a null pointer, which memcpy must not be given even for zero bytes.
    if (!bytes.empty())
        std::memcpy(copy, bytes.data(), bytes.size());
    if (m_tree.nodes.full())
        fail(offset, "too many values");
    Node node{};
    node.type = type;
    node.count = static_cast<std::uint32_t>(bytes.size());
    node.bytes = copy;
    return m_tree.nodes.append(node);
}

// Moves a finished container's children from the pending list into the
// arena. A dictionary keeps one entry per key: a repeated key takes the last
// value in the place of its first appearance. A large one also gets a sorted
// key index for lookups.
std::uint32_t Reader::addContainer(Type type, std::size_t start, std::uint64_t offset)
{
    constexpr std::uint32_t kIndexAbove = 64;
    std::uint32_t *pending = m_pending.data() + start;
    std::size_t links = m_pending.size() - start;
    std::uint32_t count = static_cast<std::uint32_t>(links);
    bool indexed = false;
    if (type == Type::Dict) {
        // Merging waits until the dictionary closes, so nested dictionaries have finished their
        // own passes and cannot disturb this one. When the counter wraps to 0, the marks are
        // cleared and counting restarts at 1, since 0 means never seen and old marks could match
        // reused numbers.
        if (++m_pass == 0) {
            std::fill(m_seen.begin(), m_seen.end(), 0);
            m_pass = 1;
        }
        std::size_t kept = 0;
        // Works in place, as kept pairs never move to a later position. The pairs (a,1) (b,2)
        // (a,3) become (a,3) (b,2): the third finds `a` at entry 0, overwrites its value and adds
        // nothing, leaving count 2 and links 4.
        for (std::size_t i = 0; i < links; i += 2) {
            const KeyId key = pending[i];
            if (m_seen[key] == m_pass) {
                pending[2 * std::size_t{m_seenAt[key]} + 1] = pending[i + 1];
                continue;
            }
            m_seen[key] = m_pass;
            m_seenAt[key] = static_cast<std::uint32_t>(kept);
            pending[2 * kept] = key;
            pending[2 * kept + 1] = pending[i + 1];
            ++kept;
        }
        count = static_cast<std::uint32_t>(kept);
        links = 2 * kept;
        indexed = count > kIndexAbove;
    }
    // Judged after merging, so a dictionary that repeats a single key also counts as one entry.
    // That leaves arrays of up to two items and dictionaries of at most one entry; a dictionary of
    // two keys has four links.
    if (links <= 2 && !indexed)
        return addInlineContainer(type, start, links, count, offset);
    if (m_tree.nodes.full())
        fail(offset, "too many values");
    if (type == Type::Dict && !indexed) {
        // The keys live in the shape, so only the values are copied: four bytes per entry instead
        // of eight. When shapeOf answers nothing, the code below stores key and value pairs, and
        // kShaped stays unset so that readers of the node can tell.
        if (const std::optional<std::uint16_t> shape = shapeOf(pending, count)) {
            auto *values = static_cast<std::uint32_t *>(
                m_tree.arena.allocate(count * sizeof(std::uint32_t), alignof(std::uint32_t)));
            for (std::uint32_t i = 0; i < count; ++i)
                values[i] = pending[2 * i + 1];
            m_pending.resize(start);
            Node node{};
            node.type = type;
            node.flags = detail::kShaped;
            node.shape = *shape;
            node.count = count;
            node.links = values;
            return m_tree.nodes.append(node);
        }
    }
    // The index takes as much room as the entries, a key and a position for each. With 65 entries,
    // the smallest number that is indexed, there are 130 links and 130 index words.
    const std::size_t total = indexed ? 2 * links : links;
    auto *stored = static_cast<std::uint32_t *>(
        m_tree.arena.allocate(total * sizeof(std::uint32_t), alignof(std::uint32_t)));
    if (links)
        std::memcpy(stored, pending, links * sizeof(std::uint32_t));
    if (indexed) {
        std::uint32_t *index = stored + links;
        struct Pair
        {
            std::uint32_t key, position;
        };
        auto *pairs = reinterpret_cast<Pair *>(index);
        // The index is sorted by key number, not by the key's text, while the entries before it
        // keep file order. `position` leads from a key back to its entry. Keys are unique by now,
        // so no two pairs compare equal.
        for (std::uint32_t i = 0; i < count; ++i)
            pairs[i] = {stored[2 * i], i};
        std::sort(pairs, pairs + count, [](const Pair &a, const Pair &b) { return a.key < b.key; });
    }
    m_pending.resize(start);
    Node node{};
    node.type = type;
    node.flags = indexed ? detail::kIndexed : 0;
    node.count = count;
    node.links = stored;
    return m_tree.nodes.append(node);
}

std::optional<std::uint16_t> Reader::shapeOf(const std::uint32_t *entries, std::uint32_t count)
{
    // The count and each key go into the hash in order, so the same keys in another order make
    // another shape. The values at the odd positions are left out.
    std::uint64_t h = 0xcbf29ce484222325ull ^ count;
    for (std::uint32_t i = 0; i < count; ++i)
        h = (h ^ entries[2 * i]) * 0x100000001b3ull;
    const auto hash = static_cast<std::uint32_t>((h * 0x9e3779b97f4a7c15ull) >> 32);
    if (m_shapeSlots.empty())
        m_shapeSlots.resize(256, 0);
    std::size_t mask = m_shapeSlots.size() - 1;
    std::size_t slot = hash & mask;
    const auto sameKeys = [entries, count](const KeyId *keys) {
        for (std::uint32_t i = 0; i < count; ++i) {
            if (keys[i] != entries[2 * i])
                return false;
        }
        return true;
    };
    // Linear probing over a table whose size is a power of two. Hash and count are compared before
    // the keys, and the count must be: sameKeys reads `count` keys from the stored shape, which
    // could be shorter.
    for (; m_shapeSlots[slot] != 0; slot = (slot + 1) & mask) {
        const std::uint32_t shape = m_shapeSlots[slot] - 1;
        if (m_shapeHashes[shape] == hash && m_shapeCounts[shape] == count &&
            sameKeys(m_tree.shapes[shape]))
            return static_cast<std::uint16_t>(shape);
    }
    // Checked only after the search, so known shapes are still found when the table of shapes is
    // full. The limit of 65536 keeps the index within the node's 16-bit field.
    if (m_tree.shapes.size() == detail::kMaxShapes)
        return std::nullopt;
    auto *keys = static_cast<KeyId *>(m_tree.arena.allocate(count * sizeof(KeyId), alignof(KeyId)));
    for (std::uint32_t i = 0; i < count; ++i)
        keys[i] = entries[2 * i];
    const auto shape = static_cast<std::uint32_t>(m_tree.shapes.size());
    m_tree.shapes.push_back(keys);
    m_shapeHashes.push_back(hash);
    m_shapeCounts.push_back(count);
    m_shapeSlots[slot] = shape + 1;
    // At most half of the slots are filled, so probing always meets an empty one: with 256 slots,
    // the 129th shape doubles the table. All shapes are distinct, so they are placed by stored
    // hash without comparing keys.
    if (m_tree.shapes.size() * 2 > m_shapeSlots.size()) {
        std::vector<std::uint32_t> slots(m_shapeSlots.size() * 2, 0);
        mask = slots.size() - 1;
        for (std::uint32_t s = 0; s < m_tree.shapes.size(); ++s) {
            std::size_t at = m_shapeHashes[s] & mask;
            while (slots[at] != 0)
                at = (at + 1) & mask;
            slots[at] = s + 1;
        }
        m_shapeSlots.swap(slots);
    }
    return static_cast<std::uint16_t>(shape);
}

std::uint32_t Reader::addInlineContainer(Type type, std::size_t start, std::size_t links,
                                         std::uint32_t count, std::uint64_t offset)
{
    Node node{};
    node.type = type;
    node.flags = detail::kInline;
    node.count = count;
    for (std::size_t i = 0; i < links; ++i)
        node.inlineLinks[i] = m_pending[start + i];
    // The links are in the node by now, so the list can be cut back before the early return below,
    // which would otherwise leave the children to the parent.
    m_pending.resize(start);
    std::uint32_t *shared = nullptr;
    // Links can stand for values here because small integers and dates are immediate and repeated
    // scalars often share a node. Equal links mean equal values; equal values with different
    // nodes, such as two reals, are just not shared.
    if (type == Type::Dict && count == 1) {
        shared = sharedEntry(node.inlineLinks[0], node.inlineLinks[1]);
        if (*shared != UINT32_MAX)
            return *shared;
    }
    if (m_tree.nodes.full())
        fail(offset, "too many values");
    const std::uint32_t added = m_tree.nodes.append(node);
    if (shared) {
        *shared = added;
        // The node must be stored first, as growing replaces the table that `shared` points into.
        // The table stays at most seven tenths full: with 1024 slots, the 717th entry makes it
        // double.
        if (++m_sharedEntryCount * 10 > m_sharedEntries.size() * 7)
            growSharedEntries();
    }
    return added;
}

std::size_t entryHash(KeyId key, std::uint32_t link)
{
    // Key and link form one 64-bit number, so the pair (1, 2) differs from (2, 1) before mixing.
    // The upper half of the product is used because its bits depend on more of the input.
    const std::uint64_t mixed = ((std::uint64_t{key} << 32) | link) * 0x9e3779b97f4a7c15ull;
    return static_cast<std::size_t>(mixed >> 32);
}

// The node slot of the one-entry dictionary (key, link): its node, or
// UINT32_MAX for the caller to fill.
std::uint32_t *Reader::sharedEntry(KeyId key, std::uint32_t link)
{
    if (m_sharedEntries.empty())
        m_sharedEntries.resize(1024);
    const std::size_t mask = m_sharedEntries.size() - 1;
    std::size_t slot = entryHash(key, link) & mask;
    // Ends because addInlineContainer keeps free slots in the table. The pointer returned is good
    // only until the table grows.
    while (m_sharedEntries[slot].node != UINT32_MAX) {
        EntrySlot &candidate = m_sharedEntries[slot];
        if (candidate.key == key && candidate.link == link)
            return &candidate.node;
        slot = (slot + 1) & mask;
    }
    // The slot still counts as unused until the caller stores a node in it, so that has to happen
    // before the next search.
    m_sharedEntries[slot].key = key;
    m_sharedEntries[slot].link = link;
    return &m_sharedEntries[slot].node;
}

void Reader::growSharedEntries()
{
    std::vector<EntrySlot> slots(m_sharedEntries.size() * 2);
    const std::size_t mask = slots.size() - 1;
    for (const EntrySlot &entry : m_sharedEntries) {
        // Unused slots are left behind. The mask has changed, so each entry is hashed again, and
        // since all pairs differ the first free slot will do.
        if (entry.node == UINT32_MAX)
            continue;
        std::size_t slot = entryHash(entry.key, entry.link) & mask;
        while (slots[slot].node != UINT32_MAX)
            slot = (slot + 1) & mask;
        slots[slot] = entry;
    }
    m_sharedEntries.swap(slots);
}

ReadResult finish(Source &source, std::unique_ptr<Document::Impl> tree, const auto &locate)
{
    // Creating the Reader already adds nodes and may throw, so it belongs inside the try. On
    // failure the half-built tree is freed with `tree`, and the caller gets a null document with
    // the error; line and column 0 mean that no place in the input is to blame.
    try {
        Reader reader(source, *tree);
        reader.readDocument();
    } catch (const Failure &failure) {
        const detail::Position position = locate(failure.offset);
        return {nullptr, {position.line, position.column, failure.message}};
    } catch (const std::bad_alloc &) {
        return {nullptr, {0, 0, "out of memory"}};
    }
    // The Reader, which holds a reference to the tree, is gone by now, so the tree can be handed
    // over.
    return {ReaderAccess::make(std::move(tree)), {}};
}

} // namespace

ReadResult readFile(const std::string &path)
{
    // Opened in binary mode so that offsets count the file's real bytes on platforms that
    // translate line ends.
    detail::FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return {nullptr, {0, 0, "cannot open " + path + ": " + std::strerror(errno)}};
    Source source(std::move(file));
    return finish(source, std::make_unique<Document::Impl>(),
                  [&path](std::uint64_t offset) { return detail::locate(path, offset); });
}

ReadResult detail::readThroughWindow(std::string_view bytes, std::size_t windowSize)
{
    // The caller sets the window size. A small one makes tags, sequences and text straddle its
    // edge even in short input, which leads through the refilling paths.
    Source source(bytes, windowSize);
    return finish(source, std::make_unique<Document::Impl>(),
                  [bytes](std::uint64_t offset) { return detail::locate(bytes, offset); });
}

ReadResult readBuffer(std::string_view bytes)
{
    // The bytes must stay alive during the call: they are read as the source and, after a failure,
    // once more to turn the offset into a line and column.
    Source source(bytes);
    return finish(source, std::make_unique<Document::Impl>(),
                  [bytes](std::uint64_t offset) { return detail::locate(bytes, offset); });
}

} // namespace plist
