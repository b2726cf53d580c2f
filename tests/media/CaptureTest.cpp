// tonrix-inspect play at real pace through SDL's disk driver: what would
// have reached the speakers.
#include "tests/media/LoudnessFiles.h"
#include "tests/media/ToneFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "media/Loudness.h"

#include <ebur128.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Both members stay empty when the tool fails or runs too long, so each test asserts that there is
// something before it reads on.
struct Capture
{
    QList<QJsonObject> lines;
    std::vector<float> samples; // interleaved as the output opened
};

// Through SDL's `driver`: the disk driver unless a test asks for another.
Capture capture(const QString &path, const QStringList &options,
                const QString &driver = QStringLiteral("disk"))
{
    const QString file = QStringLiteral(TONRIX_BINARY_DIR "/tests/media/capture-") +
                         QFileInfo(path).fileName() + QStringLiteral(".raw");
    QFile::remove(file);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), driver);
    environment.insert(QStringLiteral("SDL_DISKAUDIOFILE"), file);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TONRIX_BINARY_DIR "/bin/tonrix-inspect"),
                  QStringList{QStringLiteral("play"), path} + options);
    Capture result;
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return result;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            result.lines.push_back(QJsonDocument::fromJson(line).object());
    }
    QFile raw(file);
    raw.open(QIODevice::ReadOnly);
    const QByteArray bytes = raw.readAll();
    result.samples.resize(std::size_t(bytes.size()) / sizeof(float));
    // Nothing heard (no device) leaves no file: nothing to copy, and no
    // null pointer for memcpy.
    if (!result.samples.empty())
        std::memcpy(result.samples.data(), bytes.constData(),
                    result.samples.size() * sizeof(float));
    return result;
}

} // namespace

// Each frame of the file carries its own number, so the test can tell which frame is heard: second
// 2 at 48000 frames a second starts at frame 96000.
TEST(Capture, PlayNamesItsOutputAndStartsExactlyAtTheSecondAsked)
{
    const Capture heard =
        capture(tones::path(QStringLiteral("index48.wav")),
                {QStringLiteral("--start"), QStringLiteral("2"), QStringLiteral("--seconds"),
                 QStringLiteral("1"), QStringLiteral("--no-loudness")});
    ASSERT_GE(heard.lines.size(), 1);
    const QJsonObject output = heard.lines.front();
    EXPECT_EQ(output[QStringLiteral("driver")].toString(), QLatin1String("disk"));
    EXPECT_EQ(output[QStringLiteral("format")].toString(), QLatin1String("f32"));
    ASSERT_EQ(output[QStringLiteral("rate")].toInt(), 48000);
    ASSERT_EQ(output[QStringLiteral("channels")].toInt(), 2);

    // Silence, a 5 ms rise, then every frame from second 2 on, in order.
    std::size_t first = 0;
    while (first < heard.samples.size() && heard.samples[first] == 0.0f &&
           heard.samples[first + 1] == 0.0f)
        first += 2;
    ASSERT_LT(first, heard.samples.size());
    // The 240 frames of the 5 ms rise are scaled and cannot be read as numbers, so they are
    // counted but not checked. The first one compared must be 96240. The loop ends at the first
    // frame out of sequence, so a dropped frame makes the count too short for the check below.
    std::size_t frames = 240;
    for (std::size_t at = first + frames * 2; at + 1 < heard.samples.size(); at += 2, ++frames) {
        if (tones::frameIndex(&heard.samples[at]) != 96000 + (long long)frames)
            break;
    }
    // About the second asked for (the stop comes from a timer of the tool).
    EXPECT_GT(double(frames) / 48000, 0.8);
    EXPECT_LT(double(frames) / 48000, 2.0);
    // After the stop, a 5 ms fade-out and silence.
    for (std::size_t at = first + (frames + 240) * 2; at < heard.samples.size(); ++at)
        ASSERT_EQ(heard.samples[at], 0.0f) << "after the stop, at " << at;
}

// No device to open: the play goes on silently and says why, in SDL's own
// words (what the game's no-sound alert shows the player).
TEST(Capture, PlayWithoutASoundOutputSaysWhy)
{
    const Capture heard = capture(
        tones::path(QStringLiteral("index48.wav")),
        {QStringLiteral("--seconds"), QStringLiteral("0.1"), QStringLiteral("--no-loudness")},
        QStringLiteral("nosuchdriver"));
    ASSERT_GE(heard.lines.size(), 1);
    const QJsonObject output = heard.lines.front();
    EXPECT_FALSE(output[QStringLiteral("soundOutput")].toBool(true));
    EXPECT_TRUE(output[QStringLiteral("soundOutputError")].toString().contains(u"nosuchdriver"))
        << output[QStringLiteral("soundOutputError")].toString().toStdString();
    EXPECT_TRUE(heard.samples.empty());
}

