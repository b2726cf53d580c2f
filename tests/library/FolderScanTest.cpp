// The music-folder scan on a folder as players keep them: every audio
// format tagged by ffmpeg in nested folders, playlist files of every kind,
// a Latin-1 file name, a symbolic-link loop, hidden, broken, empty and
// unreadable files; what it finds is held against what ffprobe reports.
#include "library/FolderScan.h"
#include "library/AudioFormats.h"
#include "library/FileLocations.h"
#include "library/FolderListing.h"
#include "library/LibraryWriter.h"
#include "library/SongReading.h"
#include "library/TagReading.h"

#include "media/Movie.h"
#include "platform/FileNames.h"
#include "platform/TrackLocation.h"
#include "platform/WholeFileWrite.h"
#include "plist/Plist.h"

#include "tests/support/ToneSongs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <numeric>
#include <set>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Returns what the program printed. A timeout, a program that cannot start and a non-zero exit
// code end the same way: a recorded failure with the program's own error text, and empty bytes.
// The failure is non-fatal, so the caller goes on and must cope with empty output, as probe()
// does.
QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished() also gives false when the program could not be started, so a machine
    // without ffprobe ends here as well as a run longer than 60 seconds.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

// The tests fill this by position, so the order of the fields matters: title, artist, album,
// composer, genre, year. A field given as {} is an empty string, and Tags{} as a whole stands for
// a song without tags.
struct Tags
{
    QString title, artist, album, composer, genre, year;
};

// A short tone with the given tags, in the format the extension names.
void makeSong(const QString &path, const Tags &tags, double seconds = 1.0, int frequency = 440)
{
    tonesongs::Song song{.path = path, .frequency = frequency, .seconds = seconds};
    // The year travels under the key "date", which is also the key under which the tests look it
    // up in what probe() returns.
    song.tags = {{QStringLiteral("title"), tags.title}, {QStringLiteral("artist"), tags.artist},
                 {QStringLiteral("album"), tags.album}, {QStringLiteral("composer"), tags.composer},
                 {QStringLiteral("genre"), tags.genre}, {QStringLiteral("date"), tags.year}};
    const QString failed = tonesongs::make({song});
    // make() answers with an empty string when the song was made. ASSERT leaves makeSong() alone,
    // not the test that called it: the failure is recorded there and the caller runs on without
    // the song.
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
}

// The tags and duration ffprobe reads, keys lower-cased; Ogg and Opus keep
// theirs on the stream.
std::map<QString, QString> probe(const QString &path)
{
    const QByteArray json =
        run(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("format=duration:format_tags:stream_tags"), QStringLiteral("-of"),
             QStringLiteral("json"), path});
    // Empty output from a failed run() parses to an empty object. The map then holds nothing but
    // an empty duration, and the comparisons made with it fail rather than crash.
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    std::map<QString, QString> values;
    // Later calls overwrite earlier ones: the container's tags are taken first, then those of the
    // streams, so a key present in both ends with the stream's value. Lower-casing makes "TITLE"
    // and "title" one key.
    const auto take = [&](const QJsonObject &tags) {
        for (auto it = tags.begin(); it != tags.end(); ++it)
            values[it.key().toLower()] = it.value().toString();
    };
    take(root[u"format"].toObject()[u"tags"].toObject());
    for (const auto &stream : root[u"streams"].toArray())
        take(stream.toObject()[u"tags"].toObject());
    values[QStringLiteral("duration")] = root[u"format"].toObject()[u"duration"].toString();
    return values;
}

// Passes the size along, so the conversion does not depend on a closing null byte.
QString text(plist::Value value)
{
    return QString::fromUtf8(value.string().data(), qsizetype(value.string().size()));
}

// The library file a scan wrote, with its tracks by location and its
// playlists by name.
struct WrittenLibrary
{
    // Stays null when the file could not be read. It is kept beside the maps because their values
    // were taken from it, and copies of this struct share the one document.
    std::shared_ptr<const plist::Document> document;
    // Sorted by location, not in file order, and two tracks with one location would fall together.
    // The size is therefore the number of different locations; a test that cares about the order
    // in the file goes through document instead.
    std::map<QString, plist::Value> tracks;
    // Keyed by name: of two playlists with the same name the later one in the file would remain.
    std::map<QString, plist::Value> playlists;

    // Parses the file once and indexes it. An unreadable file is a recorded failure that leaves
    // both maps empty, so a later at() throws and ends the test. Later writes to the file do not
    // show here, which lets a test hold a library from before a rescan against one from after it.
    explicit WrittenLibrary(const QString &file)
    {
        plist::ReadResult read = plist::readFile(QFile::encodeName(file).toStdString());
        EXPECT_TRUE(read) << read.error.toString();
        if (!read)
            return;
        document = std::move(read.document);
        const plist::Value all = document->root()["Tracks"];
        // "Tracks" is a dictionary keyed by track id; at(i) walks its values by position, so the
        // ids need not be known beforehand.
        for (std::size_t i = 0; i < all.size(); ++i)
            tracks[text(all.at(i)["Location"])] = all.at(i);
        const plist::Value lists = document->root()["Playlists"];
        for (std::size_t i = 0; i < lists.size(); ++i)
            playlists[text(lists.at(i)["Name"])] = lists.at(i);
    }

    // The locations of a playlist's items, in order.
    QStringList itemsOf(const QString &name) const
    {
        // Playlist items name their tracks by id alone, so the map from location to track is
        // turned round first.
        std::map<std::int64_t, QString> byID;
        for (const auto &[location, track] : tracks)
            byID[track["Track ID"].integer()] = location;
        QStringList locations;
        // An unknown name gives an empty list, the same answer as for a playlist without items.
        // Tests that must tell the two apart look in playlists as well.
        const auto found = playlists.find(name);
        if (found == playlists.end())
            return locations;
        const plist::Value items = found->second["Playlist Items"];
        // An item whose id belongs to no track adds an empty string instead of being dropped, so a
        // dangling reference shows up as a difference in the comparison.
        for (std::size_t i = 0; i < items.size(); ++i)
            locations.append(byID[items.at(i)["Track ID"].integer()]);
        return locations;
    }
};

// Gives the key under which WrittenLibrary files a track. It uses the library's own
// locationOfPath(), so these tests compare which files were found; the spelling of locations is
// checked on its own in the FileLocations test.
QString locationOf(const QString &path)
{
    return library::locationOfPath(platform::bytesOfFileName(path));
}

