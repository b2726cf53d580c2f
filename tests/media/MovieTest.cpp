// Opening, durations and positions of real files through the FFmpeg backend.
#include "Source/quiz/MovieAdditions.h"
#include "tests/media/MediaRig.h"

#include "media/AudioDecoder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cmath>

namespace {

struct OpenCase
{
    const char *name;
    const char *codec; // nullptr: must not open
    int rate;
    int channels;
    int duration; // time units; -1 to compare with ffmpeg only
};

const OpenCase kOpenCases[] = {
    {"index44.wav", "pcm_s16le", 44100, 2, 1800},
    {"index44.flac", "flac", 44100, 2, 1800},
    {"index44.aiff", "pcm_s16be", 44100, 2, 1800},
    {"index44-alac.m4a", "alac", 44100, 2, 1800},
    {"index96-24.wav", "pcm_s24le", 96000, 2, 1800},
    {"chirp.mp3", "mp3", 44100, 2, 1800},
    {"chirp-vbr.mp3", "mp3", 44100, 2, 1800},
    {"chirp-vbr-noxing.mp3", "mp3", 44100, 2, -1}, // no delay information: the whole decode
    {"chirp.m4a", "aac", 44100, 2, 1800},
    {"chirp.aac", "aac", 44100, 2, -1}, // ADTS: priming and padding are not marked
    {"chirp.ogg", "vorbis", 44100, 2, 1800},
    {"chirp.opus", "opus", 48000, 2, 1800},
    {"mono8k.mp3", "mp3", 8000, 1, 1200},
    {"hi192.flac", "flac", 192000, 2, 1200},
    {"surround.m4a", "aac", 48000, 6, 1200},
    {"surround.flac", "flac", 48000, 6, 1200},
    {"short.wav", "pcm_s16le", 44100, 2, 300},
    {"almost3.wav", "pcm_s16le", 44100, 2, 1799},
    {"truncated.mp3", "mp3", 44100, 2, -1},
    {"empty.mp3", nullptr, 0, 0, 0},
    {"text.mp3", nullptr, 0, 0, 0},
    {"random.m4a", nullptr, 0, 0, 0},
    {"truncated.m4a", nullptr, 0, 0, 0},
    {"cenc.m4a", nullptr, 0, 0, 0},
    {"drms.m4p", nullptr, 0, 0, 0},
    {"drmi.m4a", nullptr, 0, 0, 0},
    {"video-only.mp4", nullptr, 0, 0, 0},
    {"missing.mp3", nullptr, 0, 0, 0},
};

// The playable length as ffmpeg's own tools see it, in frames: what the
// command-line decoder outputs, except for MP4, whose edit list ffprobe
// applies and the command-line decoder does not.
long long ffmpegFrames(const QString &name, const QString &codec, int rate)
{
    if (name.endsWith(QLatin1String(".m4a")) || codec.startsWith(QLatin1String("pcm")) ||
        codec == QLatin1String("flac")) {
        const QByteArray json =
            tones::run(QStringLiteral("ffprobe"),
                       {QStringLiteral("-v"), QStringLiteral("error"),
                        QStringLiteral("-select_streams"), QStringLiteral("a:0"),
                        QStringLiteral("-show_entries"), QStringLiteral("stream=duration"),
                        QStringLiteral("-of"), QStringLiteral("json"), tones::path(name)});
        const double seconds = QJsonDocument::fromJson(json)
                                   .object()[QStringLiteral("streams")]
                                   .toArray()
                                   .at(0)
                                   .toObject()[QStringLiteral("duration")]
                                   .toString()
                                   .toDouble();
        return std::llround(seconds * rate);
    }
    return (long long)(tones::referenceDecode(name, rate).size() / 2);
}

} // namespace

TEST(Movie, OpensEveryFormatAndRefusesBrokenOrProtectedFiles)
{
    MediaRig rig(48000);
    for (const OpenCase &test : kOpenCases) {
        SCOPED_TRACE(test.name);
        const auto opened = media::openMovieAtPath(tones::path(QString::fromLatin1(test.name)));
        if (!test.codec) {
            EXPECT_FALSE(opened.movie);
            EXPECT_FALSE(opened.error.isEmpty());
            continue;
        }
        ASSERT_TRUE(opened.movie) << opened.error.toStdString();
        const media::Movie &movie = *opened.movie;
        // The length the game reads at the sample start, two seconds later.
        movie.waitForDuration();
        EXPECT_EQ(movie.codec(), QLatin1String(test.codec));
        EXPECT_EQ(movie.sampleRate(), test.rate);
        EXPECT_EQ(movie.channels(), test.channels);
        EXPECT_EQ(timeScale(movie), 600);
        if (test.duration >= 0) {
            EXPECT_EQ(duration(movie), test.duration);
            EXPECT_EQ(durationInSeconds(movie), test.duration / 600);
        }
        const long long frames =
            ffmpegFrames(QString::fromLatin1(test.name), movie.codec(), test.rate);
        EXPECT_NEAR(duration(movie), double(frames) * 600 / test.rate, 1.0)
            << "ffmpeg: " << frames << " frames";
    }
}