TEST(Capture, FadeInRisesInTheGamesStepsWithoutClicks)
{
    const Capture heard =
        capture(tones::path(QStringLiteral("constant48.wav")),
                {QStringLiteral("--seconds"), QStringLiteral("1.5"), QStringLiteral("--fade-in"),
                 QStringLiteral("0.5"), QStringLiteral("--fade-steps"), QStringLiteral("10"),
                 QStringLiteral("--no-loudness")});
    ASSERT_FALSE(heard.samples.empty());
    // Levels held for at least 10 ms (ticks come every 50 ms, each ramped
    // over 5 ms): the volumes of the fade, in order.
    std::vector<int> levels;
    std::size_t runStart = 0;
    float largestStep = 0;
    for (std::size_t at = 2; at <= heard.samples.size(); at += 2) {
        const bool ends =
            at == heard.samples.size() || heard.samples[at] != heard.samples[runStart];
        if (at < heard.samples.size())
            largestStep =
                std::max(largestStep, std::abs(heard.samples[at] - heard.samples[at - 2]));
        if (!ends)
            continue;
        if ((at - runStart) / 2 >= 480) {
            const int level = int(std::lround(heard.samples[runStart] / 0.5f * 256.0f));
            if (levels.empty() || levels.back() != level)
                levels.push_back(level);
        }
        runStart = at;
    }
    const std::vector<int> expected{0, 25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 256, 0};
    // Ticks come from a real timer: on a loaded machine one may come late,
    // and its level is then heard for less than 10 ms. Every level heard
    // must still be one of the fade's, in order, and at most one of the
    // rising steps may go unheard.
    std::size_t next = 0;
    for (const int level : levels) {
        while (next < expected.size() && expected[next] != level)
            ++next;
        ASSERT_LT(next, expected.size())
            << "a level the fade never has, or out of order: " << level;
        ++next;
    }
    ASSERT_GE(levels.size(), expected.size() - 1);
    EXPECT_EQ(levels.front(), 0);
    EXPECT_EQ(levels.back(), 0);
    EXPECT_EQ(levels[levels.size() - 2], 256);
    EXPECT_LE(largestStep, 0.5f / 240.0f * 1.01f); // no steps without the 5 ms ramp
}

// What reaches the speakers of a quiet track: at the target loudness, and
// as the file is with --no-loudness.
TEST(Capture, PlayEvensOutLoudnessUnlessToldNot)
{
    const QString quiet = loudness::path(QStringLiteral("quiet34.mp3"));
    const QStringList options{QStringLiteral("--start"), QStringLiteral("10"),
                              QStringLiteral("--seconds"), QStringLiteral("3.5")};
    // Measures integrated loudness over the whole capture. Samples are interleaved stereo, so the
    // frame count is half their number.
    const auto heardLoudness = [](const Capture &heard, int rate) {
        ebur128_state *state = ebur128_init(2, unsigned(rate), EBUR128_MODE_I);
        ebur128_add_frames_float(state, heard.samples.data(), heard.samples.size() / 2);
        double lufs = 0;
        ebur128_loudness_global(state, &lufs);
        ebur128_destroy(&state);
        return lufs;
    };
    const Capture matched = capture(quiet, options);
    ASSERT_GE(matched.lines.size(), 2);
    const int rate = matched.lines.front()[QStringLiteral("rate")].toInt();
    const QJsonObject loudness = matched.lines[1][QStringLiteral("loudness")].toObject();
    EXPECT_EQ(loudness[QStringLiteral("source")].toString().isEmpty(), false);
    // The track measures about -34.3 LUFS and the target is -18, so the gain is their difference,
    // 16.3 dB.
    EXPECT_NEAR(loudness[QStringLiteral("gain")].toDouble(), 16.3, 0.5);
    EXPECT_NEAR(heardLoudness(matched, rate), -18.0, 1.0);

    const Capture asItIs = capture(quiet, options + QStringList{QStringLiteral("--no-loudness")});
    ASSERT_FALSE(asItIs.samples.empty());
    for (const QJsonObject &line : asItIs.lines)
        EXPECT_FALSE(line.contains(QStringLiteral("loudness")));
    EXPECT_NEAR(heardLoudness(asItIs, rate), -34.3, 1.0);
}

