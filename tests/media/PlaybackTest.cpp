// What the output gets: exact positions, the sample start, fades, stop and
// start, the end of a track. All rendered offline, sample by sample.
#include "Source/quiz/MovieAdditions.h"
#include "tests/media/MediaRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Frames whose index signal does not run on from `first`; -1 when all do.
long long firstMismatch(const std::vector<float> &heard, long long first)
{
    // The samples are interleaved stereo, so frame n begins at element 2n. The result is an offset
    // into `heard`, not an index in the track, and an empty `heard` gives -1 as well.
    for (std::size_t frame = 0; frame * 2 < heard.size(); ++frame) {
        if (tones::frameIndex(&heard[frame * 2]) != first + (long long)frame)
            return (long long)frame;
    }
    return -1;
}

// Each sample is compared with the one a frame earlier on the same channel, so a difference
// between left and right does not count as a step. A single frame, or none, gives 0.
float largestStep(const std::vector<float> &heard, int channels)
{
    float largest = 0;
    for (std::size_t at = std::size_t(channels); at < heard.size(); ++at)
        largest = std::max(largest, std::abs(heard[at] - heard[at - std::size_t(channels)]));
    return largest;
}

// Every start rises over the gain ramp; exact frames follow it.
std::size_t rampFrames(int rate)
{
    return std::size_t(std::lround(media::Voice::kGainRampSeconds * rate));
}

long long firstMismatchAfterRamp(const std::vector<float> &heard, long long first, int rate)
{
    const std::size_t ramp = rampFrames(rate);
    // Sound that ends before the ramp does is reported as a mismatch at 0, so a movie that stays
    // mute fails the test instead of passing as "no mismatch".
    if (heard.size() < ramp * 2)
        return 0;
    // `first` is the index expected at the very start of `heard`. Skipping the ramp moves the
    // samples and the expected index by the same number of frames, and the offset returned counts
    // from the end of the ramp.
    return firstMismatch(std::vector<float>(heard.begin() + std::ptrdiff_t(ramp * 2), heard.end()),
                         first + (long long)ramp);
}

// Sets a sample up in the order start, position, volume, all within one pass of the event loop.
// The output gets the result when endPass runs, so the movie is not heard at its old position in
// between.
void startSample(media::MovieView &view, const std::shared_ptr<media::FfmpegMovie> &movie,
                 int second, int volume)
{
    view.setMovie(movie);
    view.start();
    setMovieTimeInSeconds(*movie, second);
    setVolume(*movie, std::int16_t(volume));
    MediaRig::endPass();
}

} // namespace

TEST(Playback, LosslessTracksBeginExactlyAtTheSecondSet)
{
    for (const char *name :
         {"index44.wav", "index44.flac", "index44.aiff", "index44-alac.m4a", "index96-24.wav"}) {
        SCOPED_TRACE(name);
        // The output runs at the track's own rate, so no resampling alters the index signal and
        // frames can be compared exactly.
        const int rate = QLatin1String(name).contains(QLatin1String("96")) ? 96000 : 44100;
        MediaRig rig(rate);
        const auto movie = rig.open(QString::fromLatin1(name));
        ASSERT_TRUE(movie);
        media::MovieView view;
        // The same movie is set forwards, back to its start, forwards again and back, so a seek
        // that depends on where the decoder last stood shows up here.
        for (const int second : {1, 0, 2, 1}) {
            startSample(view, movie, second, 256);
            const std::vector<float> heard = rig.play(*movie, 5000);
            ASSERT_EQ(heard.size(), 10000u);
            EXPECT_EQ(firstMismatchAfterRamp(heard, (long long)second * rate, rate), -1)
                << "second " << second;
            // Positions count 600 to the second and are rounded down: 5000 frames after second 1
            // at 44100 Hz is 49100 * 600 / 44100 = 668.
            EXPECT_EQ(movie->time(), (second * rate + 5000) * 600LL / rate);
            view.stop();
            MediaRig::endPass();
        }
    }
}

