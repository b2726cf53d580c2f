// The sound device runs only while something may be heard: from a movie's
// opening, two seconds before its sample, until a while after it stopped or
// ran to its end. A device that stops opening leaves the game silent and
// told, once, until a later hold opens it again. Through SDL's dummy
// driver, on the virtual clock.
#include "tests/media/ToneFiles.h"
#include "tests/source/QtPrinters.h"

#include "Source/quiz/MovieAdditions.h"
#include "media/AudioOutput.h"
#include "media/FfmpegMovie.h"
#include "media/Voice.h"
#include "platform/VirtualClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

void endPass()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// Waits (in real time: the device's thread is real) until the voice has
// handed frames of its current start to the device.
bool heard(const media::FfmpegMovie &movie)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (movie.voice()->renderedFrames() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return movie.voice()->renderedFrames() > 0;
}

// Waits, in real time, until the voice has played to the end of the track.
bool playedToTheEnd(const media::FfmpegMovie &movie)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!movie.voice()->finished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return movie.voice()->finished();
}

// The device as if unplugged while `error` is set: a running device is
// found gone, and every reopen fails with it, as with SDL's own reason.
// Counts how often the output asked.
struct DeviceFault
{
    DeviceFault()
    {
        media::setDeviceFaultForTesting([this] {
            ++asked;
            return error;
        });
    }
    ~DeviceFault() { media::setDeviceFaultForTesting({}); }
    DeviceFault(const DeviceFault &) = delete;
    DeviceFault &operator=(const DeviceFault &) = delete;

    QString error;
    int asked = 0;
};

struct SdlRig
{
    SdlRig()
    {
        QString error;
        auto opened = media::SdlOutput::open(&error);
        EXPECT_TRUE(opened) << error.toStdString();
        output = std::move(opened);
        backend = std::make_unique<media::FfmpegBackend>(output);
    }

    std::shared_ptr<media::FfmpegMovie> open(const char *name) const
    {
        return std::dynamic_pointer_cast<media::FfmpegMovie>(
            backend->openMovie(tones::path(QString::fromLatin1(name))).movie);
    }

    platform::VirtualClock clock;
    platform::ScopedClock useClock{clock};
    std::shared_ptr<media::SdlOutput> output;
    std::unique_ptr<media::FfmpegBackend> backend;
};

// Stops the view's movie and lets the idle time pass: the device must rest.
void stopAndRest(media::MovieView &view, SdlRig &rig)
{
    view.stop();
    endPass();
    rig.clock.advance(media::AudioOutput::kIdleSeconds + 0.01);
    EXPECT_FALSE(rig.output->isRunning());
}

} // namespace

TEST(OutputIdle, TheDeviceRunsFromAMoviesOpeningUntilItHasBeenStoppedForAWhile)
{
    SdlRig rig;
    ASSERT_TRUE(rig.output);
    // Nothing to hear yet: the device is closed from the start.
    EXPECT_FALSE(rig.output->isRunning());

    auto movie = rig.open("index44.wav");
    ASSERT_TRUE(movie);
    EXPECT_TRUE(rig.output->isRunning()) << "running two seconds before the sample";
    rig.clock.advance(2.0);
    EXPECT_TRUE(rig.output->isRunning());

    media::MovieView view;
    view.setMovie(movie);
    view.start();
    setMovieTimeInSeconds(*movie, 1);
    setVolume(*movie, 0);
    endPass();
    EXPECT_TRUE(heard(*movie));

    // A stop keeps the device for the pause before the next question.
    view.stop();
    endPass();
    rig.clock.advance(1.0);
    EXPECT_TRUE(rig.output->isRunning());
    rig.clock.advance(media::AudioOutput::kIdleSeconds - 1.0 + 0.01);
    EXPECT_FALSE(rig.output->isRunning());

    // Resuming a paused game opens the device again, and the sound goes on.
    view.start();
    EXPECT_TRUE(rig.output->isRunning());
    endPass();
    EXPECT_TRUE(heard(*movie));
    EXPECT_TRUE(view.isPlaying());
    stopAndRest(view, rig);
}