// Holds one music folder, made once and shared by the tests of this suite, because making the
// songs takes an ffmpeg run. A test may scan it but must not change it: the counts expected
// elsewhere depend on its contents. Tests that alter songs make a folder of their own, and each
// library file has its own name beside Music, since a second scan into the same file would be a
// rescan.
class FolderScan : public ::testing::Test
{
protected:
    // The order of steps matters: the songs come first, because the Latin-1 copy, the hidden copy
    // and the links are made from what is already there. Whoever adds a file here has to adjust
    // the numbers in the tests, such as the 22 tracks and the 6 skipped files.
    static void SetUpTestSuite()
    {
        home = new QTemporaryDir;
        const QString music = home->path() + QStringLiteral("/Music");
        const char *formats[] = {"mp3", "m4a", "flac", "ogg", "opus", "wav", "aiff"};
        for (const char *format : formats) {
            // Both %1 in the path take the extension, so "ogg" gives Formats/Album ogg/Song.ogg.
            // The texts differ by format too, so a track that received another file's tags is
            // noticed.
            const QString extension = QString::fromLatin1(format);
            makeSong(music + QStringLiteral("/Formats/Album %1/Song.%1").arg(extension),
                     {u"Title in "_qs + extension, u"Artist "_qs + extension,
                      u"Album "_qs + extension, u"Composer "_qs + extension, QStringLiteral("Rock"),
                      QStringLiteral("1977")});
        }
        // Twelve songs in one folder, one genre and one decade: each makes a playlist.
        for (int i = 0; i < 12; ++i) {
            // The names run from "Song 00.mp3" to "Song 11.mp3". The year uses i % 10, so songs 10
            // and 11 fall back to 1990 and 1991 and all twelve stay in one decade. Artists and
            // albums vary over three and two values, and the tone rises from 300 to 520 Hz.
            makeSong(music + QStringLiteral("/Big Band/Song %1.mp3").arg(i, 2, 10, QChar(u'0')),
                     {QStringLiteral("Swing %1").arg(i),
                      QStringLiteral("Band %1").arg(i % 3),
                      QStringLiteral("Hall %1").arg(i % 2),
                      {},
                      QStringLiteral("Jazz"),
                      QStringLiteral("199%1").arg(i % 10)},
                     1.0, 300 + 20 * i);
        }
        // No tags at all, to make the scan fall back on the file's name for the title.
        makeSong(music + QStringLiteral("/Untitled/No Title Here.flac"), {});
        // Lies beside Music, not in it: the walk cannot meet this song, and it gets into the
        // library through its entry in Absolute.m3u8 alone.
        const QString outside = home->path() + QStringLiteral("/Elsewhere/Outside.mp3");
        makeSong(outside, {QStringLiteral("From Outside"), {}, {}, {}, {}, {}});

        // Latin-1 "Café.mp3": its name is no UTF-8.
        latin1Path = QFile::encodeName(music) + "/Caf\xe9.mp3";
        // Copied under a plain name first and renamed afterwards, because QFile takes its names as
        // QString, while the final name has to reach the file system as exact bytes. The copy
        // keeps the tags of Song 00, so it counts as a further Jazz song of the 1990s.
        ASSERT_TRUE(QFile::copy(music + QStringLiteral("/Big Band/Song 00.mp3"),
                                music + QStringLiteral("/latin1.tmp")));
        ASSERT_EQ(::rename(QFile::encodeName(music + QStringLiteral("/latin1.tmp")).constData(),
                           latin1Path.constData()),
                  0);

        // Makes the missing folders on the way, so "Lists" and "Broken" need no step of their own.
        // The contents are bytes, not text, which lets a playlist hold a name that is no UTF-8.
        const auto write = [&](const QString &name, const QByteArray &contents) {
            QFile file(music + u'/' + name);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(contents);
        };
        // Entries are relative to the folder of the list, not to Music. The second names no file
        // and has to be dropped; the third holds the raw byte E9 and has to lead to the Latin-1
        // file.
        write(QStringLiteral("Lists/Relative.m3u"),
              "#EXTM3U\n../Formats/Album mp3/Song.mp3\n../Missing.mp3\n../Caf\xe9.mp3\n");
        // One song inside the folder, one outside it and one stream address, of which the first
        // two are to become items.
        write(QStringLiteral("Lists/Absolute.m3u8"),
              QFile::encodeName(music + QStringLiteral("/Formats/Album flac/Song.flac")) + "\n" +
                  QFile::encodeName(outside) + "\nhttp://example.com/stream.mp3\n");
        write(QStringLiteral("Lists/Pls.pls"),
              "[playlist]\nFile1=../Formats/Album ogg/Song.ogg\nFile2=../Formats/Album "
              "opus/Song.opus\n"
              "NumberOfEntries=2\n");
        // Two ways to name a file in XSPF: a full file location, and a relative one whose %20 must
        // be decoded before "Album aiff" can be found.
        write(QStringLiteral("Lists/Spiff.xspf"),
              "<?xml version=\"1.0\"?><playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">"
              "<trackList><track><location>" +
                  locationOf(music + QStringLiteral("/Formats/Album wav/Song.wav")).toUtf8() +
                  "</location></track><track><location>../Formats/Album%20aiff/Song.aiff</location>"
                  "</track></trackList></playlist>");
        // The files in this folder each fail in a way of their own: a name that promises audio
        // over bytes that hold none, a file of length zero, an extension that is not audio, and
        // one that loses its read permission below.
        write(QStringLiteral("Broken/Broken.mp3"), QByteArray(4000, 'x'));
        write(QStringLiteral("Broken/Empty.flac"), {});
        write(QStringLiteral("Broken/Cover.jpg"), "not audio");
        write(QStringLiteral("Broken/Locked.mp3"), "ID3");
        ::chmod(QFile::encodeName(music + QStringLiteral("/Broken/Locked.mp3")).constData(), 0);
        // QFile::copy() makes no folders, so the first attempt fails while .Hidden does not exist;
        // the second half then makes the folder and copies again.
        ASSERT_TRUE(QFile::copy(music + QStringLiteral("/Big Band/Song 01.mp3"),
                                music + QStringLiteral("/.Hidden/Secret.mp3")) ||
                    (QDir().mkpath(music + QStringLiteral("/.Hidden")) &&
                     QFile::copy(music + QStringLiteral("/Big Band/Song 01.mp3"),
                                 music + QStringLiteral("/.Hidden/Secret.mp3"))));
        // Points from Music/Formats back to Music. A walk that followed it would meet
        // Formats/Loop/Formats/Loop and so on without end, with every song found again under a
        // longer path.
        ASSERT_TRUE(QFile::link(music, music + QStringLiteral("/Formats/Loop")));
        // The target is never created, so the link has an audio name but leads nowhere.
        ASSERT_TRUE(QFile::link(music + QStringLiteral("/Nowhere.mp3"),
                                music + QStringLiteral("/Dangling.mp3")));
    }

