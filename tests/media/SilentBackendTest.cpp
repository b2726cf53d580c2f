// The silent movies of the game-logic tests, and the silent fallback output.
#include "tests/media/ToneFiles.h"
#include "tests/source/QtPrinters.h"

#include "Source/quiz/MovieAdditions.h"
#include "media/AudioOutput.h"
#include "media/FfmpegMovie.h"
#include "media/SilentBackend.h"
#include "platform/VirtualClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <thread>

TEST(SilentBackend, FollowsTheClock)
{
    // The clock is declared before the backend and so outlives it, as locals are destroyed in
    // reverse order.
    platform::VirtualClock clock;
    platform::ScopedClock useClock(clock);
    media::ScopedBackend backend(std::make_unique<media::SilentBackend>(
        [](const QString &path) -> std::optional<media::SilentTrack> {
            // An empty optional stands for a file that cannot be opened; any other path gives a
            // track of 60 seconds.
            if (path == QLatin1String("missing"))
                return std::nullopt;
            return media::SilentTrack{60 * 600};
        }));
    EXPECT_FALSE(media::openMovieAtPath(QStringLiteral("missing")).movie);
    const auto movie = media::openMovieAtPath(QStringLiteral("a")).movie;
    ASSERT_TRUE(movie);
    EXPECT_EQ(durationInSeconds(*movie), 60);

    media::MovieView view;
    view.setMovie(movie);
    view.start();
    setMovieTimeInSeconds(*movie, 10);
    setVolume(*movie, 0);
    clock.advance(2.5);
    // No pass of the event loop is needed here: the silent movie follows the clock from second 10
    // at once, and 12.5 seconds are 7500 units.
    EXPECT_EQ(movie->time(), 12 * 600 + 300);
    EXPECT_TRUE(view.isPlaying());
    EXPECT_EQ(volume(*movie), 0);

    view.stop();
    clock.advance(100);
    EXPECT_EQ(movie->time(), 12 * 600 + 300);
    EXPECT_FALSE(view.isPlaying());

    view.start();
    // From 12.5 this reaches 59.9 seconds, just short of the end. The next 0.2 would lead to 60.1,
    // but the position stops at the duration.
    clock.advance(47.4);
    EXPECT_TRUE(view.isPlaying());
    clock.advance(0.2);
    EXPECT_FALSE(view.isPlaying());
    EXPECT_EQ(movie->time(), 60 * 600);

    setMovieTimeInSeconds(*movie, 30);
    EXPECT_EQ(movie->time(), 18000);
    // Beyond the 60 seconds the track has, so the start that follows has nothing to play.
    setMovieTimeInSeconds(*movie, 70);
    view.start();
    EXPECT_FALSE(view.isPlaying());
}

TEST(SilentBackend, ProbesRealFilesByDefault)
{
    media::ScopedBackend backend(std::make_unique<media::SilentBackend>());
    const auto movie = media::openMovieAtPath(tones::path(QStringLiteral("chirp.mp3"))).movie;
    ASSERT_TRUE(movie);
    EXPECT_EQ(duration(*movie), 1800);
    // The extension does not decide: probing has to turn both of these down.
    EXPECT_FALSE(media::openMovieAtPath(tones::path(QStringLiteral("text.mp3"))).movie);
    EXPECT_FALSE(media::openMovieAtPath(tones::path(QStringLiteral("drms.m4p"))).movie);
}

TEST(SoundOutput, FallsBackToASilentOutputThatKeepsTime)
{
    // No driver SDL knows: no sound output.
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    QString error;
    EXPECT_FALSE(media::SdlOutput::open(&error));
    EXPECT_FALSE(error.isEmpty());
    // This must come while the unknown driver is still set, as it has to hand back a usable output
    // even though SDL gives none.
    const std::shared_ptr<media::AudioOutput> output = media::openDefaultOutput();
    // The variable belongs to the whole process, and the next test expects SDL's dummy driver.
    qputenv("SDL_AUDIODRIVER", "dummy");
    media::ScopedBackend backend(std::make_unique<media::FfmpegBackend>(output));
    EXPECT_FALSE(media::soundOutputAvailable());
    EXPECT_EQ(media::backend().output().driver, QLatin1String("none"));

    // A half-second track still plays to its end, in real time.
    const auto movie = media::openMovieAtPath(tones::path(QStringLiteral("short.wav"))).movie;
    ASSERT_TRUE(movie);
    media::MovieView view;
    view.setMovie(movie);
    view.start();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // This output runs in real time, so the test really waits. The limit keeps a movie that does
    // not end from hanging it; the check after the loop then fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (view.isPlaying() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(view.isPlaying());
    EXPECT_EQ(movie->time(), duration(*movie));
}

TEST(SoundOutput, OpensTheDeviceWhenThereIsOne)
{
    // SDL's dummy driver stands for a sound card here.
    const auto output = media::SdlOutput::open(nullptr);
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->isSoundDevice());
    EXPECT_EQ(output->description().driver, QLatin1String("dummy"));
    EXPECT_EQ(output->description().format, QLatin1String("f32"));
}

// The game watches the sound output once, before or after a backend is
// installed; a backend replaced (a test's, the default one) tells it
// nothing more, and tells it again once back.
TEST(SoundOutput, TheWatcherHearsTheInstalledBackendOnly)
{
    QStringList told;
    auto first = std::make_unique<media::SilentBackend>();
    // Taken before the move below: that hands over the pointer while the object stays where it is,
    // so the reference holds as long as installFirst does.
    const media::SilentBackend &firstBackend = *first;
    media::ScopedBackend installFirst(std::move(first));
    media::watchSoundOutput([&](const QString &error) { told.append(error); });
    firstBackend.soundOutputChanged(QStringLiteral("gone"));
    {
        // Replaces the first backend until the end of this block, after which the first one is
        // installed again.
        media::ScopedBackend installSecond(std::make_unique<media::SilentBackend>());
        firstBackend.soundOutputChanged(QStringLiteral("unheard"));
        // The second backend is installed now, so its empty message does arrive and becomes the
        // QString() in the list below.
        static_cast<media::SilentBackend &>(installSecond.get()).soundOutputChanged({});
    }
    firstBackend.soundOutputChanged(QStringLiteral("again"));
    // The watcher holds `told` by reference and is not tied to this scope, so it is taken away
    // before the list is destroyed.
    media::watchSoundOutput({});
    firstBackend.soundOutputChanged(QStringLiteral("after the watch"));
    EXPECT_EQ(told, (QStringList{QStringLiteral("gone"), QString(), QStringLiteral("again")}));
}
