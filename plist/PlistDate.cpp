/*
 * Converts between ISO-8601 text and seconds since 1970 by way of a day count. parseDate() tries
 * the fixed 20-character form first and otherwise walks the text with a Cursor, checking each
 * field's range before daysFromCivil() does its arithmetic. appendDate() goes the other way,
 * splitting seconds into days and a time of day and writing the fields into a local buffer.
 * formatDate() wraps it for callers that want a new string.
 */
#include "plist/PlistDate.h"

#include <algorithm>
#include <charconv>

namespace plist {

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date and back, after
// Howard Hinnant's well-known algorithms.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day comes last.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted first to round down: year -1
    // gives era -1 and year 399 within it.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March; 153 days per five months reproduces the 31/30 pattern. For 1970-01-01
    // the year is 1969 and the month index 10, giving day 306; with era 4 and year 369 the return
    // line then comes to 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t &y, unsigned &m, unsigned &d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Taking out the leap days that have passed leaves 365 days to every year, so that the plain
    // division gives the year of the era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March as 0, so 10 and 11 are January and February; the last line moves
    // those into the next calendar year.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

bool isLeap(std::int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned daysInMonth(std::int64_t y, unsigned m)
{
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be 1 to 12, as it indexes the array; both parsing paths test it
    // before they call this.
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

class Cursor
{
public:
    explicit Cursor(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }
    bool take(char c)
    {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    char peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
    // Takes exactly `count` digits or fails without moving, though `value` may then have changed.
    bool digits(std::size_t count, unsigned &value)
    {
        if (m_text.size() - m_pos < count)
            return false;
        value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = m_text[m_pos + i];
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        m_pos += count;
        return true;
    }
    bool isDigit() const { return peek() >= '0' && peek() <= '9'; }
    // Has no bounds check: callers peek at a character first, which keeps the position within the
    // text.
    void skip() { ++m_pos; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

} // namespace

std::optional<std::int64_t> parseDate(std::string_view text)
{
    // The form every writer uses, without the general walk below.
    if (text.size() == 20 && text[4] == '-' && text[7] == '-' && text[10] == 'T' &&
        text[13] == ':' && text[16] == ':' && text[19] == 'Z') {
        // A character below '0' wraps to a huge unsigned number, so one comparison rejects both
        // sides of the digit range. The answer 100 for a bad pair lies above every field's limit.
        auto two = [&text](std::size_t at) {
            const unsigned a = static_cast<unsigned char>(text[at]) - '0';
            const unsigned b = static_cast<unsigned char>(text[at + 1]) - '0';
            return a < 10 && b < 10 ? a * 10 + b : 100u;
        };
        const unsigned century = two(0), year = two(2), month = two(5), day = two(8),
                       hour = two(11), minute = two(14), second = two(17);
        if (century < 100 && year < 100 && month >= 1 && month <= 12 && day >= 1 &&
            day <= daysInMonth(century * 100 + year, month) && hour <= 23 && minute <= 59 &&
            second <= 59) {
            return daysFromCivil(century * 100 + year, month, day) * 86400 + hour * 3600 +
                   minute * 60 + second;
        }
        // No need to fall through: with these separators in place the general walk would refuse
        // the same fields.
        return std::nullopt;
    }
    Cursor in(text);
    // Fields left out keep these defaults, so "2024" means midnight on 1 January 2024.
    unsigned year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    if (!in.digits(4, year))
        return std::nullopt;
    // Each separator commits to its field, so "2024-" fails, and a field is looked for only after
    // the one before it. Whatever the nesting leaves unread must be a zone or fail the atEnd()
    // test.
    if (in.take('-')) {
        if (!in.digits(2, month) || month < 1 || month > 12)
            return std::nullopt;
        if (in.take('-')) {
            if (!in.digits(2, day) || day < 1 || day > daysInMonth(year, month))
                return std::nullopt;
            if (in.take('T')) {
                if (!in.digits(2, hour) || hour > 23)
                    return std::nullopt;
                if (in.take(':')) {
                    if (!in.digits(2, minute) || minute > 59)
                        return std::nullopt;
                    if (in.take(':')) {
                        if (!in.digits(2, second) || second > 59)
                            return std::nullopt;
                        if (in.take('.') || in.take(',')) {
                            if (!in.isDigit())
                                return std::nullopt;
                            while (in.isDigit())
                                in.skip();
                        }
                    }
                }
            }
        }
    }
    std::int64_t offset = 0;
    if (in.peek() == '+' || in.peek() == '-') {
        const bool negative = in.peek() == '-';
        in.skip();
        unsigned offsetHours = 0, offsetMinutes = 0;
        if (!in.digits(2, offsetHours) || offsetHours > 23)
            return std::nullopt;
        const bool colon = in.take(':');
        // Minutes may follow with or without a colon, so "+0530" and "+05:30" agree, but a colon
        // with no minutes fails.
        if ((colon || in.isDigit()) && (!in.digits(2, offsetMinutes) || offsetMinutes > 59))
            return std::nullopt;
        offset = (offsetHours * 3600 + offsetMinutes * 60) * (negative ? -1 : 1);
    } else {
        in.take('Z');
    }
    if (!in.atEnd())
        return std::nullopt;
    const std::int64_t days = daysFromCivil(year, month, day);
    // The offset is subtracted because a zone ahead of UTC reaches the same clock time earlier:
    // 12:00+02:00 is 10:00Z.
    return days * 86400 + hour * 3600 + minute * 60 + second - offset;
}

namespace {

char *twoDigits(char *out, unsigned value)
{
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
}

} // namespace

void appendDate(std::string &out, std::int64_t seconds)
{
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // The remainder takes the sign of the seconds. For -1 this turns day 0, rest -1 into day -1,
    // rest 86399: 1969-12-31T23:59:59Z.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t year;
    unsigned month, day;
    civilFromDays(days, year, month, day);

    // Written by hand: a large file holds a date per track, and the year is
    // the only part that can be longer than its field. Like printf's %04lld:
    // at least four characters, a minus sign among them.
    char text[48];
    // The buffer has room to spare: 64-bit seconds reach years of 12 digits, which with a sign and
    // the 16 characters after the year make 29.
    char *p = text;
    if (year < 0)
        *p++ = '-';
    // Negating as unsigned is defined for every value, unlike negating the smallest signed one.
    const std::uint64_t magnitude =
        year < 0 ? 0 - static_cast<std::uint64_t>(year) : static_cast<std::uint64_t>(year);
    char digits[24];
    const char *digitsEnd = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    const auto digitCount = static_cast<std::size_t>(digitsEnd - digits);
    // The sign counts towards the width: year 476 becomes "0476" and year -5 becomes "-005".
    for (std::size_t width = digitCount + (year < 0 ? 1 : 0); width < 4; ++width)
        *p++ = '0';
    p = std::copy(static_cast<const char *>(digits), digitsEnd, p);
    *p++ = '-';
    p = twoDigits(p, month);
    *p++ = '-';
    p = twoDigits(p, day);
    *p++ = 'T';
    p = twoDigits(p, static_cast<unsigned>(rest / 3600));
    *p++ = ':';
    p = twoDigits(p, static_cast<unsigned>(rest / 60 % 60));
    *p++ = ':';
    p = twoDigits(p, static_cast<unsigned>(rest % 60));
    *p++ = 'Z';
    out.append(text, p);
}

std::string formatDate(std::int64_t seconds)
{
    std::string text;
    appendDate(text, seconds);
    return text;
}

} // namespace plist