TEST(Playback, LossyTracksBeginAtTheSampleFfmpegDecodesThere)
{
    struct Case
    {
        const char *name;
        int rate; // of the output: the track's own, or another one to resample to
        // Decoded by the ffmpeg tool to compare with, when not the file itself:
        // the same sound in a file whose start the tool knows.
        const char *sameSound = nullptr;
    };
    for (const Case &test :
         {Case{"chirp.mp3", 44100}, Case{"chirp-vbr.mp3", 44100},
          Case{"chirp-vbr-noxing.mp3", 44100}, Case{"chirp.m4a", 44100}, Case{"chirp.ogg", 44100},
          Case{"chirp.opus", 48000}, Case{"chirp.mp3", 48000}, Case{"chirp.ogg", 48000},
          Case{"chirp-noelst.m4a", 44100, "chirp.m4a"}}) {
        const char *name = test.name;
        const int rate = test.rate;
        SCOPED_TRACE(std::string(name) + " at " + std::to_string(rate));
        // The reference holds the whole sound as interleaved stereo at the output's rate, so
        // second 1 at 44100 Hz begins at its element 88200.
        const std::vector<float> reference = tones::referenceDecode(
            QString::fromLatin1(test.sameSound ? test.sameSound : name), rate);
        MediaRig rig(rate);
        const auto movie = rig.open(QString::fromLatin1(name));
        ASSERT_TRUE(movie);
        if (test.sameSound) {
            EXPECT_EQ(movie->duration(), rig.open(QString::fromLatin1(test.sameSound))->duration());
        }
        media::MovieView view;
        for (const int second : {1, 2}) {
            startSample(view, movie, second, 256);
            const int frames = 4096;
            const std::vector<float> heard = rig.play(*movie, frames);
            ASSERT_EQ(heard.size(), std::size_t(frames) * 2);
            int bestLag = 0;
            double bestError = 1e9;
            // The sound is laid against the reference at 81 offsets. A start that is a few frames
            // early or late then shows as that lag instead of just a large error. Seconds 1 and 2
            // leave room for the negative lags.
            for (int lag = -40; lag <= 40; ++lag) {
                double error = 0;
                for (std::size_t at = rampFrames(rate) * 2; at < heard.size(); ++at)
                    error += std::abs(heard[at] -
                                      reference[std::size_t((second * rate + lag) * 2) + at]);
                // The mean per sample, without the ramp, whose lowered gain would count as error
                // at each lag.
                error /= double(heard.size() - rampFrames(rate) * 2);
                // On a tie the earlier lag stays, so a sound that fits equally well everywhere
                // ends at -40 and fails the check for 0.
                if (error < bestError) {
                    bestError = error;
                    bestLag = lag;
                }
            }
            EXPECT_EQ(bestLag, 0) << "second " << second;
            EXPECT_LT(bestError, 0.01) << "second " << second;
            view.stop();
            MediaRig::endPass();
        }
    }
}

TEST(Playback, SampleStartIsHeardAtTheNewPositionAndSilent)
{
    MediaRig rig(44100);
    const auto movie = rig.open(QStringLiteral("index44.wav"));
    ASSERT_TRUE(movie);
    media::MovieView view;
    // The previous sample ended at full volume somewhere else.
    startSample(view, movie, 0, 256);
    ASSERT_EQ(rig.play(*movie, 2000).size(), 4000u);
    view.stop();
    MediaRig::endPass();
    rig.output->render(1024); // its fade-out

    // One pass of the event loop: nothing reaches the output before it ends.
    view.setMovie(movie);
    view.start();
    setMovieTimeInSeconds(*movie, 2);
    setVolume(*movie, 0);
    // The movie counts as playing as soon as it is started, although the output has not been told
    // yet.
    EXPECT_TRUE(view.isPlaying());
    const std::vector<float> duringPass = rig.output->render(4096);
    EXPECT_TRUE(
        std::all_of(duringPass.begin(), duringPass.end(), [](float s) { return s == 0.0f; }));
    MediaRig::endPass();

    const std::vector<float> silent = rig.play(*movie, 3000);
    ASSERT_EQ(silent.size(), 6000u);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float s) { return s == 0.0f; }));
    // Volume 0 does not hold the track: 88200 + 3000 frames give 91200 * 600 / 44100 = 1240,
    // rounded down.
    EXPECT_EQ(movie->time(), (2 * 44100 + 3000) * 600 / 44100);

    // Raised to full volume: a short ramp, then the very frames that follow.
    setVolume(*movie, 256);
    MediaRig::endPass();
    const std::vector<float> heard = rig.play(*movie, 3000);
    const auto ramp = std::size_t(std::lround(media::Voice::kGainRampSeconds * 44100));
    const std::vector<float> afterRamp(heard.begin() + std::ptrdiff_t(ramp * 2), heard.end());
    // The 3000 silent frames are used up, so the sound carries on behind them, and the ramp's own
    // frames come off as well.
    EXPECT_EQ(firstMismatch(afterRamp, 2 * 44100 + 3000 + (long long)ramp), -1);
}

