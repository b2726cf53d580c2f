// The import of other music programs' libraries, on fixtures written here
// in each program's own format and schema: what comes across, what is left
// out and why, damaged, locked and unknown files, and the ids that stay
// across imports. The program's files are checked to be left as they were.
#include "library/importers/PlayerImport.h"
#include "library/importers/PlayerLibrary.h"
#include "library/importers/RhythmboxLibrary.h"

#include "library/FileLocations.h"
#include "plist/Plist.h"

#include "tests/support/PlayerLibraryFixtures.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <map>
#include <optional>

using library::LeftOutReason;
using playerfixtures::Song;

namespace {

// A fixed day of import, so dates "in the last 90 days" do not move.
constexpr std::int64_t kNow = 1750000000;
// Times here are whole seconds since 1970, as the tests compare them with the dates read back: ten
// days before the import is kNow - 10 * kDay.
constexpr std::int64_t kDay = 24 * 3600;

QString text(plist::Value value)
{
    // The length is passed along with the pointer, so the text needs no zero byte at its end.
    return QString::fromUtf8(value.string().data(), qsizetype(value.string().size()));
}

// The library an import wrote, as the game reads it.
class WrittenLibrary
{
public:
    // Reads the file once and indexes it: tracks by id, playlists in file order. A constructor
    // cannot use the ASSERT macros, which return a value of type void, so a failed read is
    // recorded with EXPECT and the object stays empty. The checks that follow in the test then
    // fail too, without a crash on a missing document.
    explicit WrittenLibrary(const QString &file)
    {
        plist::ReadResult read = plist::readFile(QFile::encodeName(file).toStdString());
        EXPECT_TRUE(read) << read.error.toString();
        if (!read)
            return;
        m_document = std::move(read.document);
        const plist::Value tracks = root()["Tracks"];
        // The map sorts by "Track ID", not by place in the file, so a test that compares
        // trackNames() also checks that ids were given in the expected order. Of two tracks with
        // the same id the first would stay, and trackCount() would come out one short.
        for (std::size_t i = 0; i < tracks.size(); ++i)
            m_tracks.emplace(tracks.at(i)["Track ID"].integer(), tracks.at(i));
        const plist::Value playlists = root()["Playlists"];
        for (std::size_t i = 0; i < playlists.size(); ++i)
            m_playlists.push_back(playlists.at(i));
    }

    // After a failed read this is a default value.
    plist::Value root() const { return m_document ? m_document->root() : plist::Value(); }
    std::size_t trackCount() const { return m_tracks.size(); }

    // Every track's name, in the library's order of ids.
    QStringList trackNames() const
    {
        QStringList names;
        for (const auto &[id, track] : m_tracks)
            names.append(text(track["Name"]));
        return names;
    }
    plist::Value track(const QString &name) const
    {
        // Goes through the ids in rising order and gives the first track of that name. A missing
        // name is a test failure in itself, so callers can read fields from the result without
        // first checking that it is there.
        for (const auto &[id, track] : m_tracks) {
            if (text(track["Name"]) == name)
                return track;
        }
        ADD_FAILURE() << "no track " << name.toStdString();
        return {};
    }
    // The names of the playlists, the library's own first.
    QStringList playlistNames() const
    {
        QStringList names;
        for (const plist::Value &playlist : m_playlists)
            names.append(text(playlist["Name"]));
        return names;
    }
    plist::Value playlist(const QString &name) const
    {
        // Unlike track(), this records no failure for a missing name: several tests expect a
        // playlist to be absent, and songsOf() turns the empty value into nullopt.
        for (const plist::Value &playlist : m_playlists) {
            if (text(playlist["Name"]) == name)
                return playlist;
        }
        return {};
    }
    // The names of a playlist's tracks, in order; none when there is no such playlist.
    std::optional<QStringList> songsOf(const QString &name) const
    {
        // Nullopt and an empty list mean different things: the first says the playlist was not
        // written, the second that it was written without songs.
        const plist::Value found = playlist(name);
        if (!found)
            return std::nullopt;
        QStringList names;
        const plist::Value items = found["Playlist Items"];
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto track = m_tracks.find(items.at(i)["Track ID"].integer());
            // An item whose id belongs to no track shows as "?" instead of being dropped, so a
            // playlist pointing at a song that was left out makes the comparison fail.
            names.append(track == m_tracks.end() ? QStringLiteral("?")
                                                 : text(track->second["Name"]));
        }
        return names;
    }
    // Track ids by name, and playlist ids by name.
    std::map<QString, std::int64_t> trackIDs() const
    {
        std::map<QString, std::int64_t> ids;
        // Names serve as keys, so this suits libraries whose titles differ. Of two equal names the
        // one with the lower id stays, as emplace does not overwrite.
        for (const auto &[id, track] : m_tracks)
            ids.emplace(text(track["Name"]), id);
        return ids;
    }
    std::map<QString, std::int64_t> playlistIDs() const
    {
        std::map<QString, std::int64_t> ids;
        for (const plist::Value &playlist : m_playlists)
            ids.emplace(text(playlist["Name"]), playlist["Playlist ID"].integer());
        return ids;
    }

private:
    // Declared before the two containers and so destroyed after them: the values taken from the
    // document go before the document does.
    std::shared_ptr<const plist::Document> m_document;
    std::map<std::int64_t, plist::Value> m_tracks;
    std::vector<plist::Value> m_playlists;
};

QByteArray hashOfFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, which differs from the hash of an empty
    // file, as that still has 20 bytes.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

// Every file of a folder with its hash and time: what "left as it was" means.
std::map<QString, std::pair<QByteArray, qint64>> folderState(const QString &folder)
{
    std::map<QString, std::pair<QByteArray, qint64>> state;
    // Hidden files are included so that a journal or lock file with a leading dot would be
    // noticed. Two states are equal when the names, contents and times to the millisecond agree,
    // so a file added, removed, rewritten or merely touched makes a difference. Subfolders are not
    // entered.
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        state.emplace(info.fileName(), std::pair(hashOfFile(info.filePath()),
                                                 info.lastModified().toMSecsSinceEpoch()));
    }
    return state;
}