    // The permission is given back before the folder is deleted, since music() reads home and may
    // not be called once it is gone.
    static void TearDownTestSuite()
    {
        ::chmod(QFile::encodeName(music() + QStringLiteral("/Broken/Locked.mp3")).constData(),
                0600);
        delete home;
        home = nullptr;
    }

    // Works between SetUpTestSuite() and TearDownTestSuite(), while home is set.
    static QString music() { return home->path() + QStringLiteral("/Music"); }

    static inline QTemporaryDir *home = nullptr;
    // Kept as bytes, because this is the form in which rename() and locationOfPath() take the
    // name, and the one the test compares with at the end.
    static inline QByteArray latin1Path;
};

// Holds one scan against three sources: the folder as the fixture built it for the counts and skip
// reasons, ffprobe for the tags and the length, and QFileInfo for size and time.
TEST_F(FolderScan, FindsEverySongWithTheTagsFfprobeReads)
{
    const QString file = home->path() + QStringLiteral("/first.xml");
    const library::ScanResult result = library::scanMusicFolder(music(), file);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_TRUE(result.written());
    const WrittenLibrary written(file);

    // 7 formats, 12 big-band songs, the untitled one, Café, and the one
    // outside the folder that a playlist names.
    EXPECT_EQ(written.tracks.size(), 22u);
    // The song outside the folder counts here too, as the scan took it in through a playlist.
    EXPECT_EQ(result.counts.audio, 22u);
    // Broken, empty, not audio, dangling link, the locked one (unreadable,
    // or for root readable but no audio), and the link back to the folder.
    EXPECT_EQ(result.counts.skipped.total(), 6u);
    using library::SkipReason;
    const bool root = ::geteuid() == 0;
    // Compared as a whole further down, so it also says what must not be reported: the song in the
    // hidden folder, the missing entry of Relative.m3u and the stream in Absolute.m3u8 are no
    // skipped files.
    const std::map<QString, SkipReason> why = {
        {u"Broken/Broken.mp3"_qs, SkipReason::NoAudio},
        {u"Broken/Empty.flac"_qs, SkipReason::Empty},
        {u"Broken/Cover.jpg"_qs, SkipReason::NotAudio},
        {u"Dangling.mp3"_qs, SkipReason::BrokenLink},
        {u"Broken/Locked.mp3"_qs, root ? SkipReason::NoAudio : SkipReason::Unreadable},
        {u"Formats/Loop"_qs, SkipReason::EnclosingFolder}};
    std::map<QString, SkipReason> said;
    // Cuts off the music folder and the slash after it, so ".../Music/Broken/Empty.flac" becomes
    // "Broken/Empty.flac".
    for (const library::SkippedFile &skipped : result.skippedFiles)
        said[QFile::decodeName(skipped.path).mid(music().size() + 1)] = skipped.reason;
    EXPECT_EQ(said, why);
    // The expected count of each reason is worked out from the map above, as it depends on the
    // user: normally NoAudio is 1 and Unreadable 1, but for root Locked.mp3 can be opened, which
    // makes NoAudio 2 and Unreadable 0.
    for (const SkipReason reason :
         {SkipReason::NoAudio, SkipReason::Empty, SkipReason::NotAudio, SkipReason::BrokenLink,
          SkipReason::Unreadable, SkipReason::EnclosingFolder})
        EXPECT_EQ(result.counts.skipped[reason],
                  std::size_t(std::count_if(why.begin(), why.end(),
                                            [&](const auto &one) { return one.second == reason; })))
            << library::textOf(reason);

    for (const char *format : {"mp3", "m4a", "flac", "ogg", "opus", "wav", "aiff"}) {
        SCOPED_TRACE(format);
        const QString path =
            music() + QStringLiteral("/Formats/Album %1/Song.%1").arg(QString::fromLatin1(format));
        const auto found = written.tracks.find(locationOf(path));
        ASSERT_NE(found, written.tracks.end());
        const plist::Value track = found->second;
        // Not const, because operator[] on a std::map inserts what it does not find. A tag ffprobe
        // does not report reads as an empty string.
        auto probed = probe(path);
        EXPECT_EQ(text(track["Name"]), probed[u"title"_qs]);
        EXPECT_EQ(text(track["Artist"]), probed[u"artist"_qs]);
        EXPECT_EQ(text(track["Album"]), probed[u"album"_qs]);
        EXPECT_EQ(text(track["Genre"]), probed[u"genre"_qs]);
        // Compared where ffprobe reports a composer; otherwise the track would be held against an
        // empty string that says nothing about the file.
        if (probed.count(u"composer"_qs)) {
            EXPECT_EQ(text(track["Composer"]), probed[u"composer"_qs]);
        }
        // ffprobe may give a whole date: "1977-05-01" and "1977" both leave 1977.
        EXPECT_EQ(QString::number(track["Year"].integer()), probed[u"date"_qs].left(4));
        // The library counts milliseconds and ffprobe seconds, so a tone of 1.0 becomes 1000. The
        // margin of 80 ms leaves room for the padding lossy encoders add, as an MP3 frame alone
        // lasts about 26 ms at 44.1 kHz.
        EXPECT_NEAR(double(track["Total Time"].integer()), probed[u"duration"_qs].toDouble() * 1000,
                    80.0);
        EXPECT_EQ(track["Size"].integer(), QFileInfo(path).size());
        EXPECT_EQ(track["Date Modified"].date(), QFileInfo(path).lastModified().toSecsSinceEpoch());
        // The way back: the stored location has to lead to the very path the song was made under,
        // spaces included.
        EXPECT_EQ(platform::localPathForLocation(text(track["Location"])), path);
    }

    const plist::Value untitled =
        written.tracks.at(locationOf(music() + QStringLiteral("/Untitled/No Title Here.flac")));
    EXPECT_EQ(text(untitled["Name"]), u"No Title Here"_qs) << "no title tag: the file's name";
    EXPECT_FALSE(untitled["Artist"].isValid()) << "other missing tags stay missing";

    // Looks at the locations themselves, since a count alone could come out right with a wrong
    // song in place of a missing one.
    for (const auto &[location, track] : written.tracks) {
        EXPECT_FALSE(location.contains(u"Hidden")) << "hidden folders are skipped";
        EXPECT_FALSE(location.contains(u"Broken")) << location.toStdString();
        EXPECT_FALSE(location.contains(u"Loop")) << "the link back to the folder is left out";
    }
}

