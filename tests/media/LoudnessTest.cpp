// Every sample at one loudness: tags, measurement, cache, and what the
// offline output hears.
#include "media/Loudness.h"
#include "media/LoudnessCache.h"
#include "media/LoudnessMeter.h"
#include "media/LoudnessTags.h"
#include "tests/media/LoudnessFiles.h"
#include "tests/media/MediaRig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <ebur128.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <iostream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using media::Loudness;
using media::LoudnessSource;

// For amplitudes, hence the factor 20: 0.5 gives -6.02 dB, and 0 gives minus infinity.
double toDb(double linear)
{
    return 20.0 * std::log10(linear);
}

// Integrated loudness and sample peak of interleaved stereo at `rate`.
std::pair<double, double> loudnessOf(const std::vector<float> &samples, int rate)
{
    // Libebur128 counts frames, not samples, so the interleaved size is halved. The state is
    // opened for integrated loudness alone; the peak is taken by the loop below, over both
    // channels.
    ebur128_state *state = ebur128_init(2, unsigned(rate), EBUR128_MODE_I);
    ebur128_add_frames_float(state, samples.data(), samples.size() / 2);
    double lufs = 0;
    ebur128_loudness_global(state, &lufs);
    ebur128_destroy(&state);
    double peak = 0;
    for (float sample : samples)
        peak = std::max(peak, double(std::abs(sample)));
    return {lufs, peak};
}

