// The entry of the FFmpeg and SDL module (see MediaModule.h).
#include "media/AudioOutput.h"
#include "media/FfmpegMovie.h"
#include "media/MediaModule.h"

extern "C" __attribute__((visibility("default"))) media::MediaBackend *
tonrixCreateMediaBackend(int kind)
{
    // The kind arrives as a plain int through the C entry. Any value other than Offline, even one
    // the enum does not have, gets the backend made with its default output.
    if (media::BackendKind(kind) == media::BackendKind::Offline)
        return new media::FfmpegBackend(
            std::make_shared<media::OfflineOutput>(media::AudioFormat{}));
    return new media::FfmpegBackend;
}

extern "C" __attribute__((visibility("default"))) media::ProbeResult
tonrixProbeFile(int descriptor, int depth, const std::atomic<bool> *cancel)
{
    return media::probeFileWithFfmpeg(descriptor, media::ProbeDepth(depth), cancel);
}
