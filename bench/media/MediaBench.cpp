// Figures of the media layer, for MP3, AAC and FLAC:
// - start latency: from the game's sample-start step (set the movie, start,
//   set a random second, volume 0) to the first frame of the new position
//   handed to the device;
// - decoding cost: CPU time per second of sound, decoded and mixed as fast
//   as possible, and process CPU while playing at real pace;
// - the set-up's check of a sample's start: how long the event loop waits
//   for the exact duration right after the opening, and for the check of a
//   random start after it.
// Usage: tonrix-media-bench [--trials N] [--seconds S]
// The sound device is SDL's default (set SDL_AUDIODRIVER=dummy for none).
#include "Source/quiz/MovieAdditions.h"
#include "bench/media/MediaBenchSupport.h"
#include "media/AudioOutput.h"
#include "media/FfmpegMovie.h"
#include "media/Movie.h"
#include "media/Voice.h"
#include "platform/VirtualClock.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

namespace {

using bench::endPass;
using bench::SteadyClock;
using bench::steadyNanoseconds;

double processCpuSeconds()
{
    return bench::cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

bool makeTrack(const QString &path, const QStringList &encoding, int seconds)
{
    // Three minutes of something like music: a chord that moves, and noise.
    const QString source = QStringLiteral("aevalsrc=exprs='0.2*sin(2*PI*220*t*(1+0.1*sin(t)))+0.1*"
                                          "sin(2*PI*330*t)+0.05*(random(0)-0.5)|"
                                          "0.2*sin(2*PI*277*t)+0.1*sin(2*PI*440*t*(1+0.05*sin(2*t))"
                                          ")+0.05*(random(1)-0.5)':s=44100:d=%1")
                               .arg(seconds);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                             QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                             QStringLiteral("lavfi"), QStringLiteral("-i"), source} +
                     encoding + QStringList{path});
    return ffmpeg.waitForFinished(300000) && ffmpeg.exitCode() == 0;
}

// Waits (two seconds at most) for the first frame of the movie's current
// start to reach the device, and records how long after `begin` it did.
void recordFirstFrame(const media::FfmpegMovie &movie, std::int64_t begin,
                      std::vector<double> &latencies)
{
    const auto deadline = SteadyClock::now() + std::chrono::seconds(2);
    while (movie.voice()->firstFrameTime() == 0 && SteadyClock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (const std::int64_t first = movie.voice()->firstFrameTime())
        latencies.push_back(double(first - begin) * 1e-6);
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(fraction * double(values.size())))];
}

void measureStart(const char *name, const QString &path, int trials)
{
    // The game's device has run for the two seconds since the opening when
    // a sample starts: a first movie gets it going, for as long. (A sound
    // server may hold a new stream up for that long: a PulseAudio null
    // sink does, up to 2 s.)
    {
        const auto warmUp = media::openMovieAtPath(path).movie;
        std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    }
    std::mt19937 random(42);
    std::vector<double> latencies;
    std::vector<double> opens;
    for (int trial = 0; trial < trials; ++trial) {
        const std::int64_t openBegin = steadyNanoseconds();
        const auto movie =
            std::dynamic_pointer_cast<media::FfmpegMovie>(media::openMovieAtPath(path).movie);
        opens.push_back(double(steadyNanoseconds() - openBegin) * 1e-6);
        if (!movie)
            return;
        media::MovieView view;
        const int last = std::max(1, durationInSeconds(*movie) - 20);
        const int second = std::uniform_int_distribution<int>(10, last)(random);
        // The game opens the movie two seconds ahead; the step starts here.
        if (const auto latency = bench::sampleStartLatency(view, movie, second))
            latencies.push_back(*latency);
    }
    if (latencies.empty())
        return;
    std::printf("{\"format\":\"%s\",\"measure\":\"start latency "
                "ms\",\"trials\":%zu,\"median\":%.2f,\"p95\":%.2f,"
                "\"max\":%.2f}\n",
                name, latencies.size(), percentile(latencies, 0.5), percentile(latencies, 0.95),
                percentile(latencies, 1.0));
    std::printf(
        "{\"format\":\"%s\",\"measure\":\"open ms\",\"trials\":%zu,\"median\":%.2f,\"max\":%.2f}\n",
        name, opens.size(), percentile(opens, 0.5), percentile(opens, 1.0));
}