// Waits, through the event loop, until every answer asked for before has come.
void waitForAnswers(media::LoudnessService &service, const QString &path)
{
    // Sends a request of its own and waits for that, relying on the service to answer in the order
    // asked. The context is declared after the flag and so destroyed before it: an answer that
    // came after the deadline would find its asker gone instead of writing to a dead variable.
    bool answered = false;
    QObject context;
    service.request(path, &context, [&](const std::optional<Loudness> &) { answered = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Answers are delivered by the event loop, so sleeping here would wait in vain. The deadline
    // turns a lost answer into a failure instead of a hang.
    while (!answered && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // ASSERT leaves this helper, not the test that called it; the caller runs on with the failure
    // recorded.
    ASSERT_TRUE(answered);
}

// Null when the file does not open or opens as another kind of movie, so callers assert the result
// before using it.
std::shared_ptr<media::FfmpegMovie> openFfmpegMovie(const QString &path)
{
    return std::dynamic_pointer_cast<media::FfmpegMovie>(media::openMovieAtPath(path).movie);
}

// Gives a test a file it may tag without touching the shared one. A source that does not exist
// yields a path that does not exist either, which is how the missing.mp3 case gets its name to
// read.
QString copyOf(const QTemporaryDir &dir, const QString &from, const QString &name)
{
    const QString to = dir.filePath(name);
    if (!QFileInfo::exists(from))
        return to;
    // QFile::copy() refuses to overwrite, so a file left under this name has to go first.
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(from, to));
    // The copy inherits the source's permissions; without the write bit the taggers could not
    // save.
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return to;
}

} // namespace

// The accepted forms cover a sign, a decimal comma, spaces around the text, a missing unit and a
// unit in any case. Text after the unit, a number that is not finite and one as far out as 99 dB
// are refused.
TEST(Loudness, ReadsGainTextsAndRefusesBrokenOnes)
{
    const std::pair<const char *, std::optional<double>> cases[] = {
        {"-6.50 dB", -6.5},      {"+3 dB", 3.0},         {"3,25 dB", 3.25},
        {" -0.5 ", -0.5},        {".5 DB", 0.5},         {"0 dB", 0.0},
        {"", std::nullopt},      {"loud", std::nullopt}, {"-6.5 dB x", std::nullopt},
        {"99 dB", std::nullopt}, {"nan", std::nullopt},
    };
    for (const auto &[text, gain] : cases) {
        const auto parsed = media::parseReplayGain(QString::fromLatin1(text));
        // Compared before the value is read: a refused text has none to dereference.
        ASSERT_EQ(parsed.has_value(), gain.has_value()) << text;
        if (gain) {
            EXPECT_DOUBLE_EQ(*parsed, *gain) << text;
        }
    }
    // 10^(6/10) × 1000 = 3981 = 0xF8D: 6 dB down; peak 0x4000 of 32768.
    const auto soundCheck =
        media::parseSoundCheck(QStringLiteral(" 00000F8D 00000A00 00000F8D 00000A00 00024CA8 "
                                              "00024CA8 00004000 00002000 0000A8E1 0000A8E1"));
    ASSERT_TRUE(soundCheck);
    // 6 dB down from the -18 LUFS reference means the track lies at -18 + 6 = -12. The expected
    // result uses the larger word of each pair, which here also comes first: 0xF8D rather than
    // 0xA00, and the peak 0x4000 rather than 0x2000.
    EXPECT_NEAR(soundCheck->lufs, -12.0, 0.01);
    EXPECT_DOUBLE_EQ(soundCheck->peak, 0.5);
    EXPECT_FALSE(media::parseSoundCheck(QStringLiteral("00000F8D 00000A00")));
    EXPECT_FALSE(media::parseSoundCheck(
        QStringLiteral("00000000 00000000 0 0 0 0 0 0 0 0"))); // no gain at all
    EXPECT_FALSE(media::parseSoundCheck(QStringLiteral("zz 1 1 1 1 1 1 1 1 1")));
}

// Each case copies a sample, tags the copy through one of the writers and reads it back. The
// expected loudness is -18 minus the gain, so -3.50 dB gives -14.5 and +2.00 dB gives -20. A peak
// of -1 stands for one the tag does not tell.
TEST(Loudness, ReadsTrackGainFromEveryTagFormat)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *from;
        const char *name;
        std::function<void(const QString &)> tag;
        std::optional<double> lufs;
        LoudnessSource source;
        double peak;
    };
    // 0x2710 is 10000, ten times the 1000 that means no change: 10 dB down, so -18 + 10 = -8 LUFS.
    // The peak 0x7FFF is 32767 of 32768.
    const QString norm10 = QStringLiteral("00002710 00002710 00002710 00002710 00024CA8 00024CA8 "
                                          "00007FFF 00007FFF 0000A8E1 0000A8E1");
    // R128 gains count from -23 instead of -18, so -5 dB there gives -23 + 5 = -18. In both.mp3
    // the two tags would yield -8 and -18, which shows the one that was taken. Where no loudness
    // is expected, the source and peak columns are not looked at.
    const Case cases[] = {
        {"chirp.mp3", "id3.mp3",
         [](const QString &p) {
             loudness::writeReplayGain(p, QStringLiteral("-3.50 dB"), QStringLiteral("0.5"));
         },
         -14.5, LoudnessSource::Tag, 0.5},
        {"chirp.mp3", "ape.mp3",
         [](const QString &p) { loudness::writeApeReplayGain(p, QStringLiteral("+2.00 dB")); },
         -20.0, LoudnessSource::Tag, -1},
        {"index44.flac", "vorbis.flac",
         [](const QString &p) { loudness::writeReplayGain(p, QStringLiteral("-1 dB")); }, -17.0,
         LoudnessSource::Tag, -1},
        {"chirp.ogg", "vorbis.ogg",
         [](const QString &p) { loudness::writeReplayGain(p, QStringLiteral("6.5 dB")); }, -24.5,
         LoudnessSource::Tag, -1},
        {"chirp.m4a", "freeform.m4a",
         [](const QString &p) {
             loudness::writeReplayGain(p, QStringLiteral("-7.25 dB"), QStringLiteral("0.9"));
         },
         -10.75, LoudnessSource::Tag, 0.9},
        // Q7.8 dB relative to -23 LUFS: -1280 is -5 dB.
        {"chirp.opus", "r128.opus", [](const QString &p) { loudness::writeR128(p, -1280); }, -18.0,
         LoudnessSource::Tag, -1},
        {"chirp.mp3", "soundcheck.mp3",
         [&](const QString &p) { loudness::writeSoundCheck(p, norm10); }, -8.0,
         LoudnessSource::SoundCheck, 32767.0 / 32768.0},
        {"chirp.m4a", "soundcheck.m4a",
         [&](const QString &p) { loudness::writeSoundCheck(p, norm10); }, -8.0,
         LoudnessSource::SoundCheck, 32767.0 / 32768.0},
        // ReplayGain comes before Sound Check.
        {"chirp.mp3", "both.mp3",
         [&](const QString &p) {
             loudness::writeSoundCheck(p, norm10);
             loudness::writeReplayGain(p, QStringLiteral("0 dB"));
         },
         -18.0, LoudnessSource::Tag, -1},
        {"chirp.mp3", "broken.mp3",
         [](const QString &p) { loudness::writeReplayGain(p, QStringLiteral("very loud")); },
         std::nullopt, LoudnessSource::Tag, -1},
        {"chirp.m4a", "untagged.m4a", [](const QString &) {}, std::nullopt, LoudnessSource::Tag,
         -1},
        {"text.mp3", "text.mp3", [](const QString &) {}, std::nullopt, LoudnessSource::Tag, -1},
        {"missing.mp3", "missing.mp3", [](const QString &) {}, std::nullopt, LoudnessSource::Tag,
         -1},
    };
    for (const Case &c : cases) {
        const QString file =
            copyOf(dir, tones::path(QString::fromLatin1(c.from)), QString::fromLatin1(c.name));
        c.tag(file);
        const auto loudness = media::readLoudnessTags(file);
        // An ASSERT, since the checks below dereference the result.
        ASSERT_EQ(loudness.has_value(), c.lufs.has_value()) << c.name;
        if (!c.lufs)
            continue;
        EXPECT_NEAR(loudness->lufs, *c.lufs, 0.01) << c.name;
        EXPECT_EQ(loudness->source, c.source) << c.name;
        EXPECT_NEAR(loudness->peak, c.peak, 1e-6) << c.name;
        // The movie still opens and plays the tagged file.
        EXPECT_TRUE(media::openMovieAtPath(file).movie) << c.name;
    }
}

