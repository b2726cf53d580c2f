// The scan on files as players really have them, made here with ffmpeg or
// by hand: files that play though TagLib cannot read them, tags and
// lengths TagLib loses or gets wrong, a file swapped for a FIFO after the
// walk, links out of the music folder, and the odd names, years and
// playlist files that went wrong before.
#include "library/FolderScan.h"
#include "library/FolderWalk.h"
#include "library/PlaylistFiles.h"
#include "library/TagReading.h"

#include "platform/FileNames.h"
#include "plist/Plist.h"

#include "tests/support/ToneSongs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using library::SkipReason;

// Three seconds of tone through ffmpeg with `options` before the output,
// titled "Tone" by "Maker" unless the options tag it. Piped: ffmpeg writes
// to a pipe, which it cannot seek back in to fill in the sizes, and the
// bytes are stored as they came.
void makeTone(const QString &path, const QStringList &options, bool piped = false)
{
    QStringList arguments{u"-hide_banner"_qs, u"-loglevel"_qs, u"error"_qs, u"-y"_qs,
                          u"-f"_qs,           u"lavfi"_qs,     u"-i"_qs,    u"sine=duration=3"_qs};
    arguments += options;
    if (!options.contains(u"-metadata"_qs))
        arguments << u"-metadata"_qs << u"title=Tone"_qs << u"-metadata"_qs << u"artist=Maker"_qs;
    arguments << (piped ? u"-"_qs : path);
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_qs, arguments);
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    if (piped) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(ffmpeg.readAllStandardOutput());
    }
}

QByteArray bytesOf(const QString &path)
{
    return platform::bytesOfFileName(path);
}

void writeFile(const QString &path, const QByteArray &contents)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(contents), contents.size());
}

QString text(plist::Value value)
{
    return QString::fromUtf8(value.string().data(), qsizetype(value.string().size()));
}

// The names of the tracks of a library file, by their file's name.
std::map<QString, QString> namesByFile(const QString &libraryFile)
{
    std::map<QString, QString> names;
    const plist::ReadResult read = plist::readFile(QFile::encodeName(libraryFile).toStdString());
    EXPECT_TRUE(read) << read.error.toString();
    if (!read)
        return names;
    const plist::Value tracks = read.document->root()["Tracks"];
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const QString location = text(tracks.at(i)["Location"]);
        names[QUrl::fromPercentEncoding(location.section(u'/', -1).toUtf8())] =
            text(tracks.at(i)["Name"]);
    }
    return names;
}