// Follows the name through each conversion: bytes to location, location to path, path back to
// bytes, and at last an open by location, which succeeds only if the name still leads to the file
// on disk.
TEST_F(FolderScan, ANameThatIsNoUtf8IsKeptByteForByteAndPlays)
{
    const QString file = home->path() + QStringLiteral("/latin1.xml");
    ASSERT_TRUE(library::scanMusicFolder(music(), file).ok());
    const WrittenLibrary written(file);
    const QString location = library::locationOfPath(latin1Path);
    // The single byte E9 becomes %E9. Had the name been taken for text and written as UTF-8, it
    // would read %C3%A9 and name a file that does not exist.
    EXPECT_TRUE(location.endsWith(u"/Caf%E9.mp3")) << location.toStdString();
    ASSERT_EQ(written.tracks.count(location), 1u);
    const QString path = platform::localPathForLocation(location);
    EXPECT_EQ(platform::bytesOfFileName(path), latin1Path);
    const media::OpenResult opened = media::openMovieAtLocation(location);
    ASSERT_TRUE(opened.movie) << opened.error.toStdString();
    EXPECT_GT(opened.movie->duration(), 0);
}

// Checks first which playlists there are, then what they hold and in which order.
TEST_F(FolderScan, MakesPlaylistsOfFilesGenresDecadesAndFolders)
{
    const QString file = home->path() + QStringLiteral("/playlists.xml");
    ASSERT_TRUE(library::scanMusicFolder(music(), file).ok());
    const WrittenLibrary written(file);
    QStringList names;
    // The map is sorted, so the names come in alphabetical order whatever their order in the file;
    // the expected list has to be sorted as well.
    for (const auto &[name, playlist] : written.playlists)
        names.append(name);
    // Rock (7 songs), the 1970s (7) and small folders make none.
    EXPECT_EQ(names, (QStringList{u"1990s"_qs, u"Absolute"_qs, u"Big Band"_qs, u"Jazz"_qs,
                                  u"Music"_qs, u"Pls"_qs, u"Relative"_qs, u"Spiff"_qs}));
    EXPECT_TRUE(written.playlists.at(u"Music"_qs)["Master"].boolean());
    EXPECT_EQ(written.itemsOf(u"Music"_qs).size(), 22);
    EXPECT_EQ(written.itemsOf(u"Jazz"_qs).size(), 13) << "twelve songs and Café's copy";
    // Twelve, not thirteen: the Café copy shares the genre and the decade of these songs but lies
    // directly in Music.
    EXPECT_EQ(written.itemsOf(u"Big Band"_qs).size(), 12);

    const auto formats = [&](const char *format) {
        return locationOf(
            music() + QStringLiteral("/Formats/Album %1/Song.%1").arg(QString::fromLatin1(format)));
    };
    EXPECT_EQ(written.itemsOf(u"Relative"_qs),
              (QStringList{formats("mp3"), library::locationOfPath(latin1Path)}))
        << "relative entries, the missing one left out";
    EXPECT_EQ(written.itemsOf(u"Absolute"_qs),
              (QStringList{formats("flac"),
                           locationOf(home->path() + QStringLiteral("/Elsewhere/Outside.mp3"))}))
        << "absolute entries, also outside the folder; no stream";
    EXPECT_EQ(written.itemsOf(u"Pls"_qs), (QStringList{formats("ogg"), formats("opus")}));
    EXPECT_EQ(written.itemsOf(u"Spiff"_qs), (QStringList{formats("wav"), formats("aiff")}));
}