// Each test gets its own object and with it its own temporary folder, so libraries and program
// files of one test are not seen by another.
class PlayerImportTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes the test body be skipped, so no test runs with paths in a
    // folder that could not be made.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString path(const QString &relative) const { return m_folder.filePath(relative); }
    // Kept apart from the folders that hold the programs' files, so writing the library does not
    // show in their folderState(). The tests do not create "imported" themselves; the import has
    // to.
    QString libraryFile() const { return path(QStringLiteral("imported/library.xml")); }
    QByteArray songPath(const QString &name) const
    {
        // A path is held as bytes, not as QString, because a file name on disk need not be valid
        // UTF-8; one test below puts such a name together by hand.
        return QFile::encodeName(path(QStringLiteral("Music/") + name + QStringLiteral(".mp3")));
    }
    QString songLocation(const QString &name) const
    {
        // The expected value comes from the same function a caller of the library would use. The
        // spelling of an escaped byte is checked against a literal once, in the first Rhythmbox
        // test.
        return library::locationOfPath(songPath(name));
    }

    // Builds a song whose text fields each carry the name with a different word before it, so a
    // value written to the wrong field is seen. Stars, plays and date default to zero; the year,
    // numbers and length are the same for every song unless a test changes them.
    Song song(const QString &name, int stars = 0, int plays = 0, std::int64_t added = 0) const
    {
        Song song;
        song.title = name;
        song.artist = QStringLiteral("Artist of ") + name;
        song.album = QStringLiteral("Album of ") + name;
        song.albumArtist = QStringLiteral("Band of ") + name;
        song.composer = QStringLiteral("Composer of ") + name;
        song.genre = QStringLiteral("Rock");
        song.year = 1994;
        song.track = 3;
        song.disc = 1;
        song.seconds = 215;
        song.path = songPath(name);
        song.stars = stars;
        song.plays = plays;
        song.added = added;
        return song;
    }
    // Songs "Song 1"... of no particular standing.
    std::vector<Song> songs(int count, const QString &prefix = QStringLiteral("Song ")) const
    {
        std::vector<Song> list;
        // Counting starts at 1 while the vector starts at 0, so list[0] is "Song 1". These songs
        // have no plays, which means that ten or more of them also give the made playlist "Never
        // Played".
        for (int i = 1; i <= count; ++i)
            list.push_back(song(prefix + QString::number(i)));
        return list;
    }

    QString rhythmdb() const { return path(QStringLiteral("rhythmbox/rhythmdb.xml")); }
    // Writes the database and the playlists file together, the second at the place the library
    // itself derives from the first. The writers return an error text, empty on success. A failed
    // ASSERT leaves this helper, not the test that called it.
    void writeRhythmbox(const std::vector<Song> &songs, const QString &playlists = {},
                        const QString &extraEntries = {})
    {
        ASSERT_EQ(
            playerfixtures::writeBytes(rhythmdb(), playerfixtures::rhythmdbXml(songs, extraEntries))
                .toStdString(),
            "");
        ASSERT_EQ(playerfixtures::writeBytes(library::rhythmboxPlaylistsFile(rhythmdb()),
                                             playerfixtures::rhythmboxPlaylistsXml(playlists))
                      .toStdString(),
                  "");
    }

    // Every import of a test goes to the same library file, so a second call meets what the first
    // wrote. Tests about ids and unchanged files rely on that; those that need a fresh start
    // remove the file.
    library::ImportResult import(const QString &file, std::int64_t now = kNow)
    {
        return library::importPlayerLibrary(file, libraryFile(), now);
    }

    // Removes the folder and what the test put in it when the fixture object is destroyed.
    QTemporaryDir m_folder;
};

// --- Rhythmbox -----------------------------------------------------------------

TEST_F(PlayerImportTest, RhythmboxSongsComeAcrossWithWhatRhythmboxKnows)
{
    Song rated = song(QStringLiteral("Rated"), 4, 7, kNow - 10 * kDay);
    Song hidden = song(QStringLiteral("Hidden"));
    hidden.hidden = true;
    Song stream = song(QStringLiteral("Stream"));
    stream.location = QStringLiteral("http://radio.example/stream.mp3");
    Song nowhere = song(QStringLiteral("Nowhere"));
    nowhere.location = QStringLiteral("");
    // With no title of its own the song is named after its file, without the folder and ".mp3":
    // the library below has "untitled file".
    Song untitled = song(QString());
    untitled.path = songPath(QStringLiteral("untitled file"));
    Song latin1 = song(QStringLiteral("Café"));
    // The title is proper Unicode, but the path ends in the single byte E9, which does not stand
    // alone in UTF-8. Passing it through QString would lose it, so the bytes are joined directly.
    // The escape ends at the dot, which is no hexadecimal digit.
    latin1.path = QFile::encodeName(path(QStringLiteral("Music/"))) + "Caf\xe9.mp3";
    Song twice = song(QStringLiteral("Twice"));
    // Two entries for one file: the earlier one, "Rated", stays, and the later counts as a
    // duplicate.
    twice.path = rated.path;
    // Radio stations and podcasts are no songs of the library.
    const QString others =
        QStringLiteral("  <entry type=\"iradio\"><title>Radio</title>"
                       "<location>http://radio.example/</location></entry>\n"
                       "  <entry type=\"podcast-post\"><title>Episode</title>"
                       "<location>file:///home/u/Podcasts/1.mp3</location></entry>\n");
    writeRhythmbox({rated, hidden, stream, nowhere, untitled, latin1, twice}, {}, others);
    // Taken after the fixtures are written and before the import, so any difference found later
    // was made by the import.
    const auto before = folderState(path(QStringLiteral("rhythmbox")));

    const library::ImportResult result = import(rhythmdb());

    ASSERT_TRUE(result.written()) << result.error.toStdString();
    EXPECT_EQ(result.player, library::Player::Rhythmbox);
    // Seven songs go in: three come across and four are left out, one for each of the reasons
    // checked here. The radio station and the podcast episode add to none of these counts.
    EXPECT_EQ(result.counts.tracks, 3u);
    EXPECT_EQ(result.counts.leftOut[LeftOutReason::Hidden], 1u);
    EXPECT_EQ(result.counts.leftOut[LeftOutReason::NotAFile], 1u);
    EXPECT_EQ(result.counts.leftOut[LeftOutReason::Unreadable], 1u);
    EXPECT_EQ(result.counts.leftOut[LeftOutReason::Duplicate], 1u);
    EXPECT_TRUE(result.problems.isEmpty()) << result.problems.join(u'\n').toStdString();
    EXPECT_EQ(folderState(path(QStringLiteral("rhythmbox"))), before) << "only read";

    // The variable hides the namespace of the same name in plain use, but a name before "::" is
    // looked up among namespaces and types, so library::locationOfPath still works below it.
    const WrittenLibrary library(libraryFile());
    EXPECT_EQ(library.trackNames(),
              (QStringList{QStringLiteral("Rated"), QStringLiteral("untitled file"),
                           QStringLiteral("Café")}));
    const plist::Value track = library.track(QStringLiteral("Rated"));
    EXPECT_EQ(text(track["Artist"]), QStringLiteral("Artist of Rated"));
    EXPECT_EQ(text(track["Album"]), QStringLiteral("Album of Rated"));
    EXPECT_EQ(text(track["Album Artist"]), QStringLiteral("Band of Rated"));
    EXPECT_EQ(text(track["Composer"]), QStringLiteral("Composer of Rated"));
    EXPECT_EQ(text(track["Genre"]), QStringLiteral("Rock"));
    EXPECT_EQ(track["Year"].integer(), 1994);
    EXPECT_EQ(track["Track Number"].integer(), 3);
    // Rhythmbox keeps whole seconds, the written library milliseconds: 215 becomes 215000. Stars
    // become steps of twenty, so 4 stars read as 80 in the next line.
    EXPECT_EQ(track["Total Time"].integer(), 215000);
    EXPECT_EQ(track["Rating"].integer(), 80);
    EXPECT_EQ(track["Play Count"].integer(), 7);
    EXPECT_EQ(track["Date Added"].date(), kNow - 10 * kDay);
    EXPECT_EQ(text(track["Location"]), songLocation(QStringLiteral("Rated")));
    // The name that is no UTF-8 keeps its byte, as a folder scan writes it.
    EXPECT_EQ(text(library.track(QStringLiteral("Café"))["Location"]),
              library::locationOfPath(latin1.path));
    // Checks the escaping against a fixed text, since the line before uses the library's own
    // function for both the path and the expected value.
    EXPECT_TRUE(text(library.track(QStringLiteral("Café"))["Location"]).endsWith(u"Caf%E9.mp3"));
}