// The gain is the smaller of two distances, from the loudness to the target of -18 LUFS and from
// the peak to the ceiling of -1.1 dBFS, with +24 dB as its upper limit.
TEST(Loudness, GainReachesTheTargetUnlessThePeakWouldPassTheCeiling)
{
    struct Case
    {
        Loudness loudness;
        double gain;
    };
    // Traced: -28 needs +10; -10 needs -8, below the -1.1 its full-scale peak allows; a peak of
    // 0.5 is -6.02 dBFS, leaving -1.1 + 6.02 = 4.92 of the 10 wanted; 0.95 is -0.45 dBFS, so -1.1
    // + 0.45 = -0.65; -70 would need +52 and stops at 24.
    const Case cases[] = {
        {{-28, -1, LoudnessSource::Tag}, 10.0},       // no peak known: nothing limits
        {{-10, 1.0, LoudnessSource::Tag}, -8.0},      // lowered: the peak cannot clip
        {{-28, 0.5, LoudnessSource::Measured}, 4.92}, // -6 dBFS peak may rise by 4.9 dB only
        {{-18, 0.95, LoudnessSource::Cache}, -0.65},  // at the target, but its peak too high
        {{-70, -1, LoudnessSource::Tag}, 24.0},       // near silence is not raised into noise
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(media::loudnessGainDb(c.loudness), c.gain, 0.01) << c.loudness.lufs;
        // The linear factor has to agree with the decibel value, as playback multiplies samples by
        // it.
        EXPECT_NEAR(toDb(media::loudnessGain(c.loudness)), c.gain, 0.01);
    }
}

// The measurement the game uses (blocks spread over the track) and the
// whole track, against ffmpeg's ebur128 filter on the same files.
TEST(LoudnessMeter, AgreesWithFfmpegsEbur128)
{
    QStringList paths;
    // The first path() call of the process makes the files, so the test that comes first bears the
    // time for that.
    for (const loudness::TestFile &file : loudness::files())
        paths.push_back(loudness::path(file.name));
    // One call for all the files, so that the ffmpeg runs share the time. The results come back in
    // the order of files(), which the index below relies on.
    const std::vector<loudness::Reference> references = loudness::ffmpegLoudness(paths);
    for (std::size_t i = 0; i < references.size(); ++i) {
        const loudness::TestFile &file = loudness::files()[i];
        const QString &path = paths[qsizetype(i)];
        const loudness::Reference &reference = references[i];
        QString error;
        const auto blocks = media::measureLoudness(path, media::MeasureSpan::Blocks, &error);
        const auto whole = media::measureLoudness(path, media::MeasureSpan::WholeTrack);
        ASSERT_TRUE(blocks && whole) << file.name.toStdString() << ": " << error.toStdString();
        EXPECT_NEAR(whole->lufs, reference.lufs, 0.5) << file.name.toStdString();
        EXPECT_NEAR(blocks->lufs, reference.lufs, 0.5) << file.name.toStdString();
        EXPECT_NEAR(toDb(blocks->peak), toDb(reference.peak), 0.5) << file.name.toStdString();
        // The swelling file lies below its nominal level, because its factor reaches 1 only at the
        // top of each swell. For the others this checks the test files themselves, so that a wrong
        // level is not blamed on the meter.
        if (!file.varying) {
            EXPECT_NEAR(file.level, reference.lufs, 0.5) << "the file is made at its level";
        }
        // Long files are measured in part, short ones whole.
        EXPECT_EQ(blocks->wholeTrack, file.spiky) << file.name.toStdString();
        if (!blocks->wholeTrack) {
            EXPECT_NEAR(blocks->measuredSeconds,
                        media::kLoudnessBlocks * media::kLoudnessBlockSeconds, 0.1);
        }
        // Printed even on success, so that the distance between blocks and whole track can be read
        // before it grows past the tolerance.
        std::cout << file.name.toStdString() << ": ffmpeg " << reference.lufs << ", whole "
                  << whole->lufs << ", blocks " << blocks->lufs << " ("
                  << blocks->lufs - whole->lufs << " LU)\n";
    }
    // A file without sound that can be decoded gives no value instead of a loudness of silence.
    EXPECT_FALSE(media::measureLoudness(tones::path(QStringLiteral("text.mp3"))));
}