// Goes through four scans of one small folder into one library file: the first, one with nothing
// changed, one after a change, a removal and an addition, and one with the library file deleted.
// Each step builds on the state the one before it left.
TEST_F(FolderScan, ARescanTouchesOnlyWhatChangedAndKeepsIdentifiers)
{
    // A folder of its own, so the other tests' folder stays as it is.
    QTemporaryDir folder;
    const QString base = folder.path() + QStringLiteral("/Songs");
    // Eleven songs with one genre, one year and one folder. Later one is removed and one added, so
    // the number is eleven again and the playlists of the first scan can be expected once more.
    for (int i = 0; i < 11; ++i) {
        makeSong(base + QStringLiteral("/Sub/Song %1.ogg").arg(i),
                 {QStringLiteral("Song %1").arg(i),
                  QStringLiteral("A%1").arg(i),
                  {},
                  {},
                  QStringLiteral("Pop"),
                  QStringLiteral("2001")});
    }
    const QString file = folder.path() + QStringLiteral("/library.xml");
    library::ScanProgress progress;
    const library::ScanResult first = library::scanMusicFolder(base, file, &progress);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.counts.read, 11u);
    EXPECT_EQ(progress.songsFound, 11) << "the walk counts the songs as it meets them";
    EXPECT_EQ(progress.songsToRead, 11);
    EXPECT_FALSE(first.counts.rescan) << "nothing to compare a first scan with";
    // Has to be read here, before later scans replace the file; the comparisons of ids below go
    // back to it.
    const WrittenLibrary before(file);

    // Runs without a progress object: the pointer may be left out.
    const library::ScanResult unchanged = library::scanMusicFolder(base, file);
    ASSERT_TRUE(unchanged.ok());
    EXPECT_EQ(unchanged.counts.read, 0u);
    EXPECT_FALSE(unchanged.written()) << "an unchanged folder leaves the file as it is";
    EXPECT_EQ(unchanged.outcome, library::ScanOutcome::Current);
    EXPECT_TRUE(unchanged.counts.rescan);
    EXPECT_EQ(unchanged.counts.added + unchanged.counts.updated + unchanged.counts.removed, 0u);

    // Change one, remove one, add one.
    const QString changed = base + QStringLiteral("/Sub/Song 3.ogg");
    // Made again under the same path with another title, so for the library it is the same track
    // with new contents.
    makeSong(changed, {QStringLiteral("Song Three"),
                       QStringLiteral("A3"),
                       {},
                       {},
                       QStringLiteral("Pop"),
                       QStringLiteral("2001")});
    const QByteArray changedBytes = QFile::encodeName(changed);
    // The library keeps modification times in whole seconds, and the song may be made again within
    // the second of its first making. Ten seconds ahead gives it a time that surely differs, so
    // the scan can tell that it changed.
    const utimbuf later{time(nullptr) + 10, time(nullptr) + 10};
    ::utime(changedBytes.constData(), &later);
    ASSERT_TRUE(QFile::remove(base + QStringLiteral("/Sub/Song 5.ogg")));
    makeSong(base + QStringLiteral("/Sub/Song 11.ogg"), {QStringLiteral("Song 11"),
                                                         QStringLiteral("A11"),
                                                         {},
                                                         {},
                                                         QStringLiteral("Pop"),
                                                         QStringLiteral("2001")});

    const library::ScanResult rescan = library::scanMusicFolder(base, file);
    ASSERT_TRUE(rescan.ok());
    // Song 3 and Song 11 are read; the nine untouched songs are not opened again for their tags.
    // The three counts below have one cause each: Song 5 removed, Song 11 added, Song 3 updated.
    EXPECT_EQ(rescan.counts.read, 2u) << "the changed and the new file only";
    EXPECT_EQ(rescan.counts.removed, 1u);
    EXPECT_EQ(rescan.counts.added, 1u);
    EXPECT_EQ(rescan.counts.updated, 1u);
    EXPECT_TRUE(rescan.written());
    const WrittenLibrary after(file);
    EXPECT_EQ(after.tracks.size(), 11u);
    for (const auto &[location, track] : before.tracks) {
        // The text is "Song", an encoded space (%20) and the 5, not a number 205.
        if (location.endsWith(u"Song%205.ogg")) {
            EXPECT_EQ(after.tracks.count(location), 0u);
            continue;
        }
        ASSERT_EQ(after.tracks.count(location), 1u) << location.toStdString();
        EXPECT_EQ(after.tracks.at(location)["Track ID"].integer(), track["Track ID"].integer())
            << "the same file keeps its id";
    }
    // The id stayed the same in the loop above while the name is the new one, so the track was
    // updated in place and not replaced.
    EXPECT_EQ(text(after.tracks.at(locationOf(changed))["Name"]), u"Song Three"_qs);
    for (const auto &[name, playlist] : before.playlists) {
        ASSERT_EQ(after.playlists.count(name), 1u) << name.toStdString();
        EXPECT_EQ(after.playlists.at(name)["Playlist ID"].integer(),
                  playlist["Playlist ID"].integer());
    }

    // A library file lost: the playlists come back under the same ids.
    ASSERT_TRUE(QFile::remove(file));
    // With the file gone, the ids cannot have been read back from it. Just the playlists are
    // compared here, not the ids of the tracks.
    ASSERT_TRUE(library::scanMusicFolder(base, file).ok());
    const WrittenLibrary fresh(file);
    for (const auto &[name, playlist] : before.playlists)
        EXPECT_EQ(fresh.playlists.at(name)["Playlist ID"].integer(),
                  playlist["Playlist ID"].integer());
}

// A scan told to stop, at any point, and a write the disk cannot take
// both leave the earlier library byte for byte, with nothing beside it.
TEST_F(FolderScan, AStoppedScanOrAFailedWriteLeavesTheEarlierLibrary)
{
    QTemporaryDir folder;
    const QString base = folder.path() + QStringLiteral("/Songs");
    makeSong(base + QStringLiteral("/One.ogg"), {QStringLiteral("One"), {}, {}, {}, {}, {}});
    // In a folder of its own, which the first scan has to create, so that the listing near the end
    // shows nothing but what the writer left there.
    const QString file = folder.path() + QStringLiteral("/Library/library.xml");
    ASSERT_TRUE(library::scanMusicFolder(base, file).ok());
    const auto bytes = [&file] {
        QFile read(file);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    };
    const QByteArray earlier = bytes();
    // bytes() also gives an empty array when the file cannot be opened. Without this check a
    // library lost from the start would compare equal to itself all the way down.
    ASSERT_FALSE(earlier.isEmpty());
    // Makes the library out of date. Without a new song the scans below would find nothing to
    // write, and the faults would never be met.
    makeSong(base + QStringLiteral("/Two.ogg"), {QStringLiteral("Two"), {}, {}, {}, {}, {}});

    library::ScanProgress progress;
    // Set before the scan starts, so this is the earliest possible stop. It stays set and serves
    // the writer below as well.
    progress.stop = true;
    const library::ScanResult stopped = library::scanMusicFolder(base, file, &progress);
    EXPECT_FALSE(stopped.ok());
    EXPECT_FALSE(stopped.written());
    EXPECT_EQ(stopped.outcome, library::ScanOutcome::Stopped);
    EXPECT_EQ(bytes(), earlier);

    // A stop that comes while the text is made, after the tags were read.
    QString error;
    // Calls the writer directly, as a scan with the flag already set ends before it gets this far.
    EXPECT_EQ(library::LibraryWriter(file, {}).save(&error, &progress.stop),
              library::WriteOutcome::Stopped);
    EXPECT_EQ(bytes(), earlier);

    // The write is made to fail at one step per round, with the error of a full disk; for the
    // other steps the hook returns 0, which lets them go on.
    for (const platform::WriteStep failing :
         {platform::WriteStep::Write, platform::WriteStep::Sync, platform::WriteStep::Rename}) {
        platform::setWriteFaultForTesting(
            [failing](platform::WriteStep step) { return step == failing ? ENOSPC : 0; });
        const library::ScanResult full = library::scanMusicFolder(base, file);
        // Taken away right after the scan, before anything is checked. Left in place, the fault of
        // the last round would also hit the complete scan at the end.
        platform::setWriteFaultForTesting({});
        EXPECT_FALSE(full.ok()) << int(failing);
        EXPECT_EQ(full.outcome, library::ScanOutcome::Failed);
        EXPECT_FALSE(full.error.isEmpty());
        EXPECT_EQ(bytes(), earlier) << int(failing);
    }
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("library.xml")})
        << "no temporary copy is left";

    // The same scan without a fault: the failed attempts left nothing behind that stands in its
    // way, and both songs are in the library.
    const library::ScanResult whole = library::scanMusicFolder(base, file);
    ASSERT_TRUE(whole.ok());
    EXPECT_TRUE(whole.written());
    EXPECT_EQ(WrittenLibrary(file).tracks.size(), 2u);
}

