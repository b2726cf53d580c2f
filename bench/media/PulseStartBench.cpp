// How late sample starts are heard through a real PulseAudio server: the
// game's question cycle (the track opened two seconds ahead, the sample
// start step, a short play, a stop), a hundred times, in turn
// - after a short gap, the sound device still running;
// - after a gap longer than the output's idle time: the device rests;
// - after the game was paused before its sample for longer than that, the
//   movie letting go of the device meanwhile, and resumed 0.2 s before
//   the start.
// Lateness is from the start step to the first frame of the new position
// handed to the device.
//
// The server is a private one of the benchmark's own (a null sink on a
// socket in a temporary folder): the machine's sound server and output
// are not touched. It needs Debian's pulseaudio package.
// Usage: tonrix-pulse-start-bench [--trials N] [--lead S] [--sdl]
// --sdl plays through SDL's PulseAudio driver instead of the game's own
// PulseAudio output, for comparison.
#include "Source/quiz/MovieAdditions.h"
#include "bench/media/MediaBenchSupport.h"
#include "media/AudioOutput.h"
#include "media/FfmpegMovie.h"
#include "media/Movie.h"
#include "media/Voice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

using bench::steadyNanoseconds;

// The event loop runs meanwhile: the movies' commits and the output's idle
// timer need it.
void runFor(double seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.nsecsElapsed() < qint64(seconds * 1e9))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

bool startServer(QProcess &server, const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"})
        environment.insert(QString::fromLatin1(name), folder);
    server.setProcessEnvironment(environment);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.setStandardOutputFile(QProcess::nullDevice());
    server.start(QStringLiteral("pulseaudio"),
                 {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                  QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                  QStringLiteral("--log-level=error"), QStringLiteral("-L"),
                  QStringLiteral("module-null-sink"), QStringLiteral("-L"),
                  QStringLiteral("module-native-protocol-unix socket=") + folder +
                      QStringLiteral("/native auth-anonymous=1")});
    if (!server.waitForStarted(5000))
        return false;
    for (int i = 0; i < 100 && !QFileInfo::exists(folder + QStringLiteral("/native")); ++i)
        runFor(0.05);
    return QFileInfo::exists(folder + QStringLiteral("/native"));
}

bool makeTrack(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                  QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("aevalsrc=exprs='0.2*sin(2*PI*220*t*(1+0.1*sin(t)))+0.05*(random("
                                 "0)-0.5)|0.2*sin(2*PI*277*t)+0.05*(random(1)-0.5)':s=44100:d=180"),
                  QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-q:a"),
                  QStringLiteral("2"), path});
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(fraction * double(values.size())))];
}

void report(const char *which, const std::vector<double> &lateness)
{
    const auto late =
        std::count_if(lateness.begin(), lateness.end(), [](double ms) { return ms > 25.0; });
    std::printf("{\"starts\":\"%s\",\"measure\":\"lateness ms\",\"trials\":%zu,\"median\":%.2f,"
                "\"p95\":%.2f,\"max\":%.2f,\"over25ms\":%td}\n",
                which, lateness.size(), percentile(lateness, 0.5), percentile(lateness, 0.95),
                percentile(lateness, 1.0), late);
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir folder;
    QProcess server;
    if (!startServer(server, folder.path())) {
        std::fprintf(stderr, "no private PulseAudio server (is pulseaudio installed?)\n");
        return 1;
    }
    // Before SDL starts: the output opens on first use.
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(folder.path()) + "/native");
    bool sdl = false;
    for (int at = 1; at < argc; ++at)
        sdl = sdl || std::strcmp(argv[at], "--sdl") == 0;
    qputenv("SDL_AUDIODRIVER", sdl ? "pulseaudio" : "pulse");
    QCoreApplication application(argc, argv);
    int trials = 100;
    double lead = 2.0;
    const QStringList arguments = application.arguments();
    for (qsizetype at = 1; at + 1 < arguments.size(); ++at) {
        if (arguments[at] == QLatin1String("--trials"))
            trials = arguments[++at].toInt();
        else if (arguments[at] == QLatin1String("--lead"))
            lead = arguments[++at].toDouble();
    }
    const QString track = folder.filePath(QStringLiteral("track.mp3"));
    if (!makeTrack(track)) {
        std::fprintf(stderr, "ffmpeg could not make the track\n");
        return 1;
    }
    const media::OutputDescription output = media::backend().output();
    std::printf("{\"driver\":\"%s\",\"rate\":%d,\"channels\":%d,\"deviceBufferMs\":%.1f}\n",
                qPrintable(output.driver), output.rate, output.channels,
                output.rate > 0 ? output.bufferFrames * 1000.0 / output.rate : 0.0);
    if (output.driver != QLatin1String(sdl ? "pulseaudio" : "pulse")) {
        std::fprintf(stderr, "SDL did not open the PulseAudio server\n");
        return 1;
    }

    std::mt19937 random(5);
    std::vector<double> all;
    std::vector<double> kinds[3];
    const char *kindNames[3] = {"device running", "from rest", "after a pause"};
    media::MovieView view;
    for (int trial = 0; trial < trials; ++trial) {
        const int kind = trial % 3;
        runFor(kind == 1 ? media::AudioOutput::kIdleSeconds + 1.0 : 0.3);
        const auto movie =
            std::dynamic_pointer_cast<media::FfmpegMovie>(media::openMovieAtPath(track).movie);
        if (!movie)
            return 1;
        if (kind == 2) {
            runFor(0.5);
            movie->setOutputNeeded(false);
            runFor(media::AudioOutput::kIdleSeconds + 1.0);
            movie->setOutputNeeded(true);
            runFor(0.2);
        } else {
            runFor(lead);
        }
        const int second = std::uniform_int_distribution<int>(10, 160)(random);
        const std::int64_t due = steadyNanoseconds();
        view.setMovie(movie);
        view.start();
        setMovieTimeInSeconds(*movie, second);
        setVolume(*movie, 0);
        bench::endPass();
        QElapsedTimer waited;
        waited.start();
        while (movie->voice()->firstFrameTime() == 0 && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const std::int64_t first = movie->voice()->firstFrameTime();
        const double ms = first == 0 ? 5000.0 : double(first - due) * 1e-6;
        all.push_back(ms);
        kinds[kind].push_back(ms);
        if (ms > 25.0)
            std::printf("{\"trial\":%d,\"starts\":\"%s\",\"lateMs\":%.2f}\n", trial,
                        kindNames[kind], ms);
        runFor(0.3);
        view.stop();
        bench::endPass();
        view.setMovie(nullptr);
    }
    report("all", all);
    for (int kind = 0; kind < 3; ++kind)
        report(kindNames[kind], kinds[kind]);
    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