TEST(Playback, VolumeStepsAreRampedWithoutClicks)
{
    MediaRig rig(44100);
    const auto movie = rig.open(QStringLiteral("constant.wav")); // 0.5 on both channels
    ASSERT_TRUE(movie);
    media::MovieView view;
    startSample(view, movie, 0, 0);
    // The ramp's length as a float, since the limits below divide by it.
    const float rampFrames = float(std::lround(media::Voice::kGainRampSeconds * 44100));

    // The game's fade-in with 10 steps: 25, 50, ... 250, then 256.
    std::vector<int> volumes;
    for (int value = 25; value < 256; value += 25)
        volumes.push_back(value);
    volumes.push_back(256);
    int previous = 0;
    for (const int value : volumes) {
        setVolume(*movie, std::int16_t(value));
        MediaRig::endPass();
        // 441 frames are 10 ms at this rate. The ramp has to be over within them, because the last
        // sample is checked against the new volume.
        const std::vector<float> heard = rig.play(*movie, 441);
        ASSERT_EQ(heard.size(), 882u);
        // Volume 256 is full level, so the track's 0.5 comes out as 0.5 * 25 / 256, about 0.049,
        // at volume 25.
        EXPECT_NEAR(heard.back(), 0.5f * float(value) / 256.0f, 1e-6f) << "volume " << value;
        // A straight ramp spreads the change evenly over its frames. The extra 1 percent and the
        // 1e-6 leave room for float rounding.
        const float allowed = 0.5f * float(value - previous) / 256.0f / rampFrames * 1.01f + 1e-6f;
        EXPECT_LE(largestStep(heard, 2), allowed) << "volume " << value;
        previous = value;
    }
    // Even a jump from silence to full volume is spread over the ramp.
    setVolume(*movie, 0);
    MediaRig::endPass();
    // The result is not needed: this plays the fade down to silence to its end, so that the jump
    // below starts from 0.
    rig.play(*movie, 441);
    setVolume(*movie, 256);
    MediaRig::endPass();
    const std::vector<float> jump = rig.play(*movie, 441);
    EXPECT_LE(largestStep(jump, 2), 0.5f / rampFrames * 1.01f);
    EXPECT_NEAR(jump.back(), 0.5f, 1e-6f);
}

TEST(Playback, StopKeepsPositionAndVolumeAndStartResumes)
{
    MediaRig rig(44100);
    const auto movie = rig.open(QStringLiteral("index44.flac"));
    ASSERT_TRUE(movie);
    media::MovieView view;
    startSample(view, movie, 1, 256);
    ASSERT_EQ(rig.play(*movie, 5000).size(), 10000u);
    view.stop();
    MediaRig::endPass();
    EXPECT_FALSE(view.isPlaying());
    // The sound fades out within the ramp, then the output is silent.
    const std::vector<float> stopped = rig.output->render(2048);
    const auto ramp = std::size_t(std::lround(media::Voice::kGainRampSeconds * 44100));
    EXPECT_TRUE(std::all_of(stopped.begin() + std::ptrdiff_t(ramp * 2), stopped.end(),
                            [](float s) { return s == 0.0f; }));
    // A full-scale sample of 1.0 brought to zero in a straight line falls by 1 / ramp in each
    // frame, which is the limit here.
    EXPECT_LE(largestStep(stopped, 2), 1.0f / float(ramp));
    // The fade-out rendered above does not move the position: it stays at the 5000 frames played
    // before the stop, 49100 * 600 / 44100 = 668.
    EXPECT_EQ(movie->time(), (44100 + 5000) * 600 / 44100);
    EXPECT_EQ(volume(*movie), 256);

    // Resuming rises from the silence over the ramp, then runs on exactly.
    view.start();
    MediaRig::endPass();
    EXPECT_TRUE(view.isPlaying());
    // A silent frame is put in front so that the step from silence to the first resumed frame is
    // measured too.
    std::vector<float> resumed{0.0f, 0.0f};
    const std::vector<float> heard = rig.play(*movie, 3000);
    resumed.insert(resumed.end(), heard.begin(), heard.end());
    EXPECT_LE(largestStep(resumed, 2), 1.0f / float(ramp));
    EXPECT_EQ(firstMismatchAfterRamp(heard, 44100 + 5000, 44100), -1);

    // A new position while it sounds: the old sound fades out, the new one in.
    setMovieTimeInSeconds(*movie, 0);
    MediaRig::endPass();
    // The last frame already heard goes in front of the new block, so a click at the seam between
    // the two would be found.
    std::vector<float> around(heard.end() - 2, heard.end());
    const std::vector<float> after = rig.output->render(2048);
    around.insert(around.end(), after.begin(), after.end());
    EXPECT_LE(largestStep(around, 2), 1.0f / float(ramp));
    // Plain silence could also keep within the step limit, so some audible level is asked for as
    // well.
    EXPECT_GT(*std::max_element(after.begin(), after.end()), 0.05f);
}

