#pragma once

#include "tests/media/ToneFiles.h"

#include "media/AudioOutput.h"
#include "media/FfmpegMovie.h"
#include "media/Movie.h"
#include "media/Voice.h"

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

// The real backend rendering offline: every sample the device callback
// would get, on demand.
class MediaRig
{
public:
    explicit MediaRig(int rate, int channels = 2)
        : output(std::make_shared<media::OfflineOutput>(media::AudioFormat{rate, channels})),
          backend(std::make_unique<media::FfmpegBackend>(output))
    {
    }

    std::shared_ptr<media::FfmpegMovie> open(const QString &name) const
    {
        return std::dynamic_pointer_cast<media::FfmpegMovie>(
            media::openMovieAtPath(tones::path(name)).movie);
    }

    // The end of the current pass of the event loop.
    static void endPass() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

    // The next `frames` frames the movie's voice hands to the output, as an
    // output that never runs ahead of the decoder would get them; fewer
    // when the track ends.
    std::vector<float> play(const media::FfmpegMovie &movie, int frames) const
    {
        const int channels = output->format().channels;
        std::vector<float> heard;
        heard.reserve(std::size_t(frames) * std::size_t(channels));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (int(heard.size()) < frames * channels &&
               std::chrono::steady_clock::now() < deadline) {
            const media::Voice *voice = movie.voice();
            if (!voice)
                break;
            const std::uint64_t before = voice->renderedFrames();
            // Frame by frame until the first one: the output may still be
            // fading out the sound of an earlier position within the chunk.
            const int chunk =
                before == 0 ? 1 : std::min(256, frames - int(heard.size()) / channels);
            const std::vector<float> out = output->render(chunk);
            const auto taken = std::size_t(voice->renderedFrames() - before);
            heard.insert(heard.end(), out.begin(),
                         out.begin() + std::ptrdiff_t(taken * std::size_t(channels)));
            if (taken == 0) {
                if (voice->finished() || !movie.isPlaying())
                    break;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        return heard;
    }

    std::shared_ptr<media::OfflineOutput> output;
    media::ScopedBackend backend;
};