// One library of five songs serves all the playlists: the ratings, dates, lengths, years and
// genres are chosen so that each rule picks out a different, known set. The songs stand in the
// order Five, Four, Three, Help, So What, which is the order an automatic playlist without a sort
// key is expected in.
TEST_F(PlayerImportTest, RhythmboxPlaylistsStaticAndAutomatic)
{
    std::vector<Song> list;
    // Adds the song and hands back its address in Rhythmbox's spelling, by which a static playlist
    // names its songs. The song must be complete before the call, because the list keeps a copy.
    const auto add = [&](Song s) {
        list.push_back(s);
        return playerfixtures::rhythmboxUri(s.path);
    };
    const QString five = add(song(QStringLiteral("Five"), 5, 2, kNow - 400 * kDay));
    const QString four = add(song(QStringLiteral("Four"), 4, 9, kNow - 3 * kDay));
    const QString three = add(song(QStringLiteral("Three"), 3, 1, kNow - 2 * kDay));
    Song beatles = song(QStringLiteral("Help"), 0, 0, kNow - 500 * kDay);
    beatles.artist = QStringLiteral("The Béatles");
    beatles.year = 1965;
    beatles.genre = QStringLiteral("Pop");
    beatles.seconds = 140;
    const QString help = add(beatles);
    Song jazz = song(QStringLiteral("So What"), 0, 0, kNow - 500 * kDay);
    jazz.genre = QStringLiteral("Jazz");
    jazz.year = 1959;
    jazz.seconds = 545;
    add(jazz);

    const QString playlists =
        playerfixtures::rhythmboxStaticPlaylist(
            QStringLiteral("Mix"), {three, QStringLiteral("file:///gone/away.mp3"), five, help}) +
        playerfixtures::rhythmboxAutomaticPlaylist(
            QStringLiteral("Best Two"),
            QStringLiteral("<greater prop=\"rating\">3.000000</greater>"),
            QStringLiteral("sort-key=\"Rating\" sort-direction=\"1\" limit-count=\"2\"")) +
        playerfixtures::rhythmboxAutomaticPlaylist(
            QStringLiteral("Beatles"),
            QStringLiteral("<like prop=\"artist-folded\">BEATLES</like>")) +
        playerfixtures::rhythmboxAutomaticPlaylist(
            QStringLiteral("Sixties"), QStringLiteral("<equals prop=\"date\">%1</equals>")
                                           .arg(playerfixtures::rhythmboxDate(1965))) +
        playerfixtures::rhythmboxAutomaticPlaylist(
            QStringLiteral("This Week"),
            QStringLiteral("<current-time-within prop=\"first-seen\">604800"
                           "</current-time-within>"),
            QStringLiteral("sort-key=\"FirstSeen\" sort-direction=\"0\"")) +
        playerfixtures::rhythmboxAutomaticPlaylist(
            QStringLiteral("Jazz or Pop"),
            QStringLiteral("<equals prop=\"genre\">Jazz</equals><disjunction/>"
                           "<equals prop=\"genre\">Pop</equals>")) +
        playerfixtures::rhythmboxAutomaticPlaylist(
            QStringLiteral("Ten Minutes"), QStringLiteral("<greater prop=\"duration\">1</greater>"),
            QStringLiteral("sort-key=\"Time\" sort-direction=\"0\" limit-time=\"600\"")) +
        playerfixtures::rhythmboxAutomaticPlaylist(
            QStringLiteral("Strange"), QStringLiteral("<resembles prop=\"title\">x</resembles>"));
    // The playlists refer to songs by address, so both files are written from the same list.
    writeRhythmbox(list, playlists);

    const library::ImportResult result = import(rhythmdb());

    ASSERT_TRUE(result.written()) << result.error.toStdString();
    const WrittenLibrary library(libraryFile());
    using L = QStringList;
    EXPECT_EQ(library.songsOf(QStringLiteral("Mix")),
              (L{QStringLiteral("Three"), QStringLiteral("Five"), QStringLiteral("Help")}))
        << "in order, without the song Rhythmbox does not know";
    // Direction 1 puts the highest first. Five and Four fill the limit of two, so Three, which
    // sits exactly at the bound of 3, does not show whether "greater" includes the bound.
    EXPECT_EQ(library.songsOf(QStringLiteral("Best Two")),
              (L{QStringLiteral("Five"), QStringLiteral("Four")}));
    EXPECT_EQ(library.songsOf(QStringLiteral("Beatles")), (L{QStringLiteral("Help")}))
        << "folded: case and accents aside";
    // The rule names a single date, made from 1965 in Rhythmbox's own count of days, and has to be
    // matched against the year of the song. So What, of 1959, stays out.
    EXPECT_EQ(library.songsOf(QStringLiteral("Sixties")), (L{QStringLiteral("Help")}));
    // The span is 604800 seconds, that is 7 days. Four was added 3 days ago and Three 2 days ago;
    // direction 0 puts the earlier date first. The other songs are 400 days old or more.
    EXPECT_EQ(library.songsOf(QStringLiteral("This Week")),
              (L{QStringLiteral("Four"), QStringLiteral("Three")}));
    // The disjunction joins its two neighbours with "or". There is no sort key, so the songs keep
    // the library's order, not the order of the conditions: Help stands before So What.
    EXPECT_EQ(library.songsOf(QStringLiteral("Jazz or Pop")),
              (L{QStringLiteral("Help"), QStringLiteral("So What")}));
    // 140 + 215 + 215 seconds fit in ten minutes; a fourth does not.
    EXPECT_EQ(library.songsOf(QStringLiteral("Ten Minutes"))->size(), 3);
    // Three songs of 215 seconds tie for the two places after Help, and the test does not fix
    // which of them come. It therefore checks the size and the first name alone. The running sums
    // are 140, 355 and 570; a further 215 would give 785, past the limit of 600.
    EXPECT_EQ(library.songsOf(QStringLiteral("Ten Minutes"))->first(), QStringLiteral("Help"));
    // A condition that is not understood drops the whole playlist rather than the condition, as
    // the rest would choose other songs than the user asked for. The problem text names both the
    // playlist and the condition.
    EXPECT_FALSE(library.songsOf(QStringLiteral("Strange")));
    EXPECT_FALSE(library.songsOf(QStringLiteral("Play Queue")));
    // One problem in all: the address in "Mix" that matches no song is passed over without a
    // message.
    ASSERT_EQ(result.problems.size(), 1);
    EXPECT_TRUE(result.problems[0].contains(u"\"Strange\"")) << result.problems[0].toStdString();
    EXPECT_TRUE(result.problems[0].contains(u"resembles")) << result.problems[0].toStdString();
}