// Saves through one cache object and reads through another, so that the values can only come from
// the file.
TEST(LoudnessCache, KeepsMeasurementsOfUnchangedFilesOnly)
{
    QTemporaryDir dir;
    const QString track =
        copyOf(dir, tones::path(QStringLiteral("chirp.mp3")), QStringLiteral("track.mp3"));
    // The folder "cache" does not exist yet: load() has to accept that as empty, and save() has to
    // create it.
    const QString cacheFile = dir.filePath(QStringLiteral("cache/loudness.cache"));
    const auto key = media::LoudnessCache::keyOf(track);
    ASSERT_TRUE(key);
    {
        media::LoudnessCache cache(cacheFile);
        cache.load();
        EXPECT_FALSE(cache.find(*key));
        cache.insert(*key, {-21.5, 0.25});
        ASSERT_TRUE(cache.save());
    }
    media::LoudnessCache again(cacheFile);
    again.load();
    const auto entry = again.find(*key);
    ASSERT_TRUE(entry);
    // Exact comparison works because -21.5 and 0.25 have exact binary forms, even in single
    // precision.
    EXPECT_EQ(entry->lufs, -21.5);
    EXPECT_EQ(entry->peak, 0.25);
    // Another size or modification time is another file.
    EXPECT_FALSE(again.find({key->path, key->size + 1, key->modified}));
    EXPECT_FALSE(again.find({key->path, key->size, key->modified + 1000}));
    EXPECT_FALSE(media::LoudnessCache::keyOf(dir.filePath(QStringLiteral("missing.mp3"))));
    // Only the cache file is left behind, no temporary one.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("cache"))).entryList(QDir::Files),
              QStringList{QStringLiteral("loudness.cache")});
}

// A damaged file has to count as empty as a whole. Keeping the entries that can still be read
// would be a failure here, as would a later save that does not recover.
TEST(LoudnessCache, DamagedFileIsDiscardedAndReplaced)
{
    QTemporaryDir dir;
    const QString cacheFile = dir.filePath(QStringLiteral("loudness.cache"));
    const media::LoudnessCache::Key key{QStringLiteral("/music/a.mp3"), 1000, 2000};
    {
        media::LoudnessCache cache(cacheFile);
        // With 51 entries in the file, a loader that kept a readable part of them would show a
        // size above 0.
        for (int i = 0; i < 50; ++i)
            cache.insert({QStringLiteral("/music/%1.mp3").arg(i), i, i}, {-20.0 - i * 0.1, 0.5});
        cache.insert(key, {-20, 0.5});
        ASSERT_TRUE(cache.save());
    }
    QFile file(cacheFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    QByteArray flipped = whole;
    // Flips a single bit and leaves the length as it was, so the damage can be told by the content
    // alone.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x10);
    // The last one still holds the complete file with bytes after it: extra data discards it as
    // well.
    const QByteArray damaged[] = {
        whole.left(whole.size() / 2),
        flipped,
        QByteArray(),
        QByteArray("not a cache"),
        QByteArray(whole.size(), '\xff'),
        whole + QByteArray("tail"),
    };
    for (const QByteArray &bytes : damaged) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        media::LoudnessCache cache(cacheFile);
        cache.load();
        EXPECT_EQ(cache.size(), 0) << bytes.size() << " bytes";
        // And it works from then on.
        cache.insert(key, {-19, 0.5});
        ASSERT_TRUE(cache.save());
        media::LoudnessCache read(cacheFile);
        read.load();
        // Exactly one entry: nothing of the damaged content may come back with the new save.
        EXPECT_EQ(read.size(), 1);
    }
}

