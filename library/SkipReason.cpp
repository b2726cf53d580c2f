/*
 * Gives each skip reason its English words and adds up the skips counted per reason.
 */
#include "library/SkipReason.h"

#include <numeric>

namespace library {

std::string_view textOf(SkipReason reason)
{
    switch (reason) {
    case SkipReason::Hidden:
        return "hidden";
    case SkipReason::NotAudio:
        return "not audio";
    case SkipReason::Empty:
        return "empty";
    case SkipReason::BrokenLink:
        return "broken link";
    case SkipReason::EnclosingFolder:
        return "enclosing folder";
    case SkipReason::SystemFolder:
        return "system folder";
    case SkipReason::Vanished:
        return "vanished";
    case SkipReason::NotAFile:
        return "not a file";
    case SkipReason::Unreadable:
        return "unreadable";
    case SkipReason::Unsupported:
        return "unsupported";
    case SkipReason::NoAudio:
        return "no audio";
    case SkipReason::SkippedBefore:
        return "skipped before";
    }
    // Reached only by a value that is no enumerator, which gets an empty view; the words above are
    // literals, so a view of them never dangles.
    return {};
}

std::size_t SkipCounts::total() const
{
    // The start value sets the type of the sum: a plain 0 would add up in int.
    return std::accumulate(m_counts.begin(), m_counts.end(), std::size_t(0));
}

} // namespace library