// An MP3 without an encoder tag has to be read through for its exact length.
// The open (on the game's event loop) only estimates it; the movie's decoder
// thread finds it, together with the seek table, long before the sample.
TEST(Movie, AnMp3WithoutEncoderTagIsReadThroughOffTheEventLoop)
{
    MediaRig rig(48000);
    for (const char *name : {"chirp-vbr-noxing.mp3", "truncated.mp3", "hour-noxing.mp3"}) {
        SCOPED_TRACE(name);
        const QString path = tones::path(QString::fromLatin1(name));
        auto opened = media::AudioDecoder::open(path);
        ASSERT_TRUE(opened.decoder) << opened.error.toStdString();
        media::AudioDecoder &decoder = *opened.decoder;
        EXPECT_TRUE(decoder.lengthEstimated());
        const double estimate = double(decoder.info().lengthFrames);
        ASSERT_TRUE(decoder.prepare());
        EXPECT_FALSE(decoder.lengthEstimated());
        const double exact = double(decoder.info().lengthFrames);
        EXPECT_NEAR(estimate, exact, 0.1 * exact) << "a rough estimate, close for constant rates";

        const auto movie = media::openMovieAtPath(path).movie;
        ASSERT_TRUE(movie);
        movie->waitForDuration();
        EXPECT_EQ(duration(*movie), media::timeForFrames(std::int64_t(exact), movie->sampleRate()));
    }
    // Tagged files are known at once.
    auto tagged = media::AudioDecoder::open(tones::path(QStringLiteral("chirp-vbr.mp3")));
    ASSERT_TRUE(tagged.decoder);
    EXPECT_FALSE(tagged.decoder->lengthEstimated());
    EXPECT_EQ(tagged.decoder->info().lengthFrames, 3 * 44100);
}

// A refused question or End Game during the two-second delay lets go of the
// movie while its decoder thread may still be reading a long MP3 through;
// the voice's destructor joins that thread on the event loop, so the scan
// stops as soon as it is asked to.
TEST(Movie, TheScanOfALongMp3StopsWhenItsMovieGoes)
{
    MediaRig rig(48000);
    const QString path = tones::path(QStringLiteral("hour-noxing.mp3"));
    auto opened = media::AudioDecoder::open(path);
    ASSERT_TRUE(opened.decoder);
    const std::atomic<bool> cancelled{true};
    EXPECT_FALSE(opened.decoder->prepare(&cancelled));
    EXPECT_TRUE(opened.decoder->lengthEstimated());
    // Not spoilt: a later call starts over.
    EXPECT_TRUE(opened.decoder->prepare());
    // An hour, and the encoder's delay and padding of each of its minutes.
    EXPECT_NEAR(double(opened.decoder->info().lengthFrames), 3600.0 * 8000, 0.005 * 3600 * 8000);

    for (int trial = 0; trial < 5; ++trial)
        EXPECT_TRUE(media::openMovieAtPath(path).movie);
}

TEST(Movie, OpensTrackLocations)
{
    MediaRig rig(48000);
    const QString location =
        QStringLiteral("file://localhost") + tones::path(QStringLiteral("index44.wav"));
    EXPECT_TRUE(media::openMovieAtLocation(location).movie);
    EXPECT_FALSE(
        media::openMovieAtLocation(QStringLiteral("http://example.com/index44.wav")).movie);

    // Names FFmpeg could read as protocols or escapes.
    const QString odd =
        tones::folder() + QStringLiteral("/concat:odd name #1 100%25 \u00e9t\u00e9.wav");
    QFile::remove(odd);
    ASSERT_TRUE(QFile::copy(tones::path(QStringLiteral("index44.wav")), odd));
    EXPECT_TRUE(media::openMovieAtPath(odd).movie);
    const QString oddLocation = QUrl::fromLocalFile(odd).toString(QUrl::FullyEncoded);
    ASSERT_TRUE(oddLocation.contains(QLatin1String("%25")));
    EXPECT_TRUE(media::openMovieAtLocation(oddLocation).movie) << oddLocation.toStdString();
}

TEST(Movie, KeepsTimeAndVolumeAsSet)
{
    MediaRig rig(44100);
    const auto movie = rig.open(QStringLiteral("index44.wav"));
    ASSERT_TRUE(movie);
    EXPECT_EQ(volume(*movie), 256);
    for (const std::int16_t value :
         {std::int16_t(100), std::int16_t(0), std::int16_t(256), std::int16_t(6)}) {
        setVolume(*movie, value);
        EXPECT_EQ(volume(*movie), value);
    }
    setMovieTimeInSeconds(*movie, 2);
    EXPECT_EQ(movie->time(), 1200);
    setMovieTime(*movie, 601);
    EXPECT_EQ(movie->time(), 601);
    setMovieTimeInSeconds(*movie, -3);
    EXPECT_EQ(movie->time(), 0);
    setMovieTimeInSeconds(*movie, 30); // past the end: the end
    EXPECT_EQ(movie->time(), duration(*movie));
}