// What a cache file can turn into: none of them is read, none holds up
// the thread that loads it (a FIFO with no writer blocks a plain open for
// ever, and with it the game's quitting), and the next save puts a real
// cache in its place without writing into what was there.
TEST(LoudnessCache, NoRegularFileOrAHugeOneIsNotReadAndStartsEmpty)
{
    struct Case
    {
        const char *name;
        // Puts the thing at the given path and returns whether that worked, so that a failed setup
        // is not taken for a result.
        std::function<bool(const QString &)> make;
        bool replaceable = true; // by a file: a folder is not
    };
    // Reading /dev/zero never comes to an end, and the sparse file has a size of 64 × 2^30 bytes
    // while taking up next to no disk space. The cast to qint64 comes before the shift, as the
    // product does not fit an int.
    const Case cases[] = {
        {"FIFO", [](const QString &at) { return ::mkfifo(QFile::encodeName(at), 0600) == 0; }},
        {"link to /dev/zero",
         [](const QString &at) { return QFile::link(QStringLiteral("/dev/zero"), at); }},
        {"folder", [](const QString &at) { return QDir().mkpath(at); }, false},
        {"sparse file of 64 GiB",
         [](const QString &at) {
             QFile file(at);
             return file.open(QIODevice::WriteOnly) && file.resize(qint64(64) << 30);
         }},
    };
    const media::LoudnessCache::Key key{QStringLiteral("/music/a.mp3"), 1000, 2000};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString cacheFile = dir.filePath(QStringLiteral("loudness.cache"));
        ASSERT_TRUE(c.make(cacheFile));
        media::LoudnessCache cache(cacheFile);
        std::promise<void> loaded;
        // load() runs in a thread of its own so that this one can stop waiting after 10 seconds.
        // Until the join no ASSERT may leave the scope: destroying a thread that is still joinable
        // ends the whole process.
        std::thread loader([&] {
            cache.load();
            loaded.set_value();
        });
        const bool inTime =
            loaded.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!inTime) {
            // Blocked in the FIFO's open: a writer lets it go, so that the
            // test fails instead of hanging.
            const int writer = ::open(QFile::encodeName(cacheFile), O_WRONLY | O_NONBLOCK);
            // With O_NONBLOCK this open does not block in turn; it fails when nobody is reading
            // the FIFO. Closing the writer at once gives the loader an end of file.
            if (writer >= 0)
                ::close(writer);
        }
        // After the join the cache belongs to this thread alone, so it can be read without a lock.
        loader.join();
        EXPECT_TRUE(inTime) << "the load waited for a writer";
        EXPECT_EQ(cache.size(), 0);

        cache.insert(key, {-19, 0.5});
        if (!c.replaceable) {
            // The save fails; the entries stay for the run.
            EXPECT_FALSE(cache.save());
            EXPECT_EQ(cache.size(), 1);
            continue;
        }
        ASSERT_TRUE(cache.save());
        // isFile() follows links, so it takes the second check to show that the link itself was
        // replaced.
        EXPECT_TRUE(QFileInfo(cacheFile).isFile());
        EXPECT_FALSE(QFileInfo(cacheFile).isSymLink());
        media::LoudnessCache read(cacheFile);
        read.load();
        EXPECT_EQ(read.size(), 1);
    }
    // The save went to the link's place, not through it to the device.
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/zero")).exists());
}

