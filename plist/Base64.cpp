/*
 * Turns bytes into padded Base64 text and back. Decoding looks each character up in a table built
 * at compile time from the encoder's alphabet, gathers four sextets into three bytes, then checks
 * the padding and unpacks a short last group.
 */
#include "plist/Base64.h"

#include <array>
#include <cstdint>

namespace plist {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::uint8_t kSpace = 0xfe;
constexpr std::uint8_t kInvalid = 0xff;

constexpr std::array<std::uint8_t, 256> makeDecodeTable()
{
    std::array<std::uint8_t, 256> table{};
    for (auto &entry : table)
        entry = kInvalid;
    for (std::uint8_t i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    for (char c : {' ', '\t', '\n', '\r'})
        table[static_cast<unsigned char>(c)] = kSpace;
    return table;
}

// Values 0 to 63 are sextets; the two markers lie above them. '=' counts as invalid, which is what
// ends the first decoding loop.
constexpr auto kDecode = makeDecodeTable();

} // namespace

bool decodeBase64(std::string_view text, std::string &out)
{
    out.clear();
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0; // sextets in bits
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const std::uint8_t code = kDecode[static_cast<unsigned char>(text[i])];
        if (code == kSpace)
            continue;
        if (code == kInvalid)
            break;
        bits = (bits << 6) | code;
        if (++count == 4) {
            // "TWFu" gathers to 0x4d616e, and the casts keep the low byte of each shift: 'M', 'a',
            // 'n'.
            out.push_back(static_cast<char>(bits >> 16));
            out.push_back(static_cast<char>(bits >> 8));
            out.push_back(static_cast<char>(bits));
            bits = 0;
            count = 0;
        }
    }
    // Padding: only at the end, and only as many '=' as the last group lacks.
    int padding = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=')
            ++padding;
        else if (kDecode[static_cast<unsigned char>(c)] != kSpace)
            return false;
    }
    // One leftover sextet is 6 bits, too few for a byte. On failure `out` still holds the groups
    // decoded so far.
    if (count == 1)
        return false;
    if (padding != 0 && (count == 0 || padding != 4 - count))
        return false;
    // "TQ" leaves 19 * 64 + 16 = 1232 in 12 bits; dropping the low 4 gives 77, 'M'. Three sextets
    // hold 18 bits, of which the low 2 are dropped.
    if (count == 2) {
        out.push_back(static_cast<char>(bits >> 4));
    } else if (count == 3) {
        out.push_back(static_cast<char>(bits >> 10));
        out.push_back(static_cast<char>(bits >> 2));
    }
    return true;
}

std::string encodeBase64(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Going through uint8_t keeps a byte of 0x80 or more from sign-extending over its
        // neighbours.
        const std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16 |
                                static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                                static_cast<std::uint8_t>(bytes[i + 2]);
        out.push_back(kAlphabet[v >> 18]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest) {
        std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (rest == 2)
            v |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        out.push_back(kAlphabet[v >> 18]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

} // namespace plist