// Runs `read` on another thread; a reader that blocks on `fifo` is let go
// by a writer that opens and closes it, so that the test fails rather
// than hangs.
template <typename Result>
Result withinReach(const std::function<Result()> &read, const QString &fifo, bool *blocked)
{
    std::future<Result> reading = std::async(std::launch::async, read);
    *blocked = reading.wait_for(std::chrono::seconds(20)) != std::future_status::ready;
    if (*blocked) {
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    return reading.get();
}

class FilesAsTheyAre : public ::testing::Test
{
protected:
    QTemporaryDir m_folder;
    QString path(const QString &name) const { return m_folder.path() + u'/' + name; }
};

// Files FFmpeg plays but TagLib 1.13 cannot open, or opens and finds no
// audio or no length in: each is a song, its tags and length read through
// the media backend as the game would play it.
TEST_F(FilesAsTheyAre, FilesTagLibCannotReadAreReadThroughTheMediaBackend)
{
    const struct
    {
        const char *name;
        QStringList options;
        bool piped = false;
    } cases[] = {
        {"ADTS.aac", {u"-write_id3v2"_qs, u"1"_qs}},
        {"To a pipe.wav", {u"-f"_qs, u"wav"_qs}, true}, // data size 0xFFFFFFFF
        {"RF64.wav", {u"-rf64"_qs, u"always"_qs}},
        {"AC-3.m4a", {u"-c:a"_qs, u"ac3"_qs}},
        {"E-AC-3.mp4", {u"-c:a"_qs, u"eac3"_qs, u"-f"_qs, u"mp4"_qs}},
        {"FLAC.mp4", {u"-c:a"_qs, u"flac"_qs, u"-strict"_qs, u"-2"_qs}},
        {"Opus.mp4", {u"-c:a"_qs, u"libopus"_qs, u"-strict"_qs, u"-2"_qs}},
        {"Two streams.ogg",
         {u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"sine=frequency=660:duration=3"_qs, u"-map"_qs, u"0"_qs,
          u"-map"_qs, u"1"_qs, u"-c:a"_qs, u"libvorbis"_qs}},
        // No length from TagLib: an Ogg FLAC, and a FLAC that counts no
        // samples because it was written to a pipe.
        {"FLAC in Ogg.oga", {u"-c:a"_qs, u"flac"_qs}},
        {"To a pipe.flac", {u"-f"_qs, u"flac"_qs}, true},
    };
    for (const auto &one : cases) {
        SCOPED_TRACE(one.name);
        const QString file = path(QString::fromLatin1(one.name));
        makeTone(file, one.options, one.piped);
        const library::TagReadOutcome read = library::readTrackTags(bytesOf(file));
        ASSERT_TRUE(read.tags) << library::textOf(read.reason);
        EXPECT_EQ(read.tags->title, u"Tone"_qs);
        EXPECT_EQ(read.tags->artist, u"Maker"_qs);
        EXPECT_NEAR(double(read.tags->totalTime), 3000.0, 60.0);
    }
    // What neither reads stays skipped, with its reason.
    writeFile(path(u"Noise.aac"_qs), QByteArray(4000, 'x'));
    EXPECT_EQ(library::readTrackTags(bytesOf(path(u"Noise.aac"_qs))).reason, SkipReason::NoAudio);
}

// Tags TagLib loses and FFmpeg reads: an AIFF's NAME and AUTH chunks, and
// an ID3v2 tag whose frames go on after one of size 0. Only a file without
// a title is read again; one with a title keeps TagLib's tags.
TEST_F(FilesAsTheyAre, WithoutATitleFromTagLibTheMediaBackendsTagsAreTaken)
{
    const QString aifc = path(u"alaw.aifc"_qs);
    makeTone(aifc, {u"-c:a"_qs, u"pcm_alaw"_qs, u"-metadata"_qs, u"author=Prosonus"_qs,
                    u"-metadata"_qs, u"title=woodblock"_qs});

    // An MP3 without tags, then one made by hand: a frame of size 0 (a
    // broken POPM), and the title after it.
    const QString bare = path(u"bare.mp3"_qs);
    makeTone(bare, {u"-id3v2_version"_qs, u"0"_qs, u"-write_xing"_qs, u"0"_qs});
    QFile bareFile(bare);
    ASSERT_TRUE(bareFile.open(QIODevice::ReadOnly));
    const QByteArray audio = bareFile.readAll();
    const auto frame = [](const char *id, const QByteArray &data) {
        const auto size = std::uint32_t(data.size());
        return QByteArray(id) + char(size >> 24) + char(size >> 16) + char(size >> 8) + char(size) +
               QByteArray(2, '\0') + data;
    };
    const QByteArray frames = frame("TPE1", QByteArray(1, '\0') + "Player") + frame("POPM", {}) +
                              frame("TIT2", QByteArray(1, '\0') + "After the broken frame");
    const auto size = std::uint32_t(frames.size());
    const QByteArray id3 = QByteArray("ID3\x03\x00\x00", 6) + char((size >> 21) & 0x7F) +
                           char((size >> 14) & 0x7F) + char((size >> 7) & 0x7F) +
                           char(size & 0x7F) + frames;
    const QString brokenFrame = path(u"bad-POPM-frame.mp3"_qs);
    writeFile(brokenFrame, id3 + audio);

    const struct
    {
        QString file;
        QString title;
        QString artist;
    } cases[] = {
        {aifc, u"woodblock"_qs, u"Prosonus"_qs},
        {brokenFrame, u"After the broken frame"_qs, u"Player"_qs},
    };
    for (const auto &one : cases) {
        SCOPED_TRACE(one.file.toStdString());
        const library::TagReadOutcome read = library::readTrackTags(bytesOf(one.file));
        ASSERT_TRUE(read.tags) << library::textOf(read.reason);
        EXPECT_EQ(read.tags->title, one.title);
        EXPECT_EQ(read.tags->artist, one.artist);
        EXPECT_NEAR(double(read.tags->totalTime), 3000.0, 60.0);
    }
}

// An 8 KB MP3 whose encoder tag counts half an hour of frames, and more
// bytes than the file holds: the length is the one the decoder finds.
TEST_F(FilesAsTheyAre, AnMp3WhoseTagClaimsHalfAnHourHasItsRealLength)
{
    const QString honest = path(u"honest.mp3"_qs);
    makeTone(honest, {u"-t"_qs, u"1"_qs});
    QFile file(honest);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    const qsizetype tag = std::max(bytes.indexOf("Xing"), bytes.indexOf("Info"));
    ASSERT_GE(tag, 0) << "ffmpeg writes an encoder tag";
    ASSERT_EQ(bytes[tag + 7] & 3, 3) << "with frames and bytes";
    const auto put = [&bytes](qsizetype at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(value >> (24 - 8 * i));
    };
    const std::uint32_t frames = 30 * 60 * 44100 / 1152;
    put(tag + 8, frames);
    put(tag + 12, frames * 418);
    const QString lying = path(u"lying.mp3"_qs);
    writeFile(lying, bytes);

    const library::TagReadOutcome honestRead = library::readTrackTags(bytesOf(honest));
    ASSERT_TRUE(honestRead.tags);
    const library::TagReadOutcome lyingRead = library::readTrackTags(bytesOf(lying));
    ASSERT_TRUE(lyingRead.tags);
    EXPECT_NEAR(double(lyingRead.tags->totalTime), 1000.0, 60.0);
    EXPECT_NEAR(double(lyingRead.tags->totalTime), double(honestRead.tags->totalTime), 60.0);
    EXPECT_EQ(lyingRead.tags->title, u"Tone"_qs);
}

// A year of more than four digits is no year, in whatever tag it stands;
// not 9999, nor its first four digits.
TEST_F(FilesAsTheyAre, AYearOutsideOneTo9999IsNoYear)
{
    const struct
    {
        const char *date;
        int year;
    } dates[] = {{"100000000000000", 0}, {"1977-05-25", 1977}, {"0", 0}, {"99999", 0}};
    std::vector<tonesongs::Song> songs;
    for (const char *format : {"mp3", "flac", "m4a", "ogg"}) {
        for (const auto &date : dates)
            songs.push_back({.path = path(QStringLiteral("%1/%2.%1")
                                              .arg(QString::fromLatin1(format),
                                                   QString::fromLatin1(date.date))),
                             .seconds = 0.5,
                             .tags = {{u"title"_qs, u"Dated"_qs},
                                      {u"date"_qs, QString::fromLatin1(date.date)}}});
    }
    const QString failed = tonesongs::make(songs);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    for (std::size_t i = 0; i < songs.size(); ++i) {
        SCOPED_TRACE(songs[i].path.toStdString());
        const library::TagReadOutcome read = library::readTrackTags(bytesOf(songs[i].path));
        ASSERT_TRUE(read.tags);
        EXPECT_EQ(read.tags->year, dates[i % std::size(dates)].year);
    }
}

// A file the walk found that is a FIFO by the time its tags are read, a
// playlist file and the earlier library file swapped the same way: each
// is read without waiting for a writer that never comes.
TEST_F(FilesAsTheyAre, AFileSwappedForAFifoAfterTheWalkIsSkippedNotWaitedFor)
{
    const QString music = path(u"Music"_qs);
    tonesongs::Song song{.path = music + u"/Song.ogg"_qs, .tags = {{u"title"_qs, u"Song"_qs}}};
    ASSERT_TRUE(tonesongs::make({song}).isEmpty());
    writeFile(music + u"/List.m3u"_qs, "Song.ogg\n");
    const library::FolderContents walked = library::walkFolder(bytesOf(music));
    ASSERT_EQ(walked.audio.size(), 1u);
    ASSERT_EQ(walked.playlists.size(), 1u);
    for (const library::FoundFile &found : {walked.audio[0], walked.playlists[0]}) {
        ASSERT_EQ(::unlink(found.path.constData()), 0);
        ASSERT_EQ(::mkfifo(found.path.constData(), 0600), 0);
    }

    bool blocked = false;
    const library::TagReadOutcome read = withinReach<library::TagReadOutcome>(
        [&] { return library::readTrackTags(walked.audio[0].path); },
        QFile::decodeName(walked.audio[0].path), &blocked);
    EXPECT_FALSE(blocked) << "the tag reader waited on the FIFO";
    EXPECT_FALSE(read.tags);
    EXPECT_EQ(read.reason, SkipReason::NotAFile) << library::textOf(read.reason);

    const std::vector<QByteArray> entries = withinReach<std::vector<QByteArray>>(
        [&] { return library::entriesOfPlaylistFile(walked.playlists[0].path); },
        QFile::decodeName(walked.playlists[0].path), &blocked);
    EXPECT_FALSE(blocked) << "the playlist reader waited on the FIFO";
    EXPECT_TRUE(entries.empty());

    // The earlier scan's library, a FIFO: read as none, and replaced.
    const QString libraryFile = path(u"library.xml"_qs);
    ASSERT_EQ(::mkfifo(QFile::encodeName(libraryFile).constData(), 0600), 0);
    const QString otherMusic = path(u"Other"_qs);
    ASSERT_TRUE(QDir().mkpath(otherMusic));
    const library::ScanResult scanned = withinReach<library::ScanResult>(
        [&] { return library::scanMusicFolder(otherMusic, libraryFile); }, libraryFile, &blocked);
    EXPECT_FALSE(blocked) << "the earlier library's reader waited on the FIFO";
    EXPECT_TRUE(scanned.written()) << scanned.error.toStdString();
    EXPECT_TRUE(QFileInfo(libraryFile).isFile());
}

// Links to folders elsewhere are followed; links back up to the music
// folder or above it, and into /proc or /sys, are left out and counted.
TEST_F(FilesAsTheyAre, LinksUpTheTreeOrIntoTheSystemAreLeftOutAndCounted)
{
    const QString music = path(u"home/Music"_qs);
    const QString elsewhere = path(u"Other disk/Albums"_qs);
    std::vector<tonesongs::Song> songs{
        {.path = music + u"/Album/Inside.ogg"_qs, .tags = {{u"title"_qs, u"Inside"_qs}}},
        {.path = elsewhere + u"/Outside.ogg"_qs, .tags = {{u"title"_qs, u"Outside"_qs}}}};
    ASSERT_TRUE(tonesongs::make(songs).isEmpty());
    const std::map<QString, SkipReason> links = {
        {u"/"_qs, SkipReason::EnclosingFolder}, {m_folder.path(), SkipReason::EnclosingFolder},
        {music, SkipReason::EnclosingFolder},   {u"/proc/self"_qs, SkipReason::SystemFolder},
        {u"/sys"_qs, SkipReason::SystemFolder},
    };
    std::map<QByteArray, SkipReason> expected;
    int made = 0;
    for (const auto &[target, reason] : links) {
        const QString link = music + QStringLiteral("/Album/link %1").arg(++made);
        ASSERT_TRUE(QFile::link(target, link));
        expected[bytesOf(link)] = reason;
    }
    ASSERT_TRUE(QFile::link(elsewhere, music + u"/Other disk"_qs));

    const library::ScanResult result = library::scanMusicFolder(music, path(u"links.xml"_qs));
    ASSERT_TRUE(result.written()) << result.error.toStdString();
    std::map<QByteArray, SkipReason> said;
    for (const library::SkippedFile &skipped : result.skippedFiles)
        said[skipped.path] = skipped.reason;
    EXPECT_EQ(said, expected);
    EXPECT_EQ(result.counts.skipped[SkipReason::EnclosingFolder], 3u);
    EXPECT_EQ(result.counts.skipped[SkipReason::SystemFolder], 2u);
    EXPECT_EQ(result.counts.files, 2u) << "nothing of the machine is walked";
    EXPECT_EQ(result.counts.audio, 2u) << "the link to another disk is followed";
}

// A carriage return in a file name comes back in the song's name as a
// carriage return, not as the line feed a bare one in XML reads as.
TEST_F(FilesAsTheyAre, ACarriageReturnInAFileNameStaysInTheSongsName)
{
    const QString music = path(u"Music"_qs);
    tonesongs::Song untitled{.path = music + u"/Untitled.ogg"_qs};
    ASSERT_TRUE(tonesongs::make({untitled}).isEmpty());
    const QByteArray odd = bytesOf(music) + "/Carriage\rReturn\r\nand feed.ogg";
    ASSERT_EQ(::rename(bytesOf(untitled.path).constData(), odd.constData()), 0);
    const QString libraryFile = path(u"library.xml"_qs);
    ASSERT_TRUE(library::scanMusicFolder(music, libraryFile).written());
    const std::map<QString, QString> names = namesByFile(libraryFile);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names.begin()->second, u"Carriage\rReturn\r\nand feed"_qs);
    EXPECT_EQ(names.begin()->first, u"Carriage\rReturn\r\nand feed.ogg"_qs)
        << "the location spells it too";
}

