#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>

namespace media {

// The tags of an audio file as the media backend reads them, in its own
// names' meaning; empty where the file has none.
struct ProbedTags
{
    QString title;
    QString artist; // an AIFF's AUTH chunk too
    QString albumArtist;
    QString album;
    QString composer;
    QString genre;
    QString date;  // as written: "1977", "1977-05-25"
    QString track; // "3", "3/12"
    QString disc;
};

enum class ProbeDepth
{
    Tags,         // the container's tags only: one open, no decoding
    TagsAndLength // also the playable length, as the game's decoder finds it
};

struct ProbedFile
{
    ProbedTags tags;
    std::int64_t milliseconds = 0; // with TagsAndLength; 0 otherwise
};

struct ProbeResult
{
    std::optional<ProbedFile> file;
    QString error;          // why not, when there is no file: unreadable, no audio, no backend
    bool noBackend = false; // the media module could not be loaded
};

// Reads the regular file open at `descriptor` (which stays the caller's)
// through the media module, loaded on first use, as the game would play it:
// with TagsAndLength, only a file the decoder finds audio in gives a
// result. Any thread. `cancel`, when set, ends a long read early, with no
// result.
ProbeResult probeFile(int descriptor, ProbeDepth depth, const std::atomic<bool> *cancel = nullptr);

// The FFmpeg backend's probe, behind the module's entry.
ProbeResult probeFileWithFfmpeg(int descriptor, ProbeDepth depth, const std::atomic<bool> *cancel);

} // namespace media