// Tags hold what an XML file cannot: markup characters are escaped, and a
// control character becomes U+FFFD, so the library is always readable.
TEST_F(FolderScan, TagsXmlCannotCarryStillGiveAReadableLibrary)
{
    QTemporaryDir folder;
    const QString base = folder.path() + QStringLiteral("/Songs");
    // U+0007 may not appear in XML 1.0 even as a character reference, so escaping cannot save it.
    // The characters in the artist can be escaped.
    makeSong(base + QStringLiteral("/Odd.ogg"),
             {QStringLiteral("Bell\u0007Tone"), QStringLiteral("A&B <C> \"D\""), {}, {}, {}, {}});
    const QString file = folder.path() + QStringLiteral("/library.xml");
    ASSERT_TRUE(library::scanMusicFolder(base, file).ok());
    const WrittenLibrary written(file);
    ASSERT_EQ(written.tracks.size(), 1u);
    const plist::Value track = written.tracks.begin()->second;
    // Replaced, not dropped: the title keeps its length, and the place of the lost character can
    // be seen.
    EXPECT_EQ(text(track["Name"]), u"Bell\uFFFDTone"_qs);
    // Reading the file undoes the escaping, so the text comes back exactly as it was tagged.
    EXPECT_EQ(text(track["Artist"]), u"A&B <C> \"D\""_qs);
}

// Records as an importer of another player's library gives them, no scan
// involved: what is known is written under iTunes' keys, what is not is
// left out, and the master playlist holds every track in order.
TEST(LibraryWriter, WritesRecordsFromAnySourceUnderTheKeysItunesGives)
{
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/imported.xml");
    library::TrackRecord full;
    full.trackID = 7;
    full.location = QStringLiteral("file:///Music/Full%20Song.m4a");
    // Filled by position. After the six texts come year 1984, track number 3, disc number 1 and a
    // length of 215000 ms.
    full.tags = {u"Full"_qs,
                 u"Artist"_qs,
                 u"Album Artist"_qs,
                 u"Album"_qs,
                 u"Composer"_qs,
                 u"Genre"_qs,
                 1984,
                 3,
                 1,
                 215000};
    // Size in bytes, then the modification time in seconds since 1970.
    full.file = {4096, 1000000000};
    full.dateAdded = 1100000000;
    full.playCount = 12;
    full.rating = 80;
    library::TrackRecord bare;
    // A smaller id than the track added before it, so that order of adding and order of ids
    // differ: the master playlist must give 7, 3, while Favourites asks for 3, 7.
    bare.trackID = 3;
    bare.location = QStringLiteral("file:///Music/Bare.wma");
    bare.tags.title = QStringLiteral("Bare");
    bare.file = {10, 20};
    // Writes the same two tracks and one playlist with a new writer each time, over the same file.
    // What changes between the calls is the map of earlier ids, from a playlist's persistent id to
    // its playlist id.
    const auto write = [&](const std::map<QString, std::int64_t> &earlierIDs) {
        library::LibraryWriter writer(
            file, {QStringLiteral("file:///Music/"), "imported", 1200000000, earlierIDs});
        // Both tracks go in before the playlist; the last part of this test shows what becomes of
        // the other order.
        writer.addTrack(full);
        writer.addTrack(bare);
        writer.addPlaylist({QStringLiteral("Favourites"), "favourites", {3, 7}, {}});
        QString error;
        EXPECT_EQ(writer.save(&error), library::WriteOutcome::Written) << error.toStdString();
        return WrittenLibrary(file);
    };
    const WrittenLibrary written = write({});
    const plist::Value track = written.tracks.at(full.location);
    std::vector<std::string> keys;
    // Read by position, because the order of the keys in the file is part of what is checked.
    for (std::size_t i = 0; i < track.size(); ++i)
        keys.emplace_back(track.keyAt(i));
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "Track ID",   "Name",   "Artist",        "Album Artist",  "Album",
                        "Composer",   "Genre",  "Year",          "Track Number",  "Disc Number",
                        "Total Time", "Kind",   "Size",          "Date Modified", "Date Added",
                        "Play Count", "Rating", "Persistent ID", "Track Type",    "Location"}));
    // The record has no field set for this; the text follows from the .m4a at the end of the
    // location.
    EXPECT_EQ(text(track["Kind"]), u"AAC audio file"_qs);
    EXPECT_EQ(track["Date Added"].date(), 1100000000);
    EXPECT_EQ(track["Rating"].integer(), 80);
    EXPECT_EQ(track["Play Count"].integer(), 12);
    const plist::Value minimal = written.tracks.at(bare.location);
    // These were never set in the record. They must be absent rather than written as 0 or as empty
    // text, which would claim to know something.
    for (const char *absent :
         {"Artist", "Year", "Total Time", "Kind", "Date Added", "Play Count", "Rating"})
        EXPECT_FALSE(minimal[absent].isValid()) << absent << " is not known";
    EXPECT_EQ(minimal["Size"].integer(), 10);
    EXPECT_EQ(written.itemsOf(u"Music"_qs), (QStringList{full.location, bare.location}));
    EXPECT_EQ(written.itemsOf(u"Favourites"_qs), (QStringList{bare.location, full.location}));

    // Written again with the ids read back, and with those ids taken by
    // others: each playlist keeps its own, whatever else is there.
    const std::int64_t favourites = written.playlists.at(u"Favourites"_qs)["Playlist ID"].integer();
    const QString persistent =
        text(written.playlists.at(u"Favourites"_qs)["Playlist Persistent ID"]);
    // The second entry gives id 5 to a persistent id this test made up. It stands for a playlist
    // that is not in the file but whose number is taken, so the master playlist may not receive 5.
    const WrittenLibrary again = write({{persistent, favourites}, {u"0000000000000001"_qs, 5}});
    EXPECT_EQ(again.playlists.at(u"Favourites"_qs)["Playlist ID"].integer(), favourites);
    EXPECT_NE(again.playlists.at(u"Music"_qs)["Playlist ID"].integer(), 5);

    // A track after the playlists has no place in the file: nothing is
    // written rather than a broken library.
    library::LibraryWriter late(file, {});
    late.addPlaylist({QStringLiteral("Early"), "early", {}, {}});
    late.addTrack(full);
    QString error;
    EXPECT_EQ(late.save(&error), library::WriteOutcome::Failed);
    EXPECT_FALSE(error.isEmpty());
    // The file from the call before is still there and still readable, since the failed save() did
    // not replace it.
    EXPECT_EQ(WrittenLibrary(file).playlists.count(u"Early"_qs), 0u);
}