TEST(Playback, EndOfTrackAndPositionsOutsideIt)
{
    MediaRig rig(44100);
    const auto movie = rig.open(QStringLiteral("index44.wav"));
    ASSERT_TRUE(movie);
    media::MovieView view;

    // Past the end: nothing plays and the movie counts as stopped.
    startSample(view, movie, 10, 256);
    // startSample calls start before it sets the position, so the movie has to give up playing
    // because of the later seek.
    EXPECT_FALSE(view.isPlaying());
    const std::vector<float> nothing = rig.output->render(2048);
    EXPECT_TRUE(std::all_of(nothing.begin(), nothing.end(), [](float s) { return s == 0.0f; }));

    // A negative position means the start.
    startSample(view, movie, -5, 256);
    EXPECT_EQ(firstMismatchAfterRamp(rig.play(*movie, 1000), 0, 44100), -1);

    // Playing into the end stops by itself, on the last frame.
    setMovieTime(*movie, duration(*movie) - 300);
    MediaRig::endPass();
    const std::vector<float> tail = rig.play(*movie, 44100);
    // A full second is asked for, but just the 22050 frames left in the track come back, two
    // samples each.
    EXPECT_EQ(tail.size(), std::size_t(44100 / 2) * 2);
    EXPECT_EQ(firstMismatchAfterRamp(tail, 3 * 44100 - 44100 / 2, 44100), -1);
    EXPECT_FALSE(view.isPlaying());
    // At the end the position equals the duration exactly, with nothing lost to rounding.
    EXPECT_EQ(movie->time(), duration(*movie));
}

TEST(Playback, ResampledAndDownmixedTracksPlayAtTheRightPace)
{
    for (const char *name : {"chirp.mp3", "surround.m4a", "hi192.flac", "mono8k.mp3"}) {
        SCOPED_TRACE(name);
        MediaRig rig(48000);
        const auto movie = rig.open(QString::fromLatin1(name));
        ASSERT_TRUE(movie);
        media::MovieView view;
        startSample(view, movie, 1, 256);
        const std::vector<float> heard = rig.play(*movie, 24000);
        ASSERT_EQ(heard.size(), 48000u);
        // Resampled sound has no exact frames to compare, so the test asks that it varies and has
        // an audible level, and then looks at the pace.
        EXPECT_GT(largestStep(heard, 2), 0.0f);
        float peak = 0;
        for (const float s : heard)
            peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.05f);
        // 24000 frames at 48000 Hz are half a second, so the position goes from 600 to 900. One
        // unit is allowed for rounding.
        EXPECT_NEAR(movie->time(), 900, 1);
    }
}

