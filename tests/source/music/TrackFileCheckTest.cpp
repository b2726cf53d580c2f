// The check of which tracks' files exist: judged once per track on worker
// threads, shared by every playlist that lists the track, counted per
// playlist, and asked again for the missing ones only; and the loudness
// warm-up, which takes its files from it.
#include "Source/music/TrackFileCheck.h"
#include "Source/music/ITunesLibraryPlace.h"
#include "Source/music/LoudnessWarmUp.h"

#include "tests/source/LibraryText.h"
#include "tests/source/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>

namespace {

struct TrackEntry
{
    std::string location; // empty: no "Location"
    std::int64_t totalTime = 200000;
};

std::string tracksBody(const std::vector<TrackEntry> &tracks)
{
    std::string xml;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const std::string id = std::to_string(i + 1);
        xml += "<key>" + id + "</key><dict><key>Track ID</key><integer>" + id +
               "</integer><key>Name</key><string>Song " + id +
               "</string><key>Total Time</key><integer>" + std::to_string(tracks[i].totalTime) +
               "</integer>";
        if (!tracks[i].location.empty())
            xml += "<key>Location</key><string>" + librarytext::escaped(tracks[i].location) +
                   "</string>";
        xml += "</dict>";
    }
    return xml;
}

void makeFile(const QString &path)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Track ids 1 to count, a playlist of every track.
std::vector<std::int64_t> idsUpTo(int count)
{
    std::vector<std::int64_t> ids;
    for (int i = 1; i <= count; ++i)
        ids.push_back(i);
    return ids;
}

std::string urlOf(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toStdString();
}

// A library file in a temporary folder, its playlists read, and a check of
// its tracks' files.
struct CheckedLibrary
{
    QTemporaryDir folder;
    std::shared_ptr<const plist::Document> document;
    std::vector<Playlist> playlists;
    LibraryTracks tracks;
    platform::LibraryPlace place;
    TrackFileCheck check;

    void load(const std::vector<TrackEntry> &entries,
              const std::vector<std::vector<std::int64_t>> &playlistItems,
              const std::string &musicFolder = {})
    {
        std::vector<std::string> bodies;
        for (std::size_t i = 0; i < playlistItems.size(); ++i)
            bodies.push_back("<key>Name</key><string>List " + std::to_string(i) +
                             "</string><key>Playlist ID</key><integer>" + std::to_string(i + 1) +
                             "</integer>" + librarytext::itemsArray(playlistItems[i]));
        const plist::ReadResult result =
            plist::readBuffer(librarytext::library(tracksBody(entries), bodies));
        ASSERT_TRUE(result) << result.error.toString();
        document = result.document;
        playlists = Playlist::playlistsWithLibrary(document, &tracks);
        place = iTunesLibraryPlace(folder.filePath(QStringLiteral("iTunes Music Library.xml")),
                                   QString::fromStdString(musicFolder));
    }
    void run(unsigned threads = 0)
    {
        check.start(tracks, place, threads);
        check.waitForFinished();
    }
    const Track &track(std::size_t playlist, std::size_t item) const
    {
        return playlists.at(playlist).tracks().at(item);
    }
};

} // namespace

