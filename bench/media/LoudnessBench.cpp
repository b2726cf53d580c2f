// Figures of loudness matching, for 4-minute MP3, AAC and FLAC tracks:
// - the CPU time of one core to measure a track, in blocks (what the game
//   does) and whole, with the blocks' error against the whole track;
// - the time to read the answer from tags and from the cache;
// - the sample start latency with matching off, on with the measurement
//   still running beside the start, and on with the answer known.
// Usage: tonrix-loudness-bench [--trials N]
// The cache lives in a temporary folder; the sound device is SDL's default
// (set SDL_AUDIODRIVER=dummy for none).
#include "Source/quiz/MovieAdditions.h"
#include "bench/media/MediaBenchSupport.h"
#include "media/FfmpegMovie.h"
#include "media/Loudness.h"
#include "media/LoudnessMeter.h"
#include "media/Movie.h"
#include "media/Voice.h"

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

double threadCpuSeconds()
{
    return bench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

bool makeTrack(const QString &path, const QStringList &encoding, const QString &tags = {})
{
    // Four minutes of something like music: moving chords over noise,
    // growing louder and softer.
    const QString source = QStringLiteral(
        "aevalsrc=exprs='(0.6+0.4*sin(t/20))*(0.2*sin(2*PI*220*t*(1+0.1*sin(t)))+0.1*"
        "sin(2*PI*330*t)+0.05*(random(0)-0.5))|"
        "(0.6+0.4*sin(t/20))*(0.2*sin(2*PI*277*t)+0.1*sin(2*PI*440*t*(1+0.05*sin(2*t))"
        ")+0.05*(random(1)-0.5))':s=44100:d=240");
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                          QStringLiteral("error"),        QStringLiteral("-y"),
                          QStringLiteral("-f"),           QStringLiteral("lavfi"),
                          QStringLiteral("-i"),           source};
    arguments += encoding;
    if (!tags.isEmpty())
        arguments += {QStringLiteral("-metadata"), tags};
    arguments += path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    return ffmpeg.waitForFinished(300000) && ffmpeg.exitCode() == 0;
}

void measureCost(const char *name, const QString &path, int trials)
{
    for (const media::MeasureSpan span :
         {media::MeasureSpan::Blocks, media::MeasureSpan::WholeTrack}) {
        std::vector<double> cpu;
        std::optional<media::LoudnessMeasurement> result;
        for (int trial = 0; trial < trials; ++trial) {
            const double before = threadCpuSeconds();
            result = media::measureLoudness(path, span);
            cpu.push_back((threadCpuSeconds() - before) * 1000.0);
        }
        if (!result)
            return;
        std::printf("{\"format\":\"%s\",\"measure\":\"loudness, %s, cpu ms of one "
                    "core\",\"trials\":%d,\"median\":%.1f,\"max\":%.1f,\"soundSeconds\":%.1f,"
                    "\"cpuMsPerMinute\":%.1f,\"lufs\":%.2f}\n",
                    name, span == media::MeasureSpan::Blocks ? "blocks" : "whole track", trials,
                    median(cpu), *std::max_element(cpu.begin(), cpu.end()), result->measuredSeconds,
                    median(cpu) * 60.0 / result->measuredSeconds, result->lufs);
    }
}

void measureLookup(const char *name, const char *what, const QString &path, int trials)
{
    std::vector<double> times;
    std::optional<media::Loudness> loudness;
    for (int trial = 0; trial < trials; ++trial) {
        const std::int64_t begin = steadyNanoseconds();
        loudness = media::findLoudness(path);
        times.push_back(double(steadyNanoseconds() - begin) * 1e-6);
    }
    std::printf("{\"format\":\"%s\",\"measure\":\"loudness from %s, ms\",\"median\":%.2f,"
                "\"source\":\"%s\"}\n",
                name, what, median(times),
                loudness ? qPrintable(media::loudnessSourceName(loudness->source)) : "none");
}

enum class Matching
{
    Off,
    Measuring,
    Known
};

// The game's sample start (set, start, a random second, volume 0) to the
// first frame handed to the device.
void measureStart(const char *name, const QString &original, Matching matching, int trials,
                  const QTemporaryDir &dir)
{
    std::mt19937 random(42);
    std::vector<double> latencies;
    for (int trial = 0; trial < trials; ++trial) {
        QString path = original;
        if (matching == Matching::Measuring) {
            // A copy the cache has not seen, so that every trial measures.
            path = dir.filePath(QStringLiteral("copy-%1-%2").arg(trial).arg(QLatin1String(name)));
            QFile::remove(path);
            QFile::copy(original, path);
        }
        const auto movie =
            std::dynamic_pointer_cast<media::FfmpegMovie>(media::openMovieAtPath(path).movie);
        if (!movie)
            return;
        if (matching != Matching::Off)
            media::matchLoudness(movie, path);
        if (matching == Matching::Known) {
            const auto deadline = SteadyClock::now() + std::chrono::seconds(5);
            while (movie->loudnessGain() == 1.0f && SteadyClock::now() < deadline)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        media::MovieView view;
        const int second =
            std::uniform_int_distribution<int>(10, durationInSeconds(*movie) - 20)(random);
        if (const auto latency = bench::sampleStartLatency(view, movie, second))
            latencies.push_back(*latency);
        // Let the measurement of this trial end before the next one starts.
        const auto settle = SteadyClock::now() + std::chrono::milliseconds(400);
        while (SteadyClock::now() < settle)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const char *label = matching == Matching::Off         ? "off"
                        : matching == Matching::Measuring ? "on, measuring beside the start"
                                                          : "on, answer known";
    std::printf("{\"format\":\"%s\",\"measure\":\"start latency ms, loudness "
                "%s\",\"trials\":%zu,\"median\":%.2f,\"max\":%.2f}\n",
                name, label, latencies.size(), median(latencies),
                latencies.empty() ? 0.0 : *std::max_element(latencies.begin(), latencies.end()));
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir dir;
    // Before anything asks for the cache: never the player's own.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.path()));
    QCoreApplication application(argc, argv);
    int trials = 9;
    const QStringList arguments = application.arguments();
    for (qsizetype at = 1; at + 1 < arguments.size(); ++at) {
        if (arguments[at] == QLatin1String("--trials"))
            trials = std::max(1, arguments[++at].toInt());
    }
    for (const bench::TrackFormat &format : bench::trackFormats()) {
        const QString path = dir.filePath(QString::fromLatin1(format.file));
        const QString tagged =
            dir.filePath(QStringLiteral("tagged-") + QString::fromLatin1(format.file));
        if (!makeTrack(path, format.encoding) ||
            !makeTrack(tagged, format.encoding, QStringLiteral("REPLAYGAIN_TRACK_GAIN=-3.20 dB"))) {
            std::fprintf(stderr, "ffmpeg could not make %s\n", format.file);
            return 1;
        }
        measureCost(format.name, path, trials);
        measureLookup(format.name, "tags", tagged, trials);
        measureLookup(format.name, "the cache", path, trials);
        measureStart(format.name, path, Matching::Off, trials * 2, dir);
        measureStart(format.name, path, Matching::Measuring, trials * 2, dir);
        measureStart(format.name, path, Matching::Known, trials * 2, dir);
    }
    return 0;
}
