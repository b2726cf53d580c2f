#pragma once
// The bytes under the reader: a window on the input that slides forward. A
// file is read through a bounded buffer; bytes already in memory are used in
// place.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace plist::detail {

struct FileCloser
{
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

class Source
{
public:
    static constexpr std::size_t kBufferSize = 1 << 20;

    static constexpr std::size_t kSmallestWindow = 128; // the longest look-ahead is 64

    explicit Source(std::string_view bytes);
    explicit Source(FilePtr file);
    // Bytes in memory, but slid through a window of the given size as a file
    // would be: lets tests and the fuzzer reach every window edge.
    Source(std::string_view bytes, std::size_t windowSize);

    // The unread bytes. Pointers into them stay valid until fill().
    const char *cur = nullptr;
    const char *end = nullptr;

    // Makes at least count bytes available from cur unless the input ends
    // first; keeps the unread bytes and drops the rest. Answers whether
    // count bytes are there.
    bool ensure(std::size_t count)
    {
        return static_cast<std::size_t>(end - cur) >= count || fill(count);
    }
    bool atEnd() { return !ensure(1); }

    // Offset in the input of a pointer into the window.
    std::uint64_t offset(const char *p) const
    {
        return m_base + static_cast<std::uint64_t>(p - m_window);
    }
    bool failed() const { return m_failed; }

private:
    bool fill(std::size_t count);
    std::size_t pull(char *into, std::size_t count);

    FilePtr m_file;
    std::string_view m_pending; // what a windowed memory source has yet to hand out
    bool m_windowed = false;
    std::size_t m_bufferSize = kBufferSize;
    std::unique_ptr<char[]> m_buffer;
    const char *m_window = nullptr; // input offset m_base is here
    std::uint64_t m_base = 0;
    bool m_failed = false;
};

// Line and column (in characters) of an offset, counted over the input
// again once reading has failed, so that the reading itself never counts.
struct Position
{
    std::size_t line = 1;
    std::size_t column = 1;
};
Position locate(std::string_view bytes, std::uint64_t offset);
Position locate(const std::string &path, std::uint64_t offset);

} // namespace plist::detail