TEST(TrackFileCheck, JudgesEachTrackOnceForEveryPlaylistThatHoldsIt)
{
    CheckedLibrary library;
    ASSERT_TRUE(library.folder.isValid());
    const QString base = library.folder.path();
    const QString here = base + QStringLiteral("/Music/here.mp3");
    const QString decomposed = base + QString::fromUtf8("/Music/Ro\xcc\x88yksopp.mp3");
    const QString moved = base + QStringLiteral("/iTunes Media/Music/Artist/moved.mp3");
    const QString shortOne = base + QStringLiteral("/Music/short.mp3");
    makeFile(here);
    makeFile(decomposed);
    makeFile(moved);
    makeFile(shortOne);
    const std::vector<TrackEntry> entries = {
        {urlOf(here)},
        {urlOf(base + QString::fromUtf8("/Music/R\xc3\xb6yksopp.mp3"))}, // NFC in the URL
        {"file:///Volumes/Old/iTunes/iTunes%20Media/Music/Artist/moved.mp3"},
        {"file:///Volumes/Old/iTunes/iTunes%20Media/Music/Artist/gone.mp3"},
        {"http://example.com/stream.mp3"},
        {""},
        {urlOf(shortOne), 5000},
    };
    library.load(entries, {{1, 2, 3, 4, 5, 6, 7, 1}, {3, 4}},
                 "file:///Volumes/Old/iTunes/iTunes%20Media/");
    library.run();
    ASSERT_TRUE(library.check.isFinished());

    const struct
    {
        std::size_t item;
        TrackFileState state;
        QString path;
    } expected[] = {
        {0, TrackFileState::Found, here},     {1, TrackFileState::Found, decomposed},
        {2, TrackFileState::Found, moved},    {3, TrackFileState::Missing, {}},
        {4, TrackFileState::NoFile, {}},      {5, TrackFileState::NoFile, {}},
        {6, TrackFileState::Found, shortOne}, {7, TrackFileState::Found, here},
    };
    for (const auto &e : expected) {
        const Track &track = library.track(0, e.item);
        EXPECT_EQ(library.check.state(track), e.state) << e.item;
        EXPECT_EQ(library.check.path(track), e.path) << e.item;
    }
    EXPECT_EQ(library.check.seconds(library.track(0, 6)), 5);
    // The second playlist's tracks are the same tracks, judged once.
    EXPECT_EQ(library.track(1, 0).index(), library.track(0, 2).index());
    EXPECT_EQ(library.check.path(library.track(1, 0)), moved);
    EXPECT_EQ(library.check.state(library.track(1, 1)), TrackFileState::Missing);

    const PlaylistFileCounts first = library.check.countsFor(library.playlists[0], 10);
    EXPECT_EQ(first.tracks, 8u);
    EXPECT_EQ(first.playable, 4u) << "a track listed twice counts twice";
    EXPECT_EQ(first.tooShort, 1u);
    EXPECT_EQ(first.missing, 1u);
    EXPECT_EQ(first.noFile, 2u);
    EXPECT_EQ(first.unchecked, 0u);
    EXPECT_EQ(library.check.countsFor(library.playlists[0]).playable, 5u)
        << "without a minimum every found file plays";
    const PlaylistFileCounts second = library.check.countsFor(library.playlists[1]);
    EXPECT_EQ(second.playable, 1u);
    EXPECT_EQ(second.missing, 1u);
    EXPECT_EQ(library.check.missingFolder(), u"/Volumes/Old/iTunes/iTunes Media/Music/Artist"_qs);
}

// Something stands where the track's file should, but no file: a FIFO, a
// device, a folder. The player is told those songs have no file, not that
// their files are missing, and no folder is named where they should be.
TEST(TrackFileCheck, AFifoADeviceOrAFolderInPlaceOfTheFileIsNoFileNotAMissingOne)
{
    CheckedLibrary library;
    const QString base = library.folder.path();
    const QString fifo = base + QStringLiteral("/Music/fifo.mp3");
    const QString folder = base + QStringLiteral("/Music/folder.mp3");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    library.load({{urlOf(fifo)}, {"file:///dev/zero"}, {urlOf(folder)}}, {idsUpTo(3)});
    library.run();
    for (std::size_t item = 0; item < 3; ++item) {
        EXPECT_EQ(library.check.state(library.track(0, item)), TrackFileState::NoFile) << item;
        EXPECT_EQ(library.check.path(library.track(0, item)), QString()) << item;
    }
    const PlaylistFileCounts counts = library.check.countsFor(library.playlists[0]);
    EXPECT_EQ(counts.noFile, 3u);
    EXPECT_EQ(counts.missing, 0u);
    EXPECT_EQ(library.check.missingFolder(), QString()) << "counted as \"have no file\"";
}

TEST(TrackFileCheck, TheEventLoopJudgesWhatTheWorkersHaveNotReached)
{
    CheckedLibrary library;
    ASSERT_TRUE(library.folder.isValid());
    const QString present = library.folder.filePath(QStringLiteral("a.mp3"));
    makeFile(present);
    std::vector<TrackEntry> entries;
    for (int i = 0; i < 2000; ++i)
        entries.push_back({i % 2 ? urlOf(present) : "file:///nowhere/" + std::to_string(i)});
    library.load(entries, {idsUpTo(2000)});

    QSignalSpy finished(&library.check, &TrackFileCheck::finished);
    library.check.start(library.tracks, library.place, 2);
    // Whichever side comes first, the answer is the same and stands.
    for (std::size_t i = 0; i < 2000; i += 97) {
        const Track &track = library.track(0, i);
        const TrackFileState judged = library.check.judge(track);
        EXPECT_EQ(judged, i % 2 ? TrackFileState::Found : TrackFileState::Missing) << i;
        EXPECT_EQ(library.check.state(track), judged) << i;
    }
    library.check.waitForFinished();
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
    const PlaylistFileCounts counts = library.check.countsFor(library.playlists[0]);
    EXPECT_EQ(counts.playable, 1000u);
    EXPECT_EQ(counts.missing, 1000u);
    EXPECT_EQ(library.check.missingFolder(), u"/nowhere"_qs);
}