TEST(LoudnessService, AsksTagsThenCacheThenMeasuresAndWarmsTheCacheInTheBackground)
{
    QTemporaryDir dir;
    const QString cacheFile = dir.filePath(QStringLiteral("loudness.cache"));
    // Held by pointer so that the test can end the service midway and look at the file it leaves.
    auto service = std::make_unique<media::LoudnessService>(cacheFile);
    std::vector<std::pair<QString, std::optional<Loudness>>> answers;
    QObject context;
    const auto ask = [&](const QString &path) {
        // The context ties the callback to this test: once that object is gone, the answer is not
        // delivered. The path is captured by value, since the argument's reference does not live
        // until the answer comes.
        service->request(path, &context, [&answers, path](const std::optional<Loudness> &loudness) {
            answers.emplace_back(path, loudness);
        });
    };
    const QString tagged = loudness::path(QStringLiteral("quiet28.flac"));
    const QString untagged = loudness::path(QStringLiteral("quiet34.mp3"));
    const QString broken = tones::path(QStringLiteral("text.mp3"));
    ask(tagged);
    ask(untagged);
    ask(broken);
    // Asks for the untagged file once more; when that answer is in, the three before it are as
    // well. Its own answer goes to the helper, so the list holds three.
    waitForAnswers(*service, untagged);
    ASSERT_EQ(answers.size(), 3u);
    // The tag says "10.00 dB", which gives -18 - 10 = -28 exactly. The untagged file has to be
    // measured, hence the wider tolerance there.
    EXPECT_EQ(answers[0].second->source, LoudnessSource::Tag);
    EXPECT_NEAR(answers[0].second->lufs, -28.0, 0.01);
    EXPECT_EQ(answers[1].second->source, LoudnessSource::Measured);
    EXPECT_NEAR(answers[1].second->lufs, -34.0, 0.5);
    EXPECT_FALSE(answers[2].second);

    // Background measuring fills the cache; answers then come from it.
    const QString later = loudness::path(QStringLiteral("loud11.m4a"));
    // The tagged and the broken file go along to show that neither one holds up the prefetch of
    // the first.
    service->prefetch({later, tagged, broken});
    service->waitForPrefetch();
    answers.clear();
    ask(later);
    waitForAnswers(*service, later);
    ASSERT_EQ(answers.size(), 1u);
    // The source tells that this answer came from the background work and was not measured on
    // request.
    EXPECT_EQ(answers[0].second->source, LoudnessSource::Cache);
    EXPECT_NEAR(answers[0].second->lufs, -11.0, 0.5);

    // An answer whose asker has gone is dropped.
    {
        // No events are processed between the request and the end of this block, so the asker is
        // gone before its answer could be delivered.
        QObject gone;
        service->request(later, &gone, [&](const std::optional<Loudness> &) { FAIL(); });
    }
    // Once this later request is answered, the dropped one has had its turn, and its FAIL() would
    // have shown.
    waitForAnswers(*service, later);

    // What was measured is in the file once the service has gone.
    service.reset();
    // One was measured on request, the other by the prefetch: both ways have to end up in the
    // file.
    EXPECT_EQ(media::findLoudness(untagged, cacheFile)->source, LoudnessSource::Cache);
    EXPECT_EQ(media::findLoudness(later, cacheFile)->source, LoudnessSource::Cache);
}

// Each test file's sample at full volume, as the output hears it.
TEST(LoudnessPlayback, EverySampleIsHeardAtTheTarget)
{
    MediaRig rig(44100);
    // The process-wide service, the one matchLoudness() is expected to ask. Waiting on it below
    // puts the gain in place before playing starts, so the part heard holds no ramp.
    media::LoudnessService &service = media::LoudnessService::instance();
    for (const loudness::TestFile &file : loudness::files()) {
        // A track's gain evens out tracks, not the swells within one.
        if (file.varying)
            continue;
        const QString path = loudness::path(file.name);
        const auto movie = openFfmpegMovie(path);
        ASSERT_TRUE(movie) << file.name.toStdString();
        media::matchLoudness(movie, path);
        waitForAnswers(service, path);
        movie->setVolume(256);
        // Starts 20 seconds in, well inside the tune. The 3 seconds heard are enough, since the
        // tune's level over any such span stays the same.
        movie->setTime(media::TimeValue(20 * media::kTimeScale));
        movie->start();
        MediaRig::endPass();
        const auto [lufs, peak] = loudnessOf(rig.play(*movie, 3 * 44100), 44100);
        movie->stop();
        MediaRig::endPass();
        const std::string name = file.name.toStdString();
        // The lying tag wins: the player's library asked for its level.
        const double expected = file.tagged ? file.level + (media::kTargetLoudness - *file.tagged)
                                            : media::kTargetLoudness;
        // Reaching the target would take +12 dB, but the clicks peak near -3 dBFS, which leaves
        // about 2 dB up to the ceiling. So the test asks for a peak below the ceiling and a clear
        // rise, not for the target.
        if (file.spiky) {
            EXPECT_LT(toDb(peak), media::kPeakCeiling) << name;
            EXPECT_GT(lufs, file.level + 0.5) << name << ": raised as far as its peak allows";
        } else {
            EXPECT_NEAR(lufs, expected, 1.0) << name;
        }
        // The loudness gain is kept apart from the volume, so a caller that reads the volume back
        // does not see it.
        EXPECT_EQ(movie->volume(), 256) << "the volume stays as set";
    }
}