// A file cut short or broken gives the songs before the fault, and says
// where it stopped; the playlists' file likewise.
TEST_F(PlayerImportTest, DamagedRhythmboxFilesGiveWhatStandsBeforeTheFault)
{
    const std::vector<Song> list = songs(12);
    const QByteArray whole = playerfixtures::rhythmdbXml(list);
    const QString playlists =
        playerfixtures::rhythmboxStaticPlaylist(QStringLiteral("First"),
                                                {playerfixtures::rhythmboxUri(list[0].path)}) +
        playerfixtures::rhythmboxStaticPlaylist(QStringLiteral("Second"),
                                                {playerfixtures::rhythmboxUri(list[1].path)});
    const QByteArray playlistsText = playerfixtures::rhythmboxPlaylistsXml(playlists);
    struct Case
    {
        const char *label;
        QByteArray rhythmdb;
        std::size_t tracks;
        std::size_t unreadable;
    };
    // Cut inside the tenth entry's location.
    const qsizetype cut = whole.indexOf("Song%2010.mp3");
    // Each row gives the songs expected to come across and those counted as unreadable. The entry
    // in which the fault lies counts as one; entries after it are not counted, so broken markup in
    // song 5 gives 4 and 1, not 4 and 8. Garbage after the end costs no song but is still told as
    // a problem.
    const Case cases[] = {
        {"cut short", whole.left(cut), 9, 1},
        {"broken markup",
         QByteArray(whole).replace("<title>Song 5</title>", "<title>Song 5</titel>"), 4, 1},
        {"garbage after the end", whole + "<entry type=\"song\">", 12, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one library file. Removing it makes each import start anew, instead of
        // meeting the library and the ids of the case before.
        QFile::remove(libraryFile());
        ASSERT_EQ(playerfixtures::writeBytes(rhythmdb(), c.rhythmdb).toStdString(), "");
        // The playlists cut inside the second.
        ASSERT_EQ(
            playerfixtures::writeBytes(library::rhythmboxPlaylistsFile(rhythmdb()),
                                       playlistsText.left(playlistsText.indexOf("Second") + 20))
                .toStdString(),
            "");

        const library::ImportResult result = import(rhythmdb());

        ASSERT_TRUE(result.written()) << result.error.toStdString();
        EXPECT_EQ(result.counts.tracks, c.tracks);
        EXPECT_EQ(result.counts.leftOut[LeftOutReason::Unreadable], c.unreadable);
        // One problem for each of the two files, the songs' file first. Both are checked by name
        // and by the line number that follows it.
        ASSERT_EQ(result.problems.size(), 2) << result.problems.join(u'\n').toStdString();
        EXPECT_TRUE(result.problems[0].startsWith(u"rhythmdb.xml, line "))
            << result.problems[0].toStdString();
        EXPECT_TRUE(result.problems[1].startsWith(u"playlists.xml, line "))
            << result.problems[1].toStdString();
        const WrittenLibrary library(libraryFile());
        // Song 1 stands before the fault in each of the cases, so the first playlist can be filled
        // in all three.
        EXPECT_EQ(library.songsOf(QStringLiteral("First")), QStringList{QStringLiteral("Song 1")});
    }
}

// A large library is read in pieces of a megabyte or more: a fault loses
// the songs of its piece that follow it, not all that follow, and is told
// at its place in the whole file.
TEST_F(PlayerImportTest, ALargeDamagedLibraryLosesOnlyThePieceOfTheFault)
{
    const std::vector<Song> list = songs(6000);
    QByteArray xml = playerfixtures::rhythmdbXml(list);
    // Guards the premise of the test: with a shorter text the faulty piece could be the last, and
    // there would be no later songs to find.
    ASSERT_GT(xml.size(), 3 << 20) << "three pieces or more";
    const QByteArray title = "<title>Song 3000</title>";
    const qsizetype at = xml.indexOf(title);
    xml.replace(at, title.size(), "<title>Song 3000</titel>");
    // Lines count from 1, so the line is the number of line breaks before the fault plus one. The
    // replacement has the same length as the original, and the text before it is untouched.
    const qsizetype line = xml.left(at).count('\n') + 1;
    ASSERT_EQ(playerfixtures::writeBytes(rhythmdb(), xml).toStdString(), "");

    const library::ImportResult result = import(rhythmdb());

    ASSERT_TRUE(result.written()) << result.error.toStdString();
    // The borders of the pieces are not fixed here, so the count is held between bounds. More than
    // 4000 of the 6000 means the reading went on after the faulty piece; fewer than 5999 means
    // more was lost than the broken entry alone.
    EXPECT_GT(result.counts.tracks, 4000u) << "the pieces after the fault's";
    EXPECT_LT(result.counts.tracks, 5999u) << "the rest of the fault's piece";
    // The broken entry is counted, the songs lost behind it in the same piece are not.
    EXPECT_EQ(result.counts.leftOut[LeftOutReason::Unreadable], 1u);
    // No playlists file is written in this test, and its absence is not told as a problem: the
    // single message is about the fault.
    ASSERT_EQ(result.problems.size(), 1) << result.problems.join(u'\n').toStdString();
    EXPECT_TRUE(
        result.problems[0].startsWith(QStringLiteral("rhythmdb.xml, line %1, column ").arg(line)))
        << result.problems[0].toStdString() << " at line " << line;
    const QStringList names = WrittenLibrary(libraryFile()).trackNames();
    EXPECT_EQ(names.first(), QStringLiteral("Song 1"));
    EXPECT_EQ(names.last(), QStringLiteral("Song 6000"));
    EXPECT_EQ(names.indexOf(QStringLiteral("Song 3000")), -1);
    // Index 2998 for song 2999 shows that nothing before the fault was lost or moved, although the
    // library was read in pieces.
    EXPECT_EQ(names.indexOf(QStringLiteral("Song 2999")), 2998) << "in order";
}

// Covers the ways a file can be refused: it does not exist, its kind is not recognised, or it is
// taken for a known program's library whose schema lacks a column that cannot be done without. The
// error text is compared in part, as the first message goes on with a path that changes from run
// to run.
TEST_F(PlayerImportTest, FilesOfNoProgramAreRefusedWithTheReason)
{
    ASSERT_EQ(playerfixtures::writeBytes(path(QStringLiteral("other.xml")),
                                         "<?xml version=\"1.0\"?><plist/>")
                  .toStdString(),
              "");
    {
        // The inner scopes end the life of each database object before the import opens the file.
        playerfixtures::FixtureDatabase database(path(QStringLiteral("notes.db")));
        ASSERT_TRUE(database.run({QStringLiteral("CREATE TABLE notes (body TEXT)")}));
    }
    {
        playerfixtures::FixtureDatabase database(path(QStringLiteral("strawberry.db")));
        // There is no table "songs" at all here, and the expected message reports that as a
        // missing "url" column. Unlike notes.db, the file is still taken for a program's library,
        // so the reason given is the schema.
        ASSERT_TRUE(database.run({QStringLiteral("CREATE TABLE songs_of_the_future (link TEXT)")}));
    }
    ASSERT_EQ(playerfixtures::writeBytes(path(QStringLiteral("rhythmbox/rhythmdb.xml")),
                                         "<?xml version=\"1.0\"?><rhythmdb version=\"2.0\">")
                  .toStdString(),
              "");
    struct Case
    {
        const char *file;
        const char *error;
    };
    const Case cases[] = {
        {"missing.db", "there is no file at "},
        {"other.xml", "other.xml is the library of no music program Tonrix knows"},
        {"notes.db", "notes.db is the library of no music program Tonrix knows"},
        {"strawberry.db", "strawberry.db: the table songs has no column \"url\": its schema is of "
                          "no version Tonrix knows"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const library::ImportResult result = import(path(QString::fromLatin1(c.file)));
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.error.contains(QString::fromLatin1(c.error)))
            << result.error.toStdString();
        // A refused file must not leave an empty library behind. The check works because nothing
        // has been written yet, which is why the import of the empty library comes after the loop.
        EXPECT_FALSE(QFileInfo::exists(libraryFile()));
    }
    // A library of no song at all is no failure: it is empty.
    const library::ImportResult empty = import(path(QStringLiteral("rhythmbox/rhythmdb.xml")));
    EXPECT_TRUE(empty.written());
    EXPECT_EQ(empty.counts.tracks, 0u);
    // The root element is not closed, so there is one message, yet the import counts as done.
    // Having no songs and having a fault are told apart from being refused.
    EXPECT_EQ(empty.problems.size(), 1) << "the file ends too soon";
}

// --- The databases ---------------------------------------------------------------

struct SchemaCase
{
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // letters, digits and underscores.
    const char *label;
    playerfixtures::Schema schema;
    // Two cases use the same file name; they do not meet, as each runs in its own temporary
    // folder.
    const char *file;
    library::Player player;
    bool ratings;   // the schema keeps ratings
    bool playlists; // the program keeps its playlists in the database
};

// Adds the parameter to the fixture, so the test below runs once for each SchemaCase with all the
// helpers of the base class.
class DatabaseImportTest : public PlayerImportTest, public ::testing::WithParamInterface<SchemaCase>
{
};

// The same songs are written in each schema and must give the same library, apart from what a
// schema cannot hold. Those differences are steered by the two flags of the case and by the
// special treatment of Elisa.
TEST_P(DatabaseImportTest, SongsAndPlaylistsComeAcross)
{
    const SchemaCase &c = GetParam();
    std::vector<Song> list;
    list.push_back(song(QStringLiteral("Rated"), 4, 7, kNow - 10 * kDay));
    Song gone = song(QStringLiteral("Gone"));
    gone.hidden = true; // unavailable
    list.push_back(gone);
    Song stream = song(QStringLiteral("Stream"));
    stream.location = QStringLiteral("http://radio.example/stream.mp3");
    list.push_back(stream);
    Song untitled = song(QString());
    untitled.path = songPath(QStringLiteral("Untitled Ä"));
    // An artist cleared and a year of 0 stand for values the database does not have. The written
    // track must then lack both keys, rather than carry an empty text or a zero.
    untitled.artist.clear();
    untitled.year = 0;
    list.push_back(untitled);
    Song cue = song(QStringLiteral("Cue Track"));
    cue.cueTrack = true;
    // Elisa's fixture gets no such track, and "Gone" does come across from it. So four songs go in
    // and three come out there, against five and two for the other schemas. Appending the cue
    // track last keeps the positions 0 to 3 used by the playlist the same in both.
    if (c.schema != playerfixtures::Schema::Elisa)
        list.push_back(cue);
    const QString file = path(QStringLiteral("db/") + QString::fromLatin1(c.file));
    // The numbers are positions in the list: Untitled Ä, Rated, Gone, Stream. The last two are
    // left out of the library, so the playlist must shrink to the first two and keep its order,
    // which is not the order of the songs.
    ASSERT_EQ(playerfixtures::writeDatabase(file, c.schema, list,
                                            {{QStringLiteral("Favourites"), {3, 0, 1, 2}}})
                  .toStdString(),
              "");
    const auto before = folderState(path(QStringLiteral("db")));

    const library::ImportResult result = import(file);

    ASSERT_TRUE(result.written()) << result.error.toStdString();
    EXPECT_EQ(result.player, c.player);
    EXPECT_EQ(folderState(path(QStringLiteral("db"))), before)
        << "only read: no journal, no change";
    // This holds for the old Strawberry schema as well: ratings it does not keep are no problem to
    // report.
    EXPECT_TRUE(result.problems.isEmpty()) << result.problems.join(u'\n').toStdString();
    const bool elisa = c.schema == playerfixtures::Schema::Elisa;
    EXPECT_EQ(result.counts.leftOut[LeftOutReason::NotAFile], 1u);
    EXPECT_EQ(result.counts.leftOut[LeftOutReason::Unavailable], elisa ? 0u : 1u);
    EXPECT_EQ(result.counts.leftOut[LeftOutReason::PartOfFile], elisa ? 0u : 1u);

    const WrittenLibrary library(libraryFile());
    const QStringList expected =
        elisa ? QStringList{QStringLiteral("Rated"), QStringLiteral("Gone"),
                            QStringLiteral("Untitled Ä")}
              : QStringList{QStringLiteral("Rated"), QStringLiteral("Untitled Ä")};
    EXPECT_EQ(library.trackNames(), expected);
    const plist::Value track = library.track(QStringLiteral("Rated"));
    EXPECT_EQ(text(track["Artist"]), QStringLiteral("Artist of Rated"));
    EXPECT_EQ(text(track["Album"]), QStringLiteral("Album of Rated"));
    EXPECT_EQ(text(track["Album Artist"]), QStringLiteral("Band of Rated"));
    EXPECT_EQ(text(track["Composer"]), QStringLiteral("Composer of Rated"));
    EXPECT_EQ(text(track["Genre"]), QStringLiteral("Rock"));
    EXPECT_EQ(track["Year"].integer(), 1994);
    EXPECT_EQ(track["Total Time"].integer(), 215000);
    EXPECT_EQ(track["Play Count"].integer(), 7);
    EXPECT_EQ(track["Date Added"].date(), kNow - 10 * kDay);
    // Where the schema keeps no ratings the key must be missing altogether, not present with a
    // zero, which would read as a rating.
    EXPECT_EQ(track["Rating"].isInteger(), c.ratings);
    if (c.ratings) {
        EXPECT_EQ(track["Rating"].integer(), 80);
    }
    EXPECT_EQ(text(track["Location"]), songLocation(QStringLiteral("Rated")));
    const plist::Value untitledTrack = library.track(QStringLiteral("Untitled Ä"));
    EXPECT_FALSE(untitledTrack["Artist"].isValid()) << "a null is left out";
    EXPECT_FALSE(untitledTrack["Year"].isValid());
    EXPECT_EQ(text(untitledTrack["Location"]), library::locationOfPath(untitled.path));

    if (c.playlists) {
        EXPECT_EQ(library.songsOf(QStringLiteral("Favourites")),
                  (QStringList{QStringLiteral("Untitled Ä"), QStringLiteral("Rated")}));
    } else {
        // Playlists that are not in the database are expected to be absent, not written empty.
        EXPECT_FALSE(library.songsOf(QStringLiteral("Favourites")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Schemas, DatabaseImportTest,
    ::testing::Values(SchemaCase{"StrawberryCurrent", playerfixtures::Schema::StrawberryCurrent,
                                 "strawberry.db", library::Player::Strawberry, true, true},
                      SchemaCase{"StrawberryOld", playerfixtures::Schema::StrawberryOld,
                                 "strawberry.db", library::Player::Strawberry, false, true},
                      SchemaCase{"Clementine51", playerfixtures::Schema::Clementine51,
                                 "clementine.db", library::Player::Clementine, true, true},
                      SchemaCase{"Elisa", playerfixtures::Schema::Elisa, "elisaDatabase.db",
                                 library::Player::Elisa, true, false}),
    [](const auto &info) { return std::string(info.param.label); });

// The program holds its database open and is writing: the import still
// reads what was committed, takes no lock (the writer commits after it),
// and makes no file beside it.
TEST_F(PlayerImportTest, ADatabaseInUseStillReadsAndIsNeverLocked)
{
    const QString file = path(QStringLiteral("db/strawberry.db"));
    ASSERT_EQ(
        playerfixtures::writeDatabase(file, playerfixtures::Schema::StrawberryCurrent, songs(3))
            .toStdString(),
        "");
    // This second connection stays open to the end of the test and plays the running program. Its
    // exclusive transaction would turn away an ordinary reader that asks for a lock.
    playerfixtures::FixtureDatabase program(file);
    ASSERT_TRUE(
        program.run({QStringLiteral("PRAGMA busy_timeout = 0"), QStringLiteral("BEGIN EXCLUSIVE"),
                     QStringLiteral("UPDATE songs SET title = 'Changed' WHERE ROWID = 1"),
                     QStringLiteral("INSERT INTO songs (title, url) VALUES ('New', "
                                    "'file:///music/new.mp3')")}))
        << program.error().toStdString();

    const library::ImportResult result = import(file);

    ASSERT_TRUE(result.written()) << result.error.toStdString();
    // The changed title and the new song belong to a transaction not yet committed, so the library
    // must have the three songs under their old names.
    EXPECT_EQ(WrittenLibrary(libraryFile()).trackNames(),
              (QStringList{QStringLiteral("Song 1"), QStringLiteral("Song 2"),
                           QStringLiteral("Song 3")}));
    // The commit needs every reader's lock to be gone, so its success shows that the import left
    // none behind.
    EXPECT_TRUE(program.run({QStringLiteral("COMMIT")})) << program.error().toStdString();
    QStringList names = QDir(path(QStringLiteral("db"))).entryList(QDir::Files);
    // By now SQLite has removed its own journal with the commit, so a further name in the folder
    // would be a file the import left.
    EXPECT_EQ(names, QStringList{QStringLiteral("strawberry.db")});
}

// Rows far apart in ROWID fall in many ranges, which several connections
// read at once: they come across in the order of their ROWIDs, and the
// playlists that name them by it find them, also from a copy made for the
// rows in a write-ahead log.
TEST_F(PlayerImportTest, RowsOfManyRangesComeInTheOrderOfTheirRowIDs)
{
    const QString file = path(QStringLiteral("db/strawberry.db"));
    ASSERT_EQ(playerfixtures::writeDatabase(file, playerfixtures::Schema::StrawberryCurrent,
                                            songs(12), {{QStringLiteral("Mix"), {0, 11, 5}}})
                  .toStdString(),
              "");
    // The connection has to outlive the import: closing the last one would move the log into the
    // database and delete it, and the case of a copy would no longer be tested.
    playerfixtures::FixtureDatabase program(file);
    // Song n (ROWID n) moves to ROWID (20 - n) * 2500: the last first, a
    // range of 1,000 apart from each other.
    ASSERT_TRUE(program.run(
        {QStringLiteral("UPDATE songs SET ROWID = (20 - ROWID) * 2500"),
         QStringLiteral("UPDATE playlist_items SET collection_id = (20 - collection_id) * 2500"),
         QStringLiteral("PRAGMA journal_mode = WAL"),
         QStringLiteral("PRAGMA wal_autocheckpoint = 0"),
         QStringLiteral("INSERT INTO songs (ROWID, title, url) VALUES (1, 'First', "
                        "'file:///music/first.mp3')")}))
        << program.error().toStdString();
    // Without rows in the log the import would have no need of a copy, and the test would pass
    // without showing what it is for.
    ASSERT_GT(QFileInfo(file + QStringLiteral("-wal")).size(), 0);

    const library::ImportResult result = import(file);

    ASSERT_TRUE(result.written()) << result.error.toStdString();
    EXPECT_TRUE(result.problems.isEmpty()) << result.problems.join(u'\n').toStdString();
    // "First" has ROWID 1 and lies in the log alone, while the others are in the database file. It
    // must still come first, ahead of song 12 down to song 1, so order goes by ROWID and not by
    // where a row was found.
    QStringList expected{QStringLiteral("First")};
    for (int n = 12; n >= 1; --n)
        expected.append(QStringLiteral("Song %1").arg(n));
    const WrittenLibrary library(libraryFile());
    EXPECT_EQ(library.trackNames(), expected);
    // The playlist was given as positions 0, 11 and 5, which are songs 1, 12 and 6. Its own order
    // must survive the reversal of the songs.
    EXPECT_EQ(library.songsOf(QStringLiteral("Mix")),
              (QStringList{QStringLiteral("Song 1"), QStringLiteral("Song 12"),
                           QStringLiteral("Song 6")}));
}

// A database in write-ahead mode keeps its newest rows in its log; they
// come across, and neither file is changed.
TEST_F(PlayerImportTest, RowsStillInTheWriteAheadLogComeAcross)
{
    const QString file = path(QStringLiteral("db/clementine.db"));
    ASSERT_EQ(playerfixtures::writeDatabase(file, playerfixtures::Schema::Clementine51, songs(2))
                  .toStdString(),
              "");
    // Kept open during the import, since the log is folded into the database when its last
    // connection closes. Turning off the automatic checkpoint keeps the inserted row in the log
    // until then.
    playerfixtures::FixtureDatabase program(file);
    ASSERT_TRUE(program.run({QStringLiteral("PRAGMA journal_mode = WAL"),
                             QStringLiteral("PRAGMA wal_autocheckpoint = 0"),
                             QStringLiteral("INSERT INTO songs (title, directory, filename, mtime, "
                                            "ctime, filesize) VALUES ('In The Log', 1, "
                                            "'file:///music/log.mp3', 0, 0, 0)")}))
        << program.error().toStdString();
    ASSERT_GT(QFileInfo(file + QStringLiteral("-wal")).size(), 0);
    // The snapshot takes in the log and the other files SQLite keeps beside the database, so an
    // import that folded the log in, emptied it or removed it would be noticed.
    const auto before = folderState(path(QStringLiteral("db")));

    const library::ImportResult result = import(file);

    ASSERT_TRUE(result.written()) << result.error.toStdString();
    EXPECT_EQ(WrittenLibrary(libraryFile()).trackNames(),
              (QStringList{QStringLiteral("Song 1"), QStringLiteral("Song 2"),
                           QStringLiteral("In The Log")}));
    EXPECT_EQ(folderState(path(QStringLiteral("db"))), before);
}

// Columns are found by name: a schema without some, with nulls where the
// program never writes them, and a database cut short still give the rows
// that can be read, and say what is missing.
TEST_F(PlayerImportTest, DatabasesOfOtherShapesGiveWhatCanBeRead)
{
    const QString file = path(QStringLiteral("db/strawberry.db"));
    {
        playerfixtures::FixtureDatabase database(file);
        // SQLite does not hold a column to its declared type, so text can stand in the number
        // columns. The four rows are a normal one, one with nothing but an address, one without an
        // address, and one with text where numbers belong.
        ASSERT_TRUE(database.run(
            {QStringLiteral("CREATE TABLE songs (title TEXT, album TEXT, url TEXT, year TEXT, "
                            "playcount INTEGER, rating REAL, length INTEGER)"),
             QStringLiteral("INSERT INTO songs VALUES ('Whole', 'A', 'file:///m/1.mp3', 1999, 3, "
                            "0.6, 180000000000)"),
             QStringLiteral("INSERT INTO songs VALUES (NULL, NULL, 'file:///m/Named.mp3', NULL, "
                            "NULL, NULL, NULL)"),
             QStringLiteral("INSERT INTO songs VALUES ('No Place', 'A', NULL, 'abc', 1, 2.5, "
                            "-1)"),
             QStringLiteral("INSERT INTO songs VALUES ('Odd Values', 'A', 'file:///m/3.mp3', "
                            "'abc', 'x', 'high', 'long')")}))
            << database.error().toStdString();
    }
    const library::ImportResult result = import(file);
    ASSERT_TRUE(result.written()) << result.error.toStdString();
    // The row without an address is the one left out. The other gaps cost a field, not the song:
    // the second row takes its title "Named" from its file name.
    EXPECT_EQ(result.counts.tracks, 3u);
    EXPECT_EQ(result.counts.leftOut[LeftOutReason::Unreadable], 1u);
    // The table also lacks columns for the album artist, composer and genre, and the database has
    // no playlists; the missing artist alone is worth a message.
    ASSERT_EQ(result.problems.size(), 1) << result.problems.join(u'\n').toStdString();
    EXPECT_EQ(result.problems[0],
              QStringLiteral("strawberry.db: the table songs has no column \"artist\"; the songs "
                             "come without it"));
    const WrittenLibrary library(libraryFile());
    EXPECT_EQ(library.trackNames(), (QStringList{QStringLiteral("Whole"), QStringLiteral("Named"),
                                                 QStringLiteral("Odd Values")}));
    // The rating runs from 0 to 1 here and from 0 to 100 in the library: 0.6 becomes 60. The
    // length is in nanoseconds, so 180000000000 becomes 180000 milliseconds.
    EXPECT_EQ(library.track(QStringLiteral("Whole"))["Rating"].integer(), 60);
    EXPECT_EQ(library.track(QStringLiteral("Whole"))["Year"].integer(), 1999);
    EXPECT_EQ(library.track(QStringLiteral("Whole"))["Total Time"].integer(), 180000);
    // Text that is no number gives no field at all, rather than a zero that would look like a real
    // value.
    EXPECT_FALSE(library.track(QStringLiteral("Odd Values"))["Rating"].isValid());
    EXPECT_FALSE(library.track(QStringLiteral("Odd Values"))["Total Time"].isValid());
}

TEST_F(PlayerImportTest, ADatabaseCutShortGivesTheRowsBeforeTheCut)
{
    const QString file = path(QStringLiteral("db/strawberry.db"));
    std::vector<Song> many = songs(3000);
    // 3000 albums of 200 letters come to 600,000 bytes and more, so the table spans many pages and
    // a cut through the middle falls among the songs.
    for (Song &s : many)
        s.album = QString(200, u'x'); // many pages
    ASSERT_EQ(playerfixtures::writeDatabase(file, playerfixtures::Schema::StrawberryCurrent, many)
                  .toStdString(),
              "");
    QFile handle(file);
    ASSERT_TRUE(handle.resize(handle.size() / 2));

    const library::ImportResult result = import(file);

    ASSERT_TRUE(result.written()) << result.error.toStdString();
    // The rows on the pages before the cut: about half.
    EXPECT_GT(result.counts.tracks, 1000u);
    EXPECT_LT(result.counts.tracks, 3000u);
    ASSERT_GE(result.problems.size(), 1);
    // The message goes on with the numbers of the lost rows, which vary for the same reason, so
    // the beginning alone is compared.
    EXPECT_TRUE(result.problems[0].startsWith(
        QStringLiteral("strawberry.db: the table songs is damaged: rows numbered ")))
        << result.problems[0].toStdString();
}

// --- Made playlists ------------------------------------------------------------

TEST_F(PlayerImportTest, PlaylistsAreMadeFromRatingsPlaysAndDatesWithTenSongsOrMore)
{
    // Each group is built to meet one rule and stay clear of the others. Groups with a single play
    // are not "never played", those with 3 stars or none are not top rated, and the old dates keep
    // songs out of the recent ones.
    std::vector<Song> list;
    // 10 of 4 stars and up, 9 added lately, 150 played, 12 never played.
    for (int i = 0; i < 10; ++i)
        list.push_back(song(QStringLiteral("Top %1").arg(i), 4 + i % 2, 1, kNow - 400 * kDay));
    for (int i = 0; i < 9; ++i)
        list.push_back(song(QStringLiteral("New %1").arg(i), 3, 1, kNow - (i + 1) * 9 * kDay));
    for (int i = 0; i < 150; ++i)
        list.push_back(song(QStringLiteral("Played %1").arg(i), 0, 2 + i, kNow - 400 * kDay));
    for (int i = 0; i < 12; ++i)
        list.push_back(song(QStringLiteral("Quiet %1").arg(i), 0, 0, kNow - 91 * kDay));
    writeRhythmbox(list);

    ASSERT_TRUE(import(rhythmdb()).written());

    const WrittenLibrary library(libraryFile());
    // "Music" is the library's own playlist and comes first. "Recently Added" is missing, as it
    // has nine songs.
    EXPECT_EQ(library.playlistNames(),
              (QStringList{QStringLiteral("Music"), QStringLiteral("Top Rated"),
                           QStringLiteral("Most Played"), QStringLiteral("Never Played")}));
    const QStringList top = *library.songsOf(QStringLiteral("Top Rated"));
    EXPECT_EQ(top.size(), 10);
    EXPECT_EQ(top.first(), QStringLiteral("Top 1")) << "five stars first";
    const QStringList most = *library.songsOf(QStringLiteral("Most Played"));
    // The list stops at 100. "Played i" has 2 + i plays, so the highest is song 149 with 151
    // plays, and the hundredth from the top is song 50 with 52.
    EXPECT_EQ(most.size(), 100);
    EXPECT_EQ(most.first(), QStringLiteral("Played 149"));
    EXPECT_EQ(most.last(), QStringLiteral("Played 50"));
    EXPECT_EQ(library.songsOf(QStringLiteral("Never Played"))->size(), 12);

    // A tenth new song makes "Recently Added", the newest first.
    list.push_back(song(QStringLiteral("Newest"), 0, 1, kNow - kDay));
    writeRhythmbox(list);
    ASSERT_TRUE(import(rhythmdb()).written());
    const QStringList recent =
        *WrittenLibrary(libraryFile()).songsOf(QStringLiteral("Recently Added"));
    EXPECT_EQ(recent.size(), 10);
    EXPECT_EQ(recent.first(), QStringLiteral("Newest"));
    // "New 8" was added 81 days ago, the oldest of the ten.
    EXPECT_EQ(recent.last(), QStringLiteral("New 8"));
}

// --- Importing again -------------------------------------------------------------

TEST_F(PlayerImportTest, ImportsAgainOnlyWhenTheProgramsFilesChangedKeepingTheIds)
{
    // Goes through the life of one library in steps, each import building on the file left by the
    // one before; the order of the steps matters.
    std::vector<Song> list = songs(12);
    const auto playlistOf = [](const std::vector<Song> &songs) {
        QStringList locations;
        for (const Song &s : songs)
            locations.append(playerfixtures::rhythmboxUri(s.path));
        return playerfixtures::rhythmboxStaticPlaylist(QStringLiteral("All"), locations);
    };
    writeRhythmbox(list, playlistOf(list));
    ASSERT_TRUE(import(rhythmdb()).written());
    const std::map<QString, std::int64_t> tracks = WrittenLibrary(libraryFile()).trackIDs();
    const std::map<QString, std::int64_t> playlists = WrittenLibrary(libraryFile()).playlistIDs();
    const QByteArray first = hashOfFile(libraryFile());

    // Unchanged, the same day: the library is left as it is, its figures kept.
    const library::ImportResult again = import(rhythmdb(), kNow + 3600);
    EXPECT_EQ(again.outcome, library::ImportOutcome::Current);
    EXPECT_EQ(again.counts.tracks, 12u);
    EXPECT_EQ(again.counts.playlists, 2u); // "All" and "Never Played"
    // Equal bytes show that the file was not replaced by one with the same content in another
    // form. The counts are still filled in, though nothing was written.
    EXPECT_EQ(hashOfFile(libraryFile()), first);

    // Cut short since (a disk's fault), it is written again, whole.
    {
        // The program's files are unchanged at this point, so the damage to the written library
        // has to be noticed from that library itself. The scope closes the file before the import
        // looks at it.
        QFile library(libraryFile());
        ASSERT_TRUE(library.resize(library.size() - 100));
    }
    EXPECT_TRUE(import(rhythmdb(), kNow + 3600).written());
    EXPECT_EQ(WrittenLibrary(libraryFile()).trackIDs(), tracks);

    // A song more in the middle, one gone: the others keep their ids, the
    // new one takes one never used, the playlist keeps its id.
    list.insert(list.begin() + 5, song(QStringLiteral("Inserted")));
    // The list is now songs 2 to 5, "Inserted", then 6 to 12. Songs 2 to 5 have moved up by one
    // place, so ids given by position would come out different for them.
    list.erase(list.begin());
    writeRhythmbox(list, playlistOf(list));
    ASSERT_TRUE(import(rhythmdb(), kNow + 7200).written());
    const WrittenLibrary changed(libraryFile());
    const std::map<QString, std::int64_t> newTracks = changed.trackIDs();
    for (const auto &[name, id] : tracks) {
        if (name != u"Song 1") {
            EXPECT_EQ(newTracks.at(name), id) << name.toStdString();
        }
    }
    // The first import used the ids up to 12. The number freed by "Song 1" is not handed to the
    // new song, so an old id cannot come to mean a different one.
    EXPECT_GT(newTracks.at(QStringLiteral("Inserted")), 12);
    EXPECT_EQ(changed.playlistIDs().at(QStringLiteral("All")), playlists.at(QStringLiteral("All")));

    // A day on, the made playlists are made again even of unchanged files.
    EXPECT_TRUE(import(rhythmdb(), kNow + 2 * kDay).written());
}

} // namespace