TEST(TrackFileCheck, ACheckAgainLooksOnlyAtTracksNotFound)
{
    CheckedLibrary library;
    ASSERT_TRUE(library.folder.isValid());
    const QString first = library.folder.filePath(QStringLiteral("Music/first.mp3"));
    const QString later = library.folder.filePath(QStringLiteral("Music/later.mp3"));
    makeFile(first);
    library.load(
        {{urlOf(first)}, {urlOf(later)}, {"file:///a/x.mp3"}, {"file://localhost/C:/b/y.mp3"}},
        {{1, 2, 3, 4}});
    library.run();
    EXPECT_EQ(library.check.state(library.track(0, 1)), TrackFileState::Missing);
    EXPECT_EQ(library.check.missingFolder(), QString()) << "the missing files share no folder";

    makeFile(later);
    ASSERT_TRUE(QFile::remove(first));
    library.check.recheckMissing(library.place);
    library.check.waitForFinished();
    EXPECT_EQ(library.check.state(library.track(0, 1)), TrackFileState::Found);
    EXPECT_EQ(library.check.path(library.track(0, 1)), later);
    // A file judged found is not looked at again: its loss is met where it
    // is opened.
    EXPECT_EQ(library.check.state(library.track(0, 0)), TrackFileState::Found);
    EXPECT_EQ(library.check.countsFor(library.playlists[0]).playable, 2u);
}

TEST(TrackFileCheck, StopsCleanlyWhenDestroyedMidway)
{
    std::vector<TrackEntry> entries(20000, TrackEntry{"file:///nowhere/x.mp3"});
    for (int round = 0; round < 3; ++round) {
        CheckedLibrary library;
        library.load(entries, {idsUpTo(20000)});
        library.check.start(library.tracks, library.place, 4);
        // Destroyed at once: the workers are joined before what they read
        // goes away.
    }
}

// The warm-up's sample, every third track of 1,500, lists the files the
// check found (a re-rooted one where it lies now) in the playlist's order,
// and nothing the check has not judged yet; it never looks at the disk
// itself, so a file gone since the check is still listed.
TEST(LoudnessWarmUp, TakesTheFilesTheCheckFound)
{
    CheckedLibrary library;
    ASSERT_TRUE(library.folder.isValid());
    const QString base = library.folder.path();
    const QString moved = base + QStringLiteral("/iTunes Media/Music/moved.mp3");
    makeFile(moved);
    std::vector<TrackEntry> entries;
    QStringList expected;
    for (int i = 0; i < 1500; ++i) {
        const QString own = base + QStringLiteral("/Music/%1.mp3").arg(i);
        if (i == 9) {
            entries.push_back({"file:///Volumes/Old/iTunes/iTunes%20Media/Music/moved.mp3"});
            expected.append(moved);
        } else if (i == 12) {
            entries.push_back({""});
        } else if (i % 6 == 0 || i % 3 == 1) { // only the first of these is sampled
            makeFile(own);
            entries.push_back({urlOf(own)});
            if (i % 3 == 0)
                expected.append(own);
        } else {
            entries.push_back({urlOf(own)}); // missing
        }
    }
    library.load(entries, {idsUpTo(1500), {2, 10, 4}},
                 "file:///Volumes/Old/iTunes/iTunes%20Media/");

    library.check.setHeld(true);
    library.check.start(library.tracks, library.place, 2);
    EXPECT_EQ(LoudnessWarmUp::pathsOf(library.playlists[0], library.check), QStringList());
    library.check.setHeld(false);
    library.check.waitForFinished();

    const QStringList sample = LoudnessWarmUp::pathsOf(library.playlists[0], library.check);
    EXPECT_EQ(sample.size(), 250);
    EXPECT_EQ(sample, expected);
    // A short playlist is taken whole, but for its missing track (id 4).
    EXPECT_EQ(LoudnessWarmUp::pathsOf(library.playlists[1], library.check),
              (QStringList{base + QStringLiteral("/Music/1.mp3"), moved}));

    ASSERT_TRUE(QFile::remove(expected.first()));
    EXPECT_EQ(LoudnessWarmUp::pathsOf(library.playlists[0], library.check), expected);
}