// A loudness that comes when the sample already plays glides in over the
// gain ramp, as every volume change does.
TEST(LoudnessPlayback, LateAnswerIsRampedIn)
{
    MediaRig rig(44100);
    // In a file of constant samples, any difference between neighbours comes from the gain, so the
    // ramp can be read straight from the output.
    const QString path = loudness::path(QStringLiteral("constant.flac"));
    const auto movie = openFfmpegMovie(path);
    ASSERT_TRUE(movie);
    movie->start();
    MediaRig::endPass();
    // A tenth of a second is heard at the original level before the loudness is asked for, which
    // makes the answer a late one.
    std::vector<float> heard = rig.play(*movie, 4410);
    media::matchLoudness(movie, path);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Plays in steps of 10 ms between rounds of the event loop. The loop ends once the level
        // has settled at 0.25, when the sample has run out, or at the deadline; the empty check
        // comes first because back() needs an element.
        const std::vector<float> more = rig.play(*movie, 441);
        heard.insert(heard.end(), more.begin(), more.end());
        if (more.empty() || std::abs(more.back() - 0.25f) < 0.001f)
            break;
    }
    ASSERT_NEAR(heard.back(), 0.5 * std::pow(10.0, -6.02 / 20.0), 0.001);
    // The ramp length in frames, rounded to a whole number; the largest permitted step follows
    // from it.
    const double rampFrames = std::round(media::Voice::kGainRampSeconds * 44100);
    float largestStep = 0;
    // Steps by 2 to compare samples of the same channel, and leaves out the first 300 frames,
    // where the sound begins.
    for (std::size_t at = 2 + 2 * 300; at < heard.size(); at += 2)
        largestStep = std::max(largestStep, std::abs(heard[at] - heard[at - 2]));
    EXPECT_GT(largestStep, 0.0f) << "the gain changed while the sample played";
    // The whole change is from 0.5 to 0.25, so an even ramp moves 0.25 / rampFrames per frame. A
    // jump would show up as one far larger step; the 1 percent is for rounding.
    EXPECT_LE(largestStep, 0.25 / rampFrames * 1.01);
    EXPECT_EQ(movie->volume(), 256);
}

// A tag that asks for +24 dB on a sine that goes from -26 to -6 dBFS: the
// quiet second is raised as asked; before the loud one begins, the gain
// has come down, smoothly, so that the loud one sits at the ceiling with
// no sample clipped.
TEST(LoudnessPlayback, LyingTagIsHeldAtTheCeilingWithoutClicks)
{
    constexpr int kRate = 44100;
    QTemporaryDir dir;
    const QString file =
        copyOf(dir, loudness::path(QStringLiteral("stepped.flac")), QStringLiteral("lying.flac"));
    // The written peak of 0.00001 is -100 dBFS, so the gain calculation sees no limit in it and
    // goes up to its own maximum of 24 dB. Holding the ceiling is then left to playback. The tag
    // goes on a copy, as stepped.flac has to stay untagged.
    loudness::writeReplayGain(file, QStringLiteral("+60 dB"), QStringLiteral("0.00001"));
    const auto tagged = media::readLoudnessTags(file);
    ASSERT_TRUE(tagged);
    const float asked = media::loudnessGain(*tagged);
    ASSERT_NEAR(toDb(asked), 24.0, 0.01);

    MediaRig rig(kRate);
    const auto movie = openFfmpegMovie(file);
    ASSERT_TRUE(movie);
    // Set directly and before the start, so that neither the service nor a late answer takes part.
    movie->setLoudnessGain(asked);
    movie->start();
    MediaRig::endPass();
    const std::vector<float> heard = rig.play(*movie, 2 * kRate);
    ASSERT_EQ(heard.size(), std::size_t(4 * kRate));

    // About 0.88. Raised by 24 dB (a factor of 15.8) the quiet sine reaches 0.79 and stays below
    // it, while the loud one would reach 7.9.
    const float ceiling = float(std::pow(10.0, media::kPeakCeiling / 20.0));
    // As the file holds it, in 16 bits.
    const auto input = [](int n) {
        const double x = (n < kRate ? 0.05 : 0.5) * std::sin(2 * M_PI * 441 * n / kRate);
        return std::round(x * 32768) / 32768;
    };
    // The gain heard, where the input is far enough from 0 to tell it.
    std::vector<std::pair<int, double>> gains;
    for (int n = 0; n < 2 * kRate; ++n) {
        ASSERT_LE(std::abs(heard[2 * n]), ceiling) << "frame " << n;
        // Close to a zero crossing the division would blow up the rounding of 16 bits. Above 0.02
        // that rounding is less than a thousandth of the input.
        if (std::abs(input(n)) > 0.02)
            gains.emplace_back(n, heard[2 * n] / input(n));
    }
    // The step per frame of a ramp from 0 up to the full gain, taken as the fastest change
    // allowed.
    const double rampStep = asked / std::round(media::Voice::kGainRampSeconds * kRate);
    double largestStep = 0;
    int largestAt = 0;
    for (std::size_t i = 1; i < gains.size(); ++i) {
        // Frames near zero crossings were left out, so neighbours in the list can lie several
        // frames apart; dividing by that distance gives the change per frame.
        const double step =
            std::abs(gains[i].second - gains[i - 1].second) / (gains[i].first - gains[i - 1].first);
        if (step > largestStep) {
            largestStep = step;
            largestAt = gains[i].first;
        }
    }
    EXPECT_LE(largestStep, rampStep * 1.05)
        << "no faster than a change of the volume, at frame " << largestAt;
    const auto gainAt = [&](int frame) {
        // The list is sorted by frame. The very low second value makes the search stop at the
        // first entry at or after the frame, whatever its gain.
        return std::lower_bound(gains.begin(), gains.end(), std::pair<int, double>(frame, -1e9))
            ->second;
    };
    EXPECT_NEAR(gainAt(kRate / 2), asked, asked * 0.01) << "the quiet second as the tag asks";
    // The loud sine has an amplitude of 0.5, so the gain may be at most about 0.88 / 0.5 = 1.76.
    // It has to be there 30 frames ahead, which takes looking at what comes next.
    EXPECT_LE(gainAt(kRate - 30), ceiling / 0.5 * 1.01) << "down before the loud second";
    float loudPeak = 0;
    // The last half second alone, from frame 66150 on, when the gain has had time to settle after
    // the step.
    for (std::size_t at = 2 * std::size_t(kRate) * 3 / 2; at < heard.size(); ++at)
        loudPeak = std::max(loudPeak, std::abs(heard[at]));
    EXPECT_GT(loudPeak, ceiling * 0.98f) << "and held at the ceiling, not far below";
}