// What the question set-up waits for on the event loop, right after the
// opening: the exact duration (the decoder thread's preparation), then the
// check of a random start within it.
void measureStartCheck(const char *name, const QString &path, int trials)
{
    std::mt19937 random(11);
    std::vector<double> durations;
    std::vector<double> checks;
    int confirmed = 0;
    for (int trial = 0; trial < trials; ++trial) {
        const auto movie = media::openMovieAtPath(path).movie;
        if (!movie)
            return;
        std::int64_t begin = steadyNanoseconds();
        const std::optional<media::TimeValue> exact = movie->exactDuration();
        durations.push_back(double(steadyNanoseconds() - begin) * 1e-6);
        const int last = std::max(1, int(exact.value_or(movie->duration()) / 600) - 20);
        const int second = std::uniform_int_distribution<int>(10, std::max(10, last))(random);
        begin = steadyNanoseconds();
        confirmed += movie->checkStart(media::TimeValue(second * 600)).confirmed();
        checks.push_back(double(steadyNanoseconds() - begin) * 1e-6);
    }
    std::printf("{\"format\":\"%s\",\"measure\":\"start check ms\",\"trials\":%zu,"
                "\"confirmed\":%d,\"median\":%.2f,\"max\":%.2f,\"exactDurationMedian\":%.2f,"
                "\"exactDurationMax\":%.2f}\n",
                name, checks.size(), confirmed, percentile(checks, 0.5), percentile(checks, 1.0),
                percentile(durations, 0.5), percentile(durations, 1.0));
}

// The same movie moved to a new second while its ring is full of sound from
// the old one (a pause and resume, or a second sample of one movie).
void measureRestart(const char *name, const QString &path, int trials)
{
    std::mt19937 random(7);
    const auto movie =
        std::dynamic_pointer_cast<media::FfmpegMovie>(media::openMovieAtPath(path).movie);
    if (!movie)
        return;
    media::MovieView view;
    view.setMovie(movie);
    std::vector<double> latencies;
    const int last = std::max(1, durationInSeconds(*movie) - 20);
    for (int trial = 0; trial < trials; ++trial) {
        view.start();
        setVolume(*movie, 256);
        endPass();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::int64_t begin = steadyNanoseconds();
        setMovieTimeInSeconds(*movie, std::uniform_int_distribution<int>(10, last)(random));
        setVolume(*movie, 0);
        endPass();
        recordFirstFrame(*movie, begin, latencies);
        view.stop();
        endPass();
    }
    if (latencies.empty())
        return;
    std::printf("{\"format\":\"%s\",\"measure\":\"new position while playing, ms\",\"trials\":%zu,"
                "\"median\":%.2f,\"p95\":%.2f,\"max\":%.2f}\n",
                name, latencies.size(), percentile(latencies, 0.5), percentile(latencies, 0.95),
                percentile(latencies, 1.0));
}

void measureOfflineCost(const char *name, const QString &path)
{
    const auto output = std::make_shared<media::OfflineOutput>(media::AudioFormat{48000, 2});
    media::FfmpegBackend backend(output);
    const auto movie = std::dynamic_pointer_cast<media::FfmpegMovie>(backend.openMovie(path).movie);
    if (!movie)
        return;
    media::MovieView view;
    view.setMovie(movie);
    view.start();
    endPass();
    std::vector<float> buffer(512 * 2);
    const double cpuBefore = processCpuSeconds();
    std::uint64_t frames = 0;
    while (movie->isPlaying()) {
        const std::uint64_t before = movie->voice()->renderedFrames();
        output->render(buffer.data(), 512);
        const std::uint64_t taken = movie->voice()->renderedFrames() - before;
        frames += taken;
        if (taken == 0)
            std::this_thread::yield();
    }
    const double cpu = processCpuSeconds() - cpuBefore;
    const double seconds = double(frames) / 48000.0;
    std::printf("{\"format\":\"%s\",\"measure\":\"decode and mix, as fast as "
                "possible\",\"soundSeconds\":%.1f,"
                "\"cpuSeconds\":%.3f,\"percentOfOneCore\":%.3f}\n",
                name, seconds, cpu, 100.0 * cpu / seconds);
}

void measureRealTimeCost(const char *name, const QString &path, int seconds)
{
    const auto movie = media::openMovieAtPath(path).movie;
    if (!movie)
        return;
    media::MovieView view;
    view.setMovie(movie);
    view.start();
    setMovieTimeInSeconds(*movie, 5);
    setVolume(*movie, 256);
    endPass();
    const double cpuBefore = processCpuSeconds();
    const auto wallBefore = SteadyClock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu = processCpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(SteadyClock::now() - wallBefore).count();
    view.stop();
    endPass();
    std::printf("{\"format\":\"%s\",\"measure\":\"process CPU while playing\",\"seconds\":%.1f,"
                "\"percentOfOneCore\":%.3f}\n",
                name, wall, 100.0 * cpu / wall);
}

// The same with nothing playing: what the device thread costs by itself.
void measureIdleCost(int seconds)
{
    const double cpuBefore = processCpuSeconds();
    const auto wallBefore = SteadyClock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu = processCpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(SteadyClock::now() - wallBefore).count();
    std::printf(
        "{\"format\":\"none\",\"measure\":\"process CPU with the output idle\",\"seconds\":%.1f,"
        "\"percentOfOneCore\":%.3f}\n",
        wall, 100.0 * cpu / wall);
}

