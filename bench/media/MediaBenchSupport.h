#pragma once

// What the media benchmarks share: the kinds of file they measure, the
// clocks they time with, and the end of an event-loop pass (where movies
// hand their changes on).
#include "Source/quiz/MovieAdditions.h"
#include "media/FfmpegMovie.h"
#include "media/Movie.h"
#include "media/Voice.h"

#include <QCoreApplication>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace bench {

using SteadyClock = std::chrono::steady_clock;

inline std::int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               SteadyClock::now().time_since_epoch())
        .count();
}

// CLOCK_PROCESS_CPUTIME_ID for the process, CLOCK_THREAD_CPUTIME_ID for
// the calling thread.
inline double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct TrackFormat
{
    const char *name;
    const char *file;
    QStringList encoding; // ffmpeg's options
};

inline std::vector<TrackFormat> trackFormats()
{
    return {
        {"mp3",
         "track.mp3",
         {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-q:a"),
          QStringLiteral("2")}},
        {"aac",
         "track.m4a",
         {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
          QStringLiteral("256k")}},
        {"flac", "track.flac", {QStringLiteral("-c:a"), QStringLiteral("flac")}},
    };
}

inline void endPass()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// The game's sample start (set the movie, start, a whole second, volume 0,
// in one pass) to the first frame handed to the output, in ms; nullopt
// when none comes within two seconds. The view stops the movie again.
inline std::optional<double> sampleStartLatency(media::MovieView &view,
                                                const std::shared_ptr<media::FfmpegMovie> &movie,
                                                int second)
{
    const std::int64_t begin = steadyNanoseconds();
    view.setMovie(movie);
    view.start();
    setMovieTimeInSeconds(*movie, second);
    setVolume(*movie, 0);
    endPass();
    const auto deadline = SteadyClock::now() + std::chrono::seconds(2);
    while (movie->voice()->firstFrameTime() == 0 && SteadyClock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    const std::int64_t first = movie->voice()->firstFrameTime();
    view.stop();
    endPass();
    if (first == 0)
        return std::nullopt;
    return double(first - begin) * 1e-6;
}

} // namespace bench