// tonrix-inspect track prints the loudness the game would use.
TEST(LoudnessInspect, TrackPrintsLoudnessSourceAndGain)
{
    QTemporaryDir cache;
    // Runs the real program with a cache folder of its own, so that the user's cache neither
    // answers nor gets changed. The folder is shared by the calls here. If the program fails or
    // prints no JSON, the result is an empty object and the checks on it fail.
    const auto inspect = [&](const QString &file) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TONRIX_BINARY_DIR "/bin/tonrix-inspect"),
                      {QStringLiteral("track"), file});
        process.waitForFinished(60000);
        return QJsonDocument::fromJson(process.readAllStandardOutput())
            .object()[QStringLiteral("loudness")]
            .toObject();
    };
    const QJsonObject tagged = inspect(loudness::path(QStringLiteral("loud14.mp3")));
    EXPECT_EQ(tagged[QStringLiteral("source")].toString(), QLatin1String("tag"));
    EXPECT_NEAR(tagged[QStringLiteral("lufs")].toDouble(), -14.0, 0.01);
    // From -14 down to the target of -18.
    EXPECT_NEAR(tagged[QStringLiteral("gain")].toDouble(), -4.0, 0.01);
    const QString spiky = loudness::path(QStringLiteral("spiky.flac"));
    const QJsonObject measured = inspect(spiky);
    EXPECT_EQ(measured[QStringLiteral("source")].toString(), QLatin1String("measured"));
    EXPECT_NEAR(measured[QStringLiteral("lufs")].toDouble(), -30.0, 0.5);
    const double peak = measured[QStringLiteral("peak")].toDouble();
    // A click of full scale is about 0.71 after it is spread over two channels.
    EXPECT_GT(peak, 0.7);
    // With a peak of 0.75, at -2.5 dBFS, the gain would be -1.1 + 2.5 = 1.4 dB instead of the 12
    // that the loudness calls for.
    EXPECT_NEAR(measured[QStringLiteral("gain")].toDouble(), -1.1 - toDb(peak), 0.05)
        << "held down by its peak";
    // A second process finds what the first one measured, so the tool saves its result before it
    // ends.
    EXPECT_EQ(inspect(spiky)[QStringLiteral("source")].toString(), QLatin1String("cache"));
    EXPECT_TRUE(QFileInfo::exists(cache.filePath(QStringLiteral("tonrix/loudness.cache"))));
}