// Tracks are written some thousand at a time, in slices made on several
// threads: however many there are, the file holds them in the order given,
// each under its own id, and the master playlist lists them so.
TEST(LibraryWriter, ManyTracksComeInTheOrderGiven)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Library.xml"));
    library::LibraryWriter writer(file, {QStringLiteral("file:///Music/"), "many", 1200000000, {}});
    QStringList given;
    for (int i = 0; i < 20000; ++i) {
        library::TrackRecord track;
        // Runs down from 40000 to 2 in even steps. A writer that sorted by id, or numbered the
        // tracks itself, would give another order.
        track.trackID = 40000 - 2 * i; // ids need not follow the order
        track.location = QStringLiteral("file:///Music/%1.mp3").arg(i);
        track.tags.title = QStringLiteral("Track %1").arg(i);
        // Noted before the record is moved into the writer, after which its location can no longer
        // be relied on.
        given.append(track.location);
        writer.addTrack(std::move(track));
    }
    QString error;
    ASSERT_EQ(writer.save(&error), library::WriteOutcome::Written) << error.toStdString();

    const WrittenLibrary written(file);
    const plist::Value tracks = written.document->root()["Tracks"];
    ASSERT_EQ(tracks.size(), 20000u);
    // Looks at 21 tracks spread over the file, from 0 to 19940. As 997 does not divide a round
    // number, the samples fall at changing places within the slices. At i = 997 the key is "38006"
    // and the location ends in 997.mp3.
    for (std::size_t i = 0; i < tracks.size(); i += 997) {
        EXPECT_EQ(tracks.keyAt(i), std::to_string(40000 - 2 * i));
        EXPECT_EQ(text(tracks.at(i)["Location"]), given[qsizetype(i)]);
    }
    // Unlike the samples above, this compares the whole order, with each id resolved back to its
    // location.
    EXPECT_EQ(written.itemsOf(u"Music"_qs), given);
}

// The one table the walk, the playlist reader, the tag reader and the
// writer share: by the last extension, in any case, never a dot-name.
TEST(AudioFormats, KnowFilesByTheirLastExtensionInAnyCase)
{
    // Each name is put to both lookups, so the table also says that an audio file is no playlist
    // and a playlist no audio. The folder names with .flac and .mp3 are there to show that an
    // extension counts in the last part of the path alone.
    const struct
    {
        const char *name;
        const char *kind; // nullptr: no audio
        std::optional<library::PlaylistFormat> playlist;
    } cases[] = {
        {"Song.mp3", "MPEG audio file", {}},
        {"/Music/Album.flac/Song.OGG", "Ogg Vorbis audio file", {}},
        {"Song.Mp4", "AAC audio file", {}},
        {"Song.aifc", "AIFF audio file", {}},
        {".mp3", nullptr, {}},
        {"mp3", nullptr, {}},
        {"Song.mp3.txt", nullptr, {}},
        {"/Music/Album.mp3/Song", nullptr, {}},
        {"List.M3U8", nullptr, library::PlaylistFormat::M3u},
        {"List.pls", nullptr, library::PlaylistFormat::Pls},
        {"List.xspf", nullptr, library::PlaylistFormat::Xspf},
    };
    for (const auto &one : cases) {
        SCOPED_TRACE(one.name);
        const library::AudioFormat *format = library::audioFormatOf(one.name);
        // Ends the test on a mismatch, so what follows may rely on format being set exactly when a
        // kind is expected.
        ASSERT_EQ(format != nullptr, one.kind != nullptr);
        if (format) {
            EXPECT_EQ(format->kind, one.kind);
        }
        EXPECT_EQ(library::playlistFormatOf(one.name), one.playlist);
    }
    // A format can be known as audio although TagLib does not read it. The flag keeps these two
    // facts apart, so a raw AAC file is still taken for a song.
    ASSERT_TRUE(library::audioFormatOf("Raw.aac"));
    EXPECT_FALSE(library::audioFormatOf("Raw.aac")->tagLibReads) << "TagLib 1.13 reads no ADTS";
    EXPECT_TRUE(library::audioFormatOf("Song.m4a")->tagLibReads);
}

// A rescan finds its tracks by location: a location spelled in any other
// way than before (another case of hexadecimal digit, one more byte kept
// as it is) would make every song of a library new.
TEST(FileLocations, SpellEveryByteAsPercentEncodingDoes)
{
    QByteArray everyByte;
    // Starts at 1 because a path cannot contain a zero byte. The slash is among the others and has
    // to stay as it is.
    for (int c = 1; c < 256; ++c)
        everyByte += char(c);
    // In turn: UTF-8 with spaces and an ampersand, a Latin-1 byte beside characters that have a
    // meaning in addresses, the root folder alone, and every byte a path can hold.
    for (const QByteArray &path :
         {QByteArray("/Music/Caf\xc3\xa9 & Co/01 - A~b_c.d.flac"),
          QByteArray("/M\xe9lange/100% [live]?.mp3"), QByteArray("/"), "/" + everyByte}) {
        // Qt's encoder is the measure: letters, digits and -._~ stay, the slash is exempted by the
        // argument, and the rest becomes % with two upper-case digits. So a space gives %20 and
        // the byte E9 gives %E9.
        EXPECT_EQ(library::locationOfPath(path),
                  u"file://"_qs + QString::fromLatin1(path.toPercentEncoding("/")))
            << path.toHex().toStdString();
    }
}

// The tag reader says why a file gives no song; that a file cannot be
// opened by its path is shown through tonrix-inspect's scan. A raw AAC
// stream, which TagLib cannot read, is read through the media backend.
TEST_F(FolderScan, TagReadingSaysWhyAFileGivesNoSong)
{
    // Made beside Music, not in it, so that the counts in the other tests hold in whatever order
    // the tests run.
    const QString raw = home->path() + QStringLiteral("/Reasons/Raw.aac");
    makeSong(raw, {QStringLiteral("Raw"), {}, {}, {}, {}, {}});
    using library::SkipReason;
    const struct
    {
        QString path;
        std::optional<SkipReason> reason; // none: tags
    } cases[] = {
        {music() + QStringLiteral("/Formats/Album ogg/Song.ogg"), {}},
        {music() + QStringLiteral("/Broken/Broken.mp3"), SkipReason::NoAudio},
        {raw, {}},
        {music() + QStringLiteral("/Formats/Album ogg/Gone.ogg"), SkipReason::Vanished},
        {music() + QStringLiteral("/No Such Folder/Gone.ogg"), SkipReason::Vanished},
    };
    for (const auto &one : cases) {
        SCOPED_TRACE(one.path.toStdString());
        const library::TagReadOutcome read = library::readTrackTags(QFile::encodeName(one.path));
        // A result holds either tags or a reason. The reason is looked at only when there are no
        // tags, as it says nothing otherwise.
        EXPECT_EQ(read.tags.has_value(), !one.reason);
        if (one.reason) {
            EXPECT_EQ(read.reason, *one.reason) << library::textOf(read.reason);
        }
    }
}