// An MP3 without an encoder tag: the open on the game's event loop, and the
// time until its exact length is known (on the decoder thread).
void measureUntaggedMp3(const QString &path, int trials)
{
    std::vector<double> opens;
    std::vector<double> lengths;
    for (int trial = 0; trial < trials; ++trial) {
        const std::int64_t begin = steadyNanoseconds();
        const auto movie = media::openMovieAtPath(path).movie;
        opens.push_back(double(steadyNanoseconds() - begin) * 1e-6);
        if (!movie)
            return;
        movie->waitForDuration();
        lengths.push_back(double(steadyNanoseconds() - begin) * 1e-6);
    }
    std::printf("{\"format\":\"mp3 without encoder tag, 1 hour\",\"measure\":\"open ms\","
                "\"trials\":%zu,\"median\":%.2f,\"max\":%.2f,\"exactLengthMedianMs\":%.2f}\n",
                opens.size(), percentile(opens, 0.5), percentile(opens, 1.0),
                percentile(lengths, 0.5));
}

// What the opening of a movie costs when it has to open the resting sound
// device again, against one that finds it running; and the game's whole
// path from rest: the open, two seconds, the sample start, to the first
// frame handed to the device.
void measureDeviceResume(const QString &path, int trials)
{
    platform::VirtualClock clock;
    platform::ScopedClock useClock(clock);
    std::vector<double> resting;
    std::vector<double> running;
    std::vector<double> latencies;
    for (int trial = 0; trial < trials; ++trial) {
        clock.advance(media::AudioOutput::kIdleSeconds + 0.1);
        std::int64_t begin = steadyNanoseconds();
        auto first =
            std::dynamic_pointer_cast<media::FfmpegMovie>(media::openMovieAtPath(path).movie);
        resting.push_back(double(steadyNanoseconds() - begin) * 1e-6);
        begin = steadyNanoseconds();
        auto second = media::openMovieAtPath(path).movie;
        running.push_back(double(steadyNanoseconds() - begin) * 1e-6);
        second.reset();
        if (!first || trial >= 5)
            continue;
        std::this_thread::sleep_for(std::chrono::seconds(2));
        media::MovieView view;
        begin = steadyNanoseconds();
        view.setMovie(first);
        view.start();
        setMovieTimeInSeconds(*first, 30);
        setVolume(*first, 0);
        endPass();
        recordFirstFrame(*first, begin, latencies);
        view.stop();
        endPass();
    }
    std::printf("{\"format\":\"flac\",\"measure\":\"open ms, device resting\",\"trials\":%zu,"
                "\"median\":%.2f,\"max\":%.2f,\"deviceRunningMedian\":%.2f}\n",
                resting.size(), percentile(resting, 0.5), percentile(resting, 1.0),
                percentile(running, 0.5));
    if (!latencies.empty())
        std::printf("{\"format\":\"flac\",\"measure\":\"start latency from rest, ms\","
                    "\"trials\":%zu,\"median\":%.2f,\"max\":%.2f}\n",
                    latencies.size(), percentile(latencies, 0.5), percentile(latencies, 1.0));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    int trials = 30;
    int playSeconds = 5;
    const QStringList arguments = application.arguments();
    for (qsizetype at = 1; at + 1 < arguments.size(); ++at) {
        if (arguments[at] == QLatin1String("--trials"))
            trials = arguments[++at].toInt();
        else if (arguments[at] == QLatin1String("--seconds"))
            playSeconds = arguments[++at].toInt();
    }
    QTemporaryDir dir;
    const media::OutputDescription output = media::backend().output();
    std::printf("{\"driver\":\"%s\",\"rate\":%d,\"channels\":%d,\"format\":\"%s\","
                "\"deviceBufferMs\":%.1f}\n",
                qPrintable(output.driver), output.rate, output.channels, qPrintable(output.format),
                output.rate > 0 ? output.bufferFrames * 1000.0 / output.rate : 0.0);
    measureIdleCost(playSeconds);
    for (const bench::TrackFormat &format : bench::trackFormats()) {
        const QString path = dir.filePath(QString::fromLatin1(format.file));
        if (!makeTrack(path, format.encoding, 180)) {
            std::fprintf(stderr, "ffmpeg could not make %s\n", format.file);
            return 1;
        }
        measureStart(format.name, path, trials);
        measureStartCheck(format.name, path, trials);
        measureRestart(format.name, path, std::max(1, trials / 3));
        measureOfflineCost(format.name, path);
        measureRealTimeCost(format.name, path, playSeconds);
    }
    measureDeviceResume(dir.filePath(QStringLiteral("track.flac")), trials);
    const QString minute = dir.filePath(QStringLiteral("minute.mp3"));
    if (!makeTrack(minute,
                   {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
                    QStringLiteral("192k"), QStringLiteral("-write_xing"), QStringLiteral("0")},
                   60))
        return 1;
    QFile minuteFile(minute);
    QFile hour(dir.filePath(QStringLiteral("hour.mp3")));
    if (!minuteFile.open(QIODevice::ReadOnly) || !hour.open(QIODevice::WriteOnly))
        return 1;
    hour.write(minuteFile.readAll().repeated(60));
    hour.close();
    measureUntaggedMp3(hour.fileName(), std::max(3, trials / 5));
    measureStartCheck("mp3 without encoder tag, 1 hour", hour.fileName(), std::max(3, trials / 5));
    return 0;
}