// The game paused before a sample: the movie waiting for its start lets
// the device rest, and takes it again on resume; a playing one keeps it.
TEST(OutputIdle, AMovieWaitingForItsStartLetsGoWhenNotNeeded)
{
    SdlRig rig;
    ASSERT_TRUE(rig.output);
    auto movie = rig.open("index44.wav");
    ASSERT_TRUE(movie);
    media::MovieView view;
    view.setMovie(movie);
    EXPECT_TRUE(rig.output->isRunning());

    movie->setOutputNeeded(false);
    rig.clock.advance(media::AudioOutput::kIdleSeconds + 0.01);
    EXPECT_FALSE(rig.output->isRunning());
    movie->setOutputNeeded(true);
    EXPECT_TRUE(rig.output->isRunning()) << "running again before the sample starts";

    view.start();
    setVolume(*movie, 0);
    endPass();
    EXPECT_TRUE(heard(*movie));
    movie->setOutputNeeded(false);
    rig.clock.advance(media::AudioOutput::kIdleSeconds + 0.01);
    EXPECT_TRUE(rig.output->isRunning()) << "a playing movie keeps the device";
    stopAndRest(view, rig);
}

TEST(OutputIdle, EveryMovieHoldsTheDeviceUntilTheLastOneLetsGo)
{
    SdlRig rig;
    ASSERT_TRUE(rig.output);
    media::MovieView view;
    auto first = rig.open("index44.wav");
    ASSERT_TRUE(first);
    view.setMovie(first);
    view.start();
    endPass();

    // The next question's movie opens while the last one is stopped.
    view.stop();
    endPass();
    auto second = rig.open("index44.flac");
    ASSERT_TRUE(second);
    rig.clock.advance(media::AudioOutput::kIdleSeconds + 1.0);
    EXPECT_TRUE(rig.output->isRunning());

    // A movie that is let go of without being played (a refused question,
    // a game ended in the delay) lets go of the device too.
    second.reset();
    rig.clock.advance(media::AudioOutput::kIdleSeconds + 0.01);
    EXPECT_FALSE(rig.output->isRunning());

    // A new sample after a long rest: running from the opening.
    rig.clock.advance(60.0);
    auto third = rig.open("index44.wav");
    ASSERT_TRUE(third);
    EXPECT_TRUE(rig.output->isRunning());
    view.setMovie(third);
    view.start();
    setMovieTimeInSeconds(*third, 2);
    endPass();
    EXPECT_TRUE(heard(*third));
}

TEST(OutputIdle, TheSilentOutputRestsToo)
{
    platform::VirtualClock clock;
    platform::ScopedClock useClock(clock);
    const auto output = std::make_shared<media::SilentOutput>();
    media::FfmpegBackend backend(output);
    EXPECT_FALSE(output->isRunning());
    const auto movie = std::dynamic_pointer_cast<media::FfmpegMovie>(
        backend.openMovie(tones::path(QStringLiteral("index44.wav"))).movie);
    ASSERT_TRUE(movie);
    EXPECT_TRUE(output->isRunning());
    media::MovieView view;
    view.setMovie(movie);
    view.start();
    endPass();
    EXPECT_TRUE(heard(*movie));
    view.stop();
    endPass();
    clock.advance(media::AudioOutput::kIdleSeconds + 0.01);
    EXPECT_FALSE(output->isRunning());
}

