// The game's own PulseAudio output, through a private server (a null sink
// on a socket in a temporary folder; the machine's sound server is not
// touched): it plays, rests with its stream corked, lets go of the stream
// after a long rest, and comes back after the server went away. Skipped,
// and said so, without Debian's pulseaudio package.
#include "tests/media/ToneFiles.h"

#include "Source/quiz/MovieAdditions.h"
#include "media/FfmpegMovie.h"
#include "media/PulseOutput.h"
#include "media/Voice.h"
#include "platform/VirtualClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

namespace {

void endPass()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// Waits (in real time: the server's clock is real) until the voice has
// handed `frames` more frames to the server than `since`.
bool heard(const media::FfmpegMovie &movie, std::uint64_t since = 0, std::uint64_t frames = 1)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (movie.voice()->renderedFrames() < since + frames &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return movie.voice()->renderedFrames() >= since + frames;
}

class PrivateServer
{
public:
    PrivateServer()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
            return;
        start();
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(socket()));
    }
    ~PrivateServer()
    {
        stop();
        qunsetenv("PULSE_SERVER");
    }
    bool running() const
    {
        return m_server.state() == QProcess::Running && QFileInfo::exists(socket());
    }

    void start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"})
            environment.insert(QString::fromLatin1(name), m_folder.path());
        m_server.setProcessEnvironment(environment);
        m_server.setStandardOutputFile(QProcess::nullDevice());
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                        QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                        QStringLiteral("-L"), QStringLiteral("module-null-sink"),
                        QStringLiteral("-L"),
                        QStringLiteral("module-native-protocol-unix socket=") + socket() +
                            QStringLiteral(" auth-anonymous=1")});
        m_server.waitForStarted(5000);
        for (int i = 0; i < 100 && !QFileInfo::exists(socket()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    void stop()
    {
        m_server.terminate();
        m_server.waitForFinished(5000);
        QFile::remove(socket());
    }

private:
    QString socket() const { return m_folder.filePath(QStringLiteral("native")); }
    QTemporaryDir m_folder;
    QProcess m_server;
};

} // namespace

TEST(PulseOutput, PlaysRestsCorkedAndComesBackAfterTheServerWentAway)
{
    PrivateServer server;
    if (!server.running())
        GTEST_SKIP() << "SKIPPED: no private PulseAudio server (Debian's pulseaudio package)";
    platform::VirtualClock clock;
    platform::ScopedClock useClock(clock);
    QString error;
    std::shared_ptr<media::PulseOutput> output = media::PulseOutput::open(&error);
    ASSERT_TRUE(output) << error.toStdString();
    EXPECT_EQ(output->description().driver, QLatin1String("pulse"));
    EXPECT_TRUE(output->isSoundDevice());
    EXPECT_FALSE(output->isRunning()) << "nothing to hear yet";
    std::vector<QString> told;
    output->setResumeHandler([&](const QString &reason) { told.push_back(reason); });
    media::FfmpegBackend backend(output);
    const auto open = [&] {
        return std::dynamic_pointer_cast<media::FfmpegMovie>(
            backend.openMovie(tones::path(QStringLiteral("index48.wav"))).movie);
    };
    media::MovieView view;
    const auto play = [&](const std::shared_ptr<media::FfmpegMovie> &movie) {
        view.setMovie(movie);
        view.start();
        setMovieTimeInSeconds(*movie, 1);
        endPass();
        return heard(*movie);
    };
    const auto stopAndRest = [&] {
        view.stop();
        endPass();
        clock.advance(media::AudioOutput::kIdleSeconds + 0.01);
    };

    auto movie = open();
    ASSERT_TRUE(movie);
    EXPECT_TRUE(output->isRunning());
    EXPECT_TRUE(play(movie));
    stopAndRest();
    EXPECT_FALSE(output->isRunning());

    // Corked: the voice is no longer mixed, and held again it plays on.
    const std::uint64_t rested = movie->voice()->renderedFrames();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(movie->voice()->renderedFrames(), rested);
    EXPECT_TRUE(play(movie));

    // After a long rest the stream goes, and comes again with the next movie.
    stopAndRest();
    clock.advance(media::PulseOutput::kDisconnectSeconds + 1);
    movie = open();
    ASSERT_TRUE(movie);
    EXPECT_TRUE(output->isRunning());
    EXPECT_TRUE(play(movie));
    EXPECT_TRUE(told.empty());

    // The server gone: the next hold says why, once; the movie plays on,
    // unheard. Back again, the next hold opens it and says so.
    stopAndRest();
    server.stop();
    // The client's side of the connection learns of the end on its own
    // thread, within a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    movie = open();
    ASSERT_TRUE(movie);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].startsWith(QLatin1String("PulseAudio: "))) << told[0].toStdString();
    EXPECT_FALSE(output->isRunning());
    movie.reset();
    clock.advance(media::AudioOutput::kIdleSeconds + 0.01);
    server.start();
    movie = open();
    ASSERT_TRUE(movie);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_TRUE(told[1].isEmpty());
    EXPECT_TRUE(play(movie));
    stopAndRest();
}

TEST(PulseOutput, NoServerNoOutputAndTheReason)
{
    QTemporaryDir folder;
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(folder.filePath(QStringLiteral("none"))));
    QString error;
    EXPECT_FALSE(media::PulseOutput::open(&error));
    EXPECT_TRUE(error.startsWith(QLatin1String("PulseAudio: "))) << error.toStdString();
    qunsetenv("PULSE_SERVER");
}
