/*
 * Hands input bytes to a reader and turns a byte offset into a line and column. Bytes in memory
 * are used where they lie, while a file or windowed memory is copied piece by piece into a buffer:
 * ensure() calls fill() when too few bytes are left, and fill() gets more through pull(). The
 * locate functions share none of that state and scan the input again from its start with a
 * LineCounter.
 */
#include "plist/PlistSource.h"

#include <algorithm>
#include <cstring>

namespace plist::detail {

Source::Source(std::string_view bytes)
    : cur(bytes.data()), end(bytes.data() + bytes.size()), m_window(bytes.data())
{
}

// The file must be open and not yet read from, since setvbuf has to come before any other
// operation on the stream.
Source::Source(FilePtr file)
    : m_file(std::move(file)), m_buffer(std::make_unique_for_overwrite<char[]>(kBufferSize))
{
    // The window is our own buffer; stdio's would only copy twice.
    std::setvbuf(m_file.get(), nullptr, _IONBF, 0);
    cur = end = m_window = m_buffer.get();
}

Source::Source(std::string_view bytes, std::size_t windowSize)
    : m_pending(bytes), m_windowed(true), m_bufferSize(std::max(windowSize, kSmallestWindow)),
      m_buffer(std::make_unique_for_overwrite<char[]>(m_bufferSize))
{
    cur = end = m_window = m_buffer.get();
}

std::size_t Source::pull(char *into, std::size_t count)
{
    if (m_file)
        return std::fread(into, 1, count, m_file.get());
    const std::size_t got = std::min(count, m_pending.size());
    if (got) {
        std::memcpy(into, m_pending.data(), got);
        m_pending.remove_prefix(got);
    }
    return got;
}

bool Source::fill(std::size_t count)
{
    if (!m_file && !m_windowed)
        return false;
    const std::size_t kept = static_cast<std::size_t>(end - cur);
    // With 10 bytes unread at window offset 118, m_base grows by 118 and the 10 move to the front.
    // This needs the old cur and m_window, so it comes before they are reset.
    m_base += static_cast<std::uint64_t>(cur - m_window);
    char *buffer = m_buffer.get();
    std::memmove(buffer, cur, kept);
    std::size_t size = kept;
    while (size < count) {
        // A count above m_bufferSize ends here too: a full buffer leaves 0 bytes to ask for, so
        // pull() gives 0 and fill() answers false.
        const std::size_t got = pull(buffer + size, m_bufferSize - size);
        if (got == 0) {
            m_failed = m_file && std::ferror(m_file.get()) != 0;
            break;
        }
        size += got;
    }
    m_window = cur = buffer;
    end = buffer + size;
    return size >= count;
}

namespace {

class LineCounter
{
public:
    // Counts through bytes; answers true once offset has been reached.
    bool feed(const char *p, std::size_t n, std::uint64_t &remaining)
    {
        const std::size_t take = remaining < n ? static_cast<std::size_t>(remaining) : n;
        std::size_t i = 0;
        // A byte-order mark is no character of the first line. The whole
        // input or the first block is fed first, so it is never split.
        if (m_atStart && take >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
            i = 3;
        m_atStart = false;
        for (; i < take; ++i) {
            const char c = p[i];
            if (c == '\n') {
                if (!m_afterCr)
                    newLine();
                m_afterCr = false;
                continue;
            }
            m_afterCr = c == '\r';
            if (m_afterCr)
                newLine();
            else if ((static_cast<unsigned char>(c) & 0xc0) != 0x80)
                ++m_position.column;
        }
        remaining -= take;
        return remaining == 0;
    }
    Position position() const { return m_position; }

private:
    void newLine()
    {
        ++m_position.line;
        m_position.column = 1;
    }

    Position m_position;
    bool m_afterCr = false;
    bool m_atStart = true;
};

} // namespace

Position locate(std::string_view bytes, std::uint64_t offset)
{
    LineCounter counter;
    counter.feed(bytes.data(), bytes.size(), offset);
    return counter.position();
}

Position locate(const std::string &path, std::uint64_t offset)
{
    LineCounter counter;
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return counter.position();
    auto buffer = std::make_unique_for_overwrite<char[]>(Source::kBufferSize);
    while (offset > 0) {
        const std::size_t got = std::fread(buffer.get(), 1, Source::kBufferSize, file.get());
        if (got == 0 || counter.feed(buffer.get(), got, offset))
            break;
    }
    return counter.position();
}

} // namespace plist::detail