TEST(OutputIdle, ADeviceThatStopsOpeningIsToldOnceAndTriedAgainAtEveryHold)
{
    SdlRig rig;
    ASSERT_TRUE(rig.output);
    QStringList told;
    rig.backend->setSoundOutputHandler([&](const QString &error) { told.append(error); });
    DeviceFault fault;
    fault.error = QStringLiteral("Connection to the sound server lost");

    auto first = rig.open("index44.wav");
    ASSERT_TRUE(first);
    EXPECT_EQ(fault.asked, 1);
    EXPECT_FALSE(rig.output->isRunning());
    EXPECT_EQ(rig.output->resumeError(), fault.error);
    EXPECT_EQ(told, QStringList{fault.error}) << "told from inside the hold that failed";

    // The movie plays on silently, as far as the game can tell.
    media::MovieView view;
    view.setMovie(first);
    view.start();
    setMovieTimeInSeconds(*first, 1);
    endPass();
    EXPECT_TRUE(view.isPlaying());
    view.stop();
    endPass();
    EXPECT_FALSE(view.isPlaying());

    // Every later hold tries again: the next question's opening at once
    // (no rest in between), a pause's resume, an opening after a long
    // rest. None of them tells again, whatever the reason now.
    fault.error = QStringLiteral("No such device");
    auto second = rig.open("index44.flac");
    ASSERT_TRUE(second);
    EXPECT_EQ(fault.asked, 2);
    first.reset();
    view.setMovie(second);
    view.start();
    endPass();
    view.stop();
    endPass();
    view.start();
    EXPECT_EQ(fault.asked, 3);
    endPass();
    view.stop();
    second.reset();
    view.setMovie(nullptr);
    rig.clock.advance(60.0);
    EXPECT_FALSE(rig.output->isRunning());
    auto third = rig.open("index44.wav");
    ASSERT_TRUE(third);
    EXPECT_EQ(fault.asked, 4);
    EXPECT_EQ(rig.output->resumeError(), fault.error);
    EXPECT_EQ(told.size(), 1);

    // The device is back: the next hold opens it, the sound is heard, and
    // the game is told.
    fault.error.clear();
    auto fourth = rig.open("index44.flac");
    ASSERT_TRUE(fourth);
    EXPECT_TRUE(rig.output->isRunning());
    EXPECT_TRUE(rig.output->resumeError().isEmpty());
    EXPECT_EQ(told, (QStringList{u"Connection to the sound server lost"_s, QString()}));
    view.setMovie(fourth);
    view.start();
    endPass();
    EXPECT_TRUE(heard(*fourth));

    // Unplugged while it plays: the next question's opening, with the
    // device still held, finds it gone, tries it, and tells again.
    fault.error = QStringLiteral("Device unplugged");
    auto fifth = rig.open("index44.wav");
    ASSERT_TRUE(fifth);
    EXPECT_FALSE(rig.output->isRunning());
    EXPECT_EQ(told, (QStringList{u"Connection to the sound server lost"_s, QString(),
                                 u"Device unplugged"_s}));
    fault.error.clear();
    auto sixth = rig.open("index44.flac");
    ASSERT_TRUE(sixth);
    EXPECT_TRUE(rig.output->isRunning());
    EXPECT_EQ(told.size(), 4);
}

TEST(OutputIdle, AMoviePlayedToItsEndLetsGoOfTheDevice)
{
    SdlRig rig;
    ASSERT_TRUE(rig.output);
    auto movie = rig.open("index44.wav"); // 3 s
    ASSERT_TRUE(movie);
    media::MovieView view;
    view.setMovie(movie);
    view.start();
    setMovieTimeInSeconds(*movie, 2);
    endPass();

    // A look at the end before the voice is through (the clock is virtual,
    // the device real) lets go of nothing.
    rig.clock.advance(1.0);
    EXPECT_TRUE(rig.output->isRunning());
    ASSERT_TRUE(playedToTheEnd(*movie));
    EXPECT_FALSE(view.isPlaying());
    // The next look finds it through; the device rests as after a stop,
    // with the movie still the view's and never stopped (a game paused
    // after the sample ran past the end of its track).
    rig.clock.advance(1.0);
    rig.clock.advance(media::AudioOutput::kIdleSeconds + 0.01);
    EXPECT_FALSE(rig.output->isRunning());

    // Played again from a new position, it needs the device again, and a
    // stop then lets go of it once.
    setMovieTimeInSeconds(*movie, 0);
    endPass();
    EXPECT_TRUE(rig.output->isRunning());
    EXPECT_TRUE(heard(*movie));
    EXPECT_TRUE(view.isPlaying());
    stopAndRest(view, rig);

    // Started at its end, it has nothing to play and holds nothing.
    view.start();
    setMovieTimeInSeconds(*movie, 3);
    endPass();
    EXPECT_FALSE(view.isPlaying());
    rig.clock.advance(media::AudioOutput::kIdleSeconds + 0.01);
    EXPECT_FALSE(rig.output->isRunning());
}