// Playlist files as other players write them: lines that end in a NUL,
// and one far too large, of which the scan reads 16 MB and says so.
TEST_F(FilesAsTheyAre, PlaylistLinesEndingInANulAndAPlaylistCutShort)
{
    const QString music = path(u"Music"_qs);
    std::vector<tonesongs::Song> songs;
    for (const char *name : {"One", "Two", "Three"})
        songs.push_back({.path = music + QStringLiteral("/%1.ogg").arg(QString::fromLatin1(name)),
                         .seconds = 0.5,
                         .tags = {{u"title"_qs, QString::fromLatin1(name)}}});
    ASSERT_TRUE(tonesongs::make(songs).isEmpty());
    writeFile(music + u"/Nul.m3u"_qs, QByteArray("One.ogg\0\nTwo.ogg\0\0\r\n", 21));
    writeFile(music + u"/Nul.pls"_qs, QByteArray("[playlist]\nFile1=Two.ogg\0\n", 26));
    EXPECT_EQ(library::entriesOfPlaylistFile(bytesOf(music + u"/Nul.m3u"_qs)),
              (std::vector<QByteArray>{bytesOf(music + u"/One.ogg"_qs),
                                       bytesOf(music + u"/Two.ogg"_qs)}));
    EXPECT_EQ(library::entriesOfPlaylistFile(bytesOf(music + u"/Nul.pls"_qs)),
              (std::vector<QByteArray>{bytesOf(music + u"/Two.ogg"_qs)}));

    // 17 MB: the first entry in the first 16 MB, the second after them.
    QByteArray big = "One.ogg\n" + QByteArray(17 * 1024 * 1024, '#');
    big.append("\nThree.ogg\n");
    writeFile(music + u"/Big.m3u"_qs, big);
    bool cut = false;
    EXPECT_EQ(library::entriesOfPlaylistFile(bytesOf(music + u"/Big.m3u"_qs), &cut),
              (std::vector<QByteArray>{bytesOf(music + u"/One.ogg"_qs)}));
    EXPECT_TRUE(cut);
    library::entriesOfPlaylistFile(bytesOf(music + u"/Nul.m3u"_qs), &cut);
    EXPECT_FALSE(cut);

    const library::ScanResult result = library::scanMusicFolder(music, path(u"library.xml"_qs));
    ASSERT_TRUE(result.written()) << result.error.toStdString();
    EXPECT_EQ(result.counts.playlistFilesCut, 1u);
}

} // namespace