// Tags that claim a track is far quieter than it is, or its peak far
// lower, in every place a tag can say so. The game takes the gain they ask
// for (up to its largest boost), and the voice still hands the speakers no
// sample above the ceiling; the album's gains, which it does not read, are
// measured over instead.
TEST(Capture, LyingGainTagsNeverTakeASamplePastTheCeiling)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *from; // a tone file, else a loudness test file
        const char *name;
        std::function<void(const QString &)> tag;
        bool tagTaken; // else measured
    };
    using loudness::writeTextTag;
    const QString sixty = QStringLiteral("+60.00 dB");
    const QString tiny = QStringLiteral("0.000010");
    const QString soundCheck = QStringLiteral("00000001 00000001 00000001 00000001 00024CA8 "
                                              "00024CA8 00000001 00000001 0000A8E1 0000A8E1");
    const Case cases[] = {
        {"chirp.mp3", "id3.mp3",
         [&](const QString &p) { loudness::writeReplayGain(p, sixty, tiny); }, true},
        {"chirp.mp3", "ape.mp3", [&](const QString &p) { loudness::writeApeReplayGain(p, sixty); },
         true},
        {"mid18.flac", "vorbis.flac",
         [&](const QString &p) { loudness::writeReplayGain(p, sixty, tiny); }, true},
        {"chirp.ogg", "vorbis.ogg", [&](const QString &p) { loudness::writeReplayGain(p, sixty); },
         true},
        {"chirp.m4a", "freeform.m4a",
         [&](const QString &p) { loudness::writeReplayGain(p, sixty, tiny); }, true},
        {"chirp.opus", "r128.opus",
         [](const QString &p) { writeTextTag(p, "R128_TRACK_GAIN", QStringLiteral("32767")); },
         true},
        {"chirp.mp3", "soundcheck.mp3",
         [&](const QString &p) { loudness::writeSoundCheck(p, soundCheck); }, true},
        {"chirp.m4a", "soundcheck.m4a",
         [&](const QString &p) { loudness::writeSoundCheck(p, soundCheck); }, true},
        // A plausible gain, and a peak that says it cannot clip.
        {"loud11.m4a", "peak.m4a",
         [](const QString &p) {
             loudness::writeReplayGain(p, QStringLiteral("+12 dB"), QStringLiteral("0.05"));
         },
         true},
        {"chirp.mp3", "album.mp3",
         [&](const QString &p) {
             writeTextTag(p, "REPLAYGAIN_ALBUM_GAIN", sixty);
             writeTextTag(p, "REPLAYGAIN_ALBUM_PEAK", tiny);
         },
         false},
        {"chirp.opus", "album.opus",
         [](const QString &p) { writeTextTag(p, "R128_ALBUM_GAIN", QStringLiteral("32767")); },
         false},
    };
    const float ceiling = float(std::pow(10.0, media::kPeakCeiling / 20.0));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.from);
        const QString from =
            QFileInfo::exists(tones::path(name)) ? tones::path(name) : loudness::path(name);
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QFile::copy(from, file)) << from.toStdString();
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        c.tag(file);
        const Capture heard = capture(file, {QStringLiteral("--start"), QStringLiteral("1"),
                                             QStringLiteral("--seconds"), QStringLiteral("1")});
        ASSERT_GE(heard.lines.size(), 2);
        const QJsonObject loudness = heard.lines[1][QStringLiteral("loudness")].toObject();
        if (c.tagTaken) {
            EXPECT_NE(loudness[QStringLiteral("source")].toString(), QLatin1String("measured"));
            EXPECT_GT(loudness[QStringLiteral("gain")].toDouble(), 10.0);
        } else {
            EXPECT_EQ(loudness[QStringLiteral("source")].toString(), QLatin1String("measured"));
        }
        ASSERT_FALSE(heard.samples.empty());
        float peak = 0;
        std::size_t past = 0;
        for (const float sample : heard.samples) {
            peak = std::max(peak, std::abs(sample));
            past += std::abs(sample) > ceiling;
        }
        EXPECT_EQ(past, 0u) << "of " << heard.samples.size() << " samples; peak " << peak;
        if (c.tagTaken) {
            EXPECT_GT(peak, ceiling * 0.9f) << "held at the ceiling, not below it";
        }
    }
}