// The walk asks for the folders it will enter and takes their listings in
// its own order, while helpers list ahead: each ticket gives its own
// folder's entries, whether a helper listed it or the taker did, and a
// folder that cannot be read gives none.
TEST(FolderLister, GivesEachFolderItsOwnListingWhoeverListsIt)
{
    QTemporaryDir root;
    std::vector<QByteArray> folders;
    for (int i = 0; i < 40; ++i) {
        const QString folder = root.path() + QStringLiteral("/Folder %1").arg(i);
        ASSERT_TRUE(QDir().mkpath(folder));
        // Folder i gets i % 7 + 1 files, so folder 6 has seven and folder 7 has one. The folder's
        // number is in each file name, so a listing handed out under the wrong ticket cannot match
        // even where the counts agree.
        for (int j = 0; j <= i % 7; ++j) {
            QFile file(folder + QStringLiteral("/File %1-%2").arg(i).arg(j));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        folders.push_back(QFile::encodeName(folder));
    }
    // Comes last, so back() below means this folder, the one that does not exist.
    folders.push_back(QFile::encodeName(root.path() + QStringLiteral("/No Such Folder")));
    const auto names = [](const std::vector<library::FolderEntry> &entries) {
        std::vector<QByteArray> names;
        for (const library::FolderEntry &entry : entries) {
            EXPECT_TRUE(entry.found) << entry.name.toStdString();
            names.push_back(entry.name);
        }
        return names;
    };
    // Without helpers the taker has to list every folder itself; with three, some listings are
    // ready, some under way and some not begun when they are asked for.
    for (const std::size_t helpers : {std::size_t(0), std::size_t(3)}) {
        SCOPED_TRACE(helpers);
        library::FolderLister lister(helpers);
        std::vector<std::size_t> tickets;
        // All tickets are drawn before the first listing is taken, which gives the helpers a queue
        // to work ahead on.
        for (const QByteArray &folder : folders)
            tickets.push_back(lister.ask(folder));
        // Taken every other one from the first, then the rest from the last.
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < folders.size(); i += 2)
            order.push_back(i);
        // With 41 folders the first loop takes 0, 2, ... 40 and this one starts at 41 - 1 - 1 = 39
        // and goes down to 1. The index is unsigned: 1 - 2 wraps to a huge number, and i <
        // folders.size() ends the loop.
        for (std::size_t i = folders.size() - 1 - folders.size() % 2; i < folders.size(); i -= 2)
            order.push_back(i);
        ASSERT_EQ(order.size(), folders.size());
        for (const std::size_t i : order) {
            // listFolder() reads the same folder directly, so the comparison covers the names and
            // their order. For the missing folder both sides are empty.
            EXPECT_EQ(names(lister.take(tickets[i])), names(library::listFolder(folders[i])))
                << folders[i].toStdString();
        }
    }
    EXPECT_TRUE(library::listFolder(folders.back()).empty());
    EXPECT_EQ(library::listFolder(folders[6]).size(), 7u);
}

// The songs come to whoever writes them in their order, each once it is
// read, while the reading goes on; a stop ends the hand-over, and nothing
// waits for ever. Files that are not there are read
// at once (they give "vanished"), so many threads race.
TEST(SongReading, HandsEverySongOverInOrderOnceItIsRead)
{
    std::vector<library::ScannedSong> songs(300);
    for (std::size_t i = 0; i < songs.size(); ++i)
        songs[i].file.path = "/no/such/folder/" + QByteArray::number(qulonglong(i)) + ".mp3";
    std::vector<std::size_t> which; // every song but each fifth, from the last
    // Counts down from 299 to 1 and leaves out the multiples of 5, which makes 240 songs to read
    // and 60 to hand over unread. The request runs against the order in which the songs must come
    // out.
    for (std::size_t i = songs.size(); i-- > 0;) {
        if (i % 5 != 0)
            which.push_back(i);
    }

    library::ScanProgress progress;
    std::vector<std::size_t> handed;
    // The function gets the songs themselves, not copies, so the index follows from the address.
    // It fills handed without a lock and so relies on being called by one thread at a time.
    library::readSongs(songs, which, &progress, [&](library::ScannedSong &song) {
        const std::size_t index = std::size_t(&song - songs.data());
        // A song that was not asked for is still handed over in its place, but marked as unread.
        EXPECT_EQ(song.read, index % 5 != 0) << index;
        if (song.read) {
            EXPECT_EQ(song.skipped, library::SkipReason::Vanished) << index;
        }
        handed.push_back(index);
    });
    std::vector<std::size_t> inOrder(songs.size());
    std::iota(inOrder.begin(), inOrder.end(), std::size_t(0));
    EXPECT_EQ(handed, inOrder);
    // Counts the 240 that were read, not the 300 handed over.
    EXPECT_EQ(progress.songsRead, int(which.size()));

    // Back to a state in which nothing but the file is known, so the second run cannot take
    // results of the first for its own.
    for (library::ScannedSong &song : songs) {
        library::ScannedSong unread;
        unread.file = song.file;
        song = std::move(unread);
    }
    library::ScanProgress stopping;
    std::size_t before = 0;
    // The stop comes from inside the hand-over, while other songs may be read already or still in
    // work. That readSongs() returns at all shows that no thread is left waiting.
    library::readSongs(songs, which, &stopping, [&](library::ScannedSong &) {
        if (++before == 20)
            stopping.stop = true;
    });
    EXPECT_EQ(before, 20u) << "nothing is handed over after the stop";
}

// A wrong folder has an outcome of its own, apart from Failed, and leaves no library file. An
// empty library in its place would look like a folder without songs.
TEST_F(FolderScan, AFolderThatIsNotThereIsAClearFailure)
{
    const library::ScanResult result = library::scanMusicFolder(
        home->path() + QStringLiteral("/No Such Folder"), home->path() + QStringLiteral("/x.xml"));
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.outcome, library::ScanOutcome::NoFolder);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home->path() + QStringLiteral("/x.xml")));
}

} // namespace
