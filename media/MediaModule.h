#pragma once

#include "media/FileProbe.h"
#include "media/Movie.h"

#include <memory>

namespace media {

// The FFmpeg and SDL backend lives in a module of its own, loaded on first
// use, so that a program pays for FFmpeg's and SDL's libraries only once
// it plays or opens a movie: the game's window paints first, and the
// diagnostics of the library files never load them.
enum class BackendKind
{
    SoundDevice, // heard through the sound card, else silently at real pace
    Offline,     // no output at all: movies are only opened and looked at
};

struct LoadedBackend
{
    std::unique_ptr<MediaBackend> backend; // null when the module is missing
    QString error;                         // why, then
};

// Found next to the program: <program folder>/../lib/tonrix/, where the
// build tree and an installed copy both keep it, unless TONRIX_MEDIA_MODULE
// names the file. Loaded once and kept for the rest of the run.
LoadedBackend loadBackend(BackendKind kind = BackendKind::SoundDevice);

// The module's one entry: makes a backend of the given kind (its int
// value), owned by the caller.
inline constexpr char kBackendFactoryName[] = "tonrixCreateMediaBackend";
using BackendFactory = MediaBackend *(*)(int kind);
// Its entry for reading a file's tags and length, for the library's scan
// (media::probeFile), which needs no backend or sound: ProbeDepth as int.
inline constexpr char kFileProbeName[] = "tonrixProbeFile";
using FileProbeEntry = ProbeResult (*)(int descriptor, int depth, const std::atomic<bool> *cancel);

} // namespace media