TEST(Playback, Mp3FormatChangesMidFilePlayAtTheRightPaceOnBothSpeakers)
{
    struct Case
    {
        const char *name;
        // When true, left and right must be equal in the second half; when false, they must
        // clearly differ.
        bool secondHalfMono;
    };
    for (const Case &test :
         {Case{"stereo-then-mono.mp3", true}, Case{"mono-then-stereo.mp3", false},
          Case{"stereo-then-22k.mp3", true}}) {
        SCOPED_TRACE(test.name);
        MediaRig rig(44100);
        const auto movie = rig.open(QString::fromLatin1(test.name));
        ASSERT_TRUE(movie);
        media::MovieView view;
        startSample(view, movie, 0, 256);
        // More is asked for than the track holds, so it plays to its end and the number of samples
        // returned gives its length.
        const std::vector<float> heard = rig.play(*movie, 4 * 44100);
        // As long as the ffmpeg tool decodes it: each half at its own pace.
        const std::size_t reference =
            tones::referenceDecode(QString::fromLatin1(test.name), 44100).size();
        // Both sizes count samples, hence the halving to frames. 64 frames are about 1.5 ms, far
        // less than a half played at a wrong rate would add or take away.
        EXPECT_NEAR(double(heard.size()) / 2, double(reference) / 2, 64);
        EXPECT_FALSE(view.isPlaying());

        // Well inside the second half.
        float peakLeft = 0;
        float peakRight = 0;
        float largestDifference = 0;
        // From 2.0 to 2.8 seconds, which keeps clear of the change of format. The second condition
        // stops the loop if less was heard.
        for (std::size_t frame = 2 * 44100;
             frame < std::size_t(2.8 * 44100) && frame * 2 + 1 < heard.size(); ++frame) {
            const float left = heard[frame * 2];
            const float right = heard[frame * 2 + 1];
            peakLeft = std::max(peakLeft, std::abs(left));
            peakRight = std::max(peakRight, std::abs(right));
            largestDifference = std::max(largestDifference, std::abs(left - right));
        }
        // Both speakers must carry the full level. A mono half sent to one side, or mixed in at
        // half level, falls outside 0.42 to 0.58.
        EXPECT_NEAR(peakLeft, 0.5f, 0.08f);
        EXPECT_NEAR(peakRight, 0.5f, 0.08f);
        if (test.secondHalfMono)
            EXPECT_LT(largestDifference, 1e-6f);
        else
            EXPECT_GT(largestDifference, 0.1f);
    }
}

TEST(Playback, AnOutputThatDoesNotRunNeverHoldsTheGameUp)
{
    MediaRig rig(44100);
    const auto movie = rig.open(QStringLiteral("constant.wav")); // 0.5 on both channels
    ASSERT_TRUE(movie);
    media::MovieView view;
    startSample(view, movie, 0, 256);
    // Far more changes than the output could have taken: the newest wins.
    for (int round = 0; round < 200; ++round) {
        setVolume(*movie, std::int16_t(round));
        MediaRig::endPass();
        view.stop();
        MediaRig::endPass();
        view.start();
        MediaRig::endPass();
    }
    setVolume(*movie, 128);
    MediaRig::endPass();
    const std::vector<float> heard = rig.play(*movie, 2000);
    ASSERT_EQ(heard.size(), 4000u);
    // Half volume on a level of 0.5 gives 0.25. One of the loop's volumes still in force would end
    // elsewhere, such as 199 at about 0.39.
    EXPECT_NEAR(heard.back(), 0.25f, 1e-6f);
}

TEST(Playback, AMovieTheOutputHasNoRoomForDoesNotPlay)
{
    MediaRig rig(44100);
    // One movie more than the output has voices for.
    constexpr std::size_t voices = media::AudioOutput::kVoices;
    std::vector<std::shared_ptr<media::FfmpegMovie>> movies;
    // The `<=` opens one movie more than there are voices. Each is committed before the next is
    // opened, so the last one is the one that finds no voice.
    for (std::size_t count = 0; count <= voices; ++count) {
        movies.push_back(rig.open(QStringLiteral("constant.wav")));
        ASSERT_TRUE(movies.back());
        movies.back()->start();
        movies.back()->commit();
    }
    for (std::size_t index = 0; index < voices; ++index)
        EXPECT_TRUE(movies[index]->isPlaying()) << index;
    EXPECT_FALSE(movies[voices]->isPlaying());

    // Letting go of the first movie has to free its voice. The refused movie is then started and
    // committed again to take it.
    movies.front().reset();
    movies[voices]->start();
    movies[voices]->commit();
    EXPECT_TRUE(movies[voices]->isPlaying());
}
