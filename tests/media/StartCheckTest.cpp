// Whether a sample's start sounds: the decoder's check at the opening, and
// the length it knows exactly, on good files and on files that claim more
// sound than they hold.
#include "tests/media/MediaRig.h"

#include "Source/quiz/MovieAdditions.h"
#include "media/SilentBackend.h"
#include "platform/VirtualClock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <taglib/mpegfile.h>

#include <cmath>
#include <cstring>

namespace {

using media::StartOutcome;

constexpr media::TimeValue seconds(double value)
{
    return media::TimeValue(value * media::kTimeScale);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Files that claim more than they hold, made from the tone files.
class LyingFiles
{
public:
    LyingFiles()
    {
        // Three seconds whose encoder tag counts 30 minutes of frames (and
        // the file's true size): what the library lists, and what the
        // decoder believed.
        QByteArray mp3 = readAll(tones::path(QStringLiteral("chirp.mp3")));
        const qsizetype info = std::max(mp3.indexOf("Xing"), mp3.indexOf("Info"));
        if (info >= 0 && (mp3[info + 7] & 1)) {
            const std::uint32_t frames = 30 * 60 * 44100 / 1152;
            for (int i = 0; i < 4; ++i)
                mp3[info + 8 + i] = char(frames >> (24 - 8 * i));
        }
        writeAll(claims30Minutes(), mp3);
        // The first half of a FLAC whose header says 3 seconds, as a copy
        // that stopped leaves it.
        const QByteArray flac = readAll(tones::path(QStringLiteral("index44.flac")));
        writeAll(cutFlac(), flac.left(flac.size() / 2));
        // The same of an AIFF, whose end cannot be found where stated.
        const QByteArray aiff = readAll(tones::path(QStringLiteral("index44.aiff")));
        writeAll(cutAiff(), aiff.left(aiff.size() / 2));
        // Three seconds of digital silence.
        QByteArray wav("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0\x44\xac\0\0\x10\xb1\x02\0\x04\0"
                       "\x10\0data\0\0\0\0",
                       44);
        const std::uint32_t bytes = 3 * 44100 * 4;
        std::memcpy(wav.data() + 40, &bytes, 4);
        const std::uint32_t riff = bytes + 36;
        std::memcpy(wav.data() + 4, &riff, 4);
        writeAll(silence(), wav + QByteArray(qsizetype(bytes), '\0'));
    }
    QString claims30Minutes() const { return m_dir.filePath(QStringLiteral("claims30min.mp3")); }
    QString cutFlac() const { return m_dir.filePath(QStringLiteral("cut.flac")); }
    QString cutAiff() const { return m_dir.filePath(QStringLiteral("cut.aiff")); }
    QString silence() const { return m_dir.filePath(QStringLiteral("silence.wav")); }

private:
    QTemporaryDir m_dir;
};

// Frames whose index signal does not run on from `first`; -1 when all do.
long long firstMismatch(const std::vector<float> &heard, std::size_t from, long long first)
{
    for (std::size_t frame = from; frame * 2 < heard.size(); ++frame) {
        if (tones::frameIndex(&heard[frame * 2]) != first + (long long)(frame - from))
            return (long long)frame;
    }
    return -1;
}

} // namespace

TEST(StartCheck, ConfirmsStartsWithinTheSoundOfEveryFormatAndRefusesThosePastIt)
{
    MediaRig rig(48000);
    struct Case
    {
        const char *name;
        double length; // seconds
    };
    const Case cases[] = {
        {"index44.wav", 3},          {"index44.flac", 3}, {"index44-alac.m4a", 3}, {"chirp.mp3", 3},
        {"chirp-vbr-noxing.mp3", 3}, {"chirp.m4a", 3},    {"chirp.aac", 3},        {"chirp.ogg", 3},
        {"chirp.opus", 3},           {"hi192.flac", 2},   {"surround.m4a", 2},
    };
    for (const auto &[name, length] : cases) {
        SCOPED_TRACE(name);
        const auto movie = media::openMovieAtPath(tones::path(QString::fromLatin1(name))).movie;
        ASSERT_TRUE(movie);
        const std::optional<media::TimeValue> exact = movie->exactDuration();
        ASSERT_TRUE(exact) << "these files' lengths are counted or found where stated";
        EXPECT_EQ(*exact, movie->duration());
        EXPECT_NEAR(*exact, seconds(length), seconds(0.1));

        for (const double at : {0.0, 1.0, 1.5}) {
            const media::StartCheck check = movie->checkStart(seconds(at));
            EXPECT_TRUE(check.confirmed()) << at << " s: " << check.reason.toStdString();
            EXPECT_NEAR(check.landedAt, seconds(at), 1) << at << " s";
        }
        for (const media::TimeValue past : {*exact, *exact + 1, seconds(60), seconds(3600)}) {
            const media::StartCheck check = movie->checkStart(past);
            EXPECT_EQ(check.outcome, StartOutcome::PastTheEnd) << past;
            EXPECT_FALSE(check.confirmed());
            EXPECT_FALSE(check.reason.isEmpty());
        }
    }
}

TEST(StartCheck, FilesThatClaimMoreThanTheyHoldAreCheckedAgainstTheirSound)
{
    const LyingFiles files;
    // The claim, as the library reads it.
    TagLib::MPEG::File tagged(QFile::encodeName(files.claims30Minutes()).constData());
    ASSERT_TRUE(tagged.isValid() && tagged.audioProperties());
    EXPECT_NEAR(tagged.audioProperties()->lengthInSeconds(), 1800, 2);

    MediaRig rig(44100);
    struct Case
    {
        QString path;
        double holds; // seconds of sound
        bool lengthFound;
    };
    const Case cases[] = {
        {files.claims30Minutes(), 3.0, true},
        {files.cutFlac(), 1.5, true},
        {tones::path(QStringLiteral("truncated.mp3")), 1.5, true},
        // The stated 3 seconds stay, not exact: the check finds the end.
        {files.cutAiff(), 1.5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto movie =
            std::dynamic_pointer_cast<media::FfmpegMovie>(media::openMovieAtPath(c.path).movie);
        ASSERT_TRUE(movie);
        const std::optional<media::TimeValue> exact = movie->exactDuration();
        ASSERT_EQ(exact.has_value(), c.lengthFound);
        if (exact) {
            EXPECT_NEAR(*exact, seconds(c.holds), seconds(0.1)) << "the length of what it holds";
            EXPECT_EQ(movie->duration(), *exact);
        }
        EXPECT_TRUE(movie->checkStart(seconds(c.holds / 2)).confirmed());
        for (const double at : {c.holds + 0.2, c.holds + 1.4, 10.0, 600.0, 1790.0}) {
            const media::StartCheck check = movie->checkStart(seconds(at));
            EXPECT_EQ(check.outcome, StartOutcome::PastTheEnd)
                << at << " s: " << media::startOutcomeName(check.outcome).toStdString();
        }
        // Played there anyway, it plays nothing rather than the wrong part.
        media::MovieView view;
        view.setMovie(movie);
        for (const int at : {int(std::ceil(c.holds + 0.2)), 600}) {
            view.start();
            setMovieTimeInSeconds(*movie, at);
            MediaRig::endPass();
            EXPECT_TRUE(rig.play(*movie, 4410).empty()) << at << " s";
            view.stop();
            MediaRig::endPass();
        }
    }

    const auto silent = media::openMovieAtPath(files.silence()).movie;
    ASSERT_TRUE(silent);
    const media::StartCheck check = silent->checkStart(seconds(1));
    EXPECT_EQ(check.outcome, StartOutcome::Silence);
    EXPECT_FALSE(check.confirmed());
    EXPECT_NEAR(check.landedAt, seconds(1), 1);
}

// The check seeks the movie's own decoder: what is heard afterwards starts
// exactly where the sample is set, and a movie that plays is not checked.
TEST(StartCheck, LeavesWhatIsHeardAsItWas)
{
    constexpr int kRate = 44100;
    MediaRig rig(kRate);
    const auto movie = rig.open(QStringLiteral("index44.wav"));
    ASSERT_TRUE(movie);
    ASSERT_TRUE(movie->checkStart(seconds(2)).confirmed());
    media::MovieView view;
    view.setMovie(movie);
    view.start();
    setMovieTimeInSeconds(*movie, 1);
    MediaRig::endPass();
    const std::size_t ramp = std::size_t(std::lround(media::Voice::kGainRampSeconds * kRate));
    const std::vector<float> before = rig.play(*movie, 4000);
    ASSERT_EQ(before.size(), 8000u);
    EXPECT_EQ(firstMismatch(before, ramp, kRate + (long long)ramp), -1);

    const media::StartCheck whilePlaying = movie->checkStart(seconds(2));
    EXPECT_EQ(whilePlaying.outcome, StartOutcome::Unchecked);
    const std::vector<float> after = rig.play(*movie, 4000);
    ASSERT_EQ(after.size(), 8000u);
    EXPECT_EQ(firstMismatch(after, 0, kRate + 4000), -1) << "played on undisturbed";

    // Stopped (in the same pass of the event loop), it is checked again.
    view.stop();
    EXPECT_TRUE(movie->checkStart(seconds(2)).confirmed());
}

// The silent backend's movies answer the same way: those of a test's own
// tracks by what the test says the file holds, probed ones by the real
// decoder.
TEST(StartCheck, SilentMoviesAnswerAsTheirFilesWould)
{
    platform::VirtualClock clock;
    platform::ScopedClock useClock(clock);
    const LyingFiles files;
    media::SilentTrack lying;
    lying.duration = seconds(1800);
    lying.soundEnd = seconds(3);
    lying.durationExact = false;
    media::ScopedBackend backend(std::make_unique<media::SilentBackend>(
        [&](const QString &path) -> std::optional<media::SilentTrack> {
            if (path == QLatin1String("lying"))
                return lying;
            if (path == QLatin1String("plain"))
                return media::SilentTrack{seconds(60)};
            return media::SilentBackend::probe(path);
        }));

    const auto movie = media::openMovieAtPath(QStringLiteral("lying")).movie;
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->duration(), seconds(1800));
    EXPECT_FALSE(movie->exactDuration());
    EXPECT_TRUE(movie->checkStart(seconds(1)).confirmed());
    EXPECT_EQ(movie->checkStart(seconds(600)).outcome, StartOutcome::PastTheEnd);
    // Played past its sound, it ends at once, as a real one does.
    movie->setTime(seconds(600));
    movie->start();
    EXPECT_FALSE(movie->isPlaying());
    movie->stop();
    movie->setTime(seconds(1));
    movie->start();
    clock.advance(1.5);
    EXPECT_TRUE(movie->isPlaying());
    clock.advance(1);
    EXPECT_FALSE(movie->isPlaying());
    EXPECT_EQ(movie->time(), seconds(3));

    const auto plain = media::openMovieAtPath(QStringLiteral("plain")).movie;
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->exactDuration(), seconds(60));
    EXPECT_TRUE(plain->checkStart(seconds(59)).confirmed());
    EXPECT_EQ(plain->checkStart(seconds(60)).outcome, StartOutcome::PastTheEnd);

    const auto probed = media::openMovieAtPath(files.cutFlac()).movie;
    ASSERT_TRUE(probed);
    EXPECT_NEAR(probed->duration(), seconds(1.5), seconds(0.1));
    EXPECT_TRUE(probed->checkStart(seconds(1)).confirmed());
    EXPECT_EQ(probed->checkStart(seconds(2.5)).outcome, StartOutcome::PastTheEnd);
    const auto probedSilence = media::openMovieAtPath(files.silence()).movie;
    ASSERT_TRUE(probedSilence);
    EXPECT_EQ(probedSilence->checkStart(seconds(1)).outcome, StartOutcome::Silence);
}
