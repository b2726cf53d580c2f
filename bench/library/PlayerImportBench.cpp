// The import of another music program's library of 50,000 songs beside
// what bounds it, reading the program's file alone:
//   tonrix-player-import-bench [--benchmark_filter=...]
// Rhythmbox: rhythmdb.xml read through the XML reader, every element's
// text taken (the floor), then the whole import into a library file: the
// first one, and one again after the library changed (the earlier ids
// read and kept). Strawberry likewise: every column the import asks for,
// read row by row from a read-only connection (the floor), then the
// import. The libraries are written once into a temporary folder, with
// 25 static playlists of 400 songs and, for Rhythmbox, three automatic
// ones. The goal: each import within 1.5 times its floor. Last, the import
// of a library unchanged since the last, which leaves that one.
#include "library/importers/PlayerImport.h"
#include "library/importers/ReadOnlyDatabase.h"
#include "library/importers/RhythmboxLibrary.h"
#include "library/importers/SqlitePlayers.h"

#include "tests/support/PlayerLibraryFixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <utime.h>

namespace {

constexpr int kSongs = 50000;
constexpr std::int64_t kNow = 1750000000;

struct Libraries
{
    QTemporaryDir folder;
    QString rhythmdb;
    QString strawberry;
};

std::vector<playerfixtures::Song> songs()
{
    std::vector<playerfixtures::Song> list;
    list.reserve(kSongs);
    for (int i = 0; i < kSongs; ++i) {
        playerfixtures::Song song;
        const int artist = i / 12, album = i / 12;
        song.title = QStringLiteral("Song number %1 of the library").arg(i);
        song.artist = QStringLiteral("Artist %1").arg(artist % 4000);
        song.album = QStringLiteral("Album %1").arg(album);
        song.albumArtist = song.artist;
        song.composer = i % 3 ? QStringLiteral("Composer %1").arg(i % 900) : QString();
        song.genre = QStringLiteral("Genre %1").arg(i % 40);
        song.year = 1950 + i % 70;
        song.track = 1 + i % 12;
        song.disc = 1;
        song.seconds = 120 + i % 300;
        song.path = QStringLiteral("/home/player/Music/Artist %1/Album %2/%3 Song number %4.mp3")
                        .arg(artist % 4000)
                        .arg(album)
                        .arg(song.track)
                        .arg(i)
                        .toUtf8();
        song.stars = i % 6;
        song.plays = i % 17;
        song.added = kNow - std::int64_t(i % 400) * 24 * 3600;
        song.hidden = i % 500 == 0;
        list.push_back(std::move(song));
    }
    return list;
}

bool write(Libraries *libraries)
{
    {
        const std::vector<playerfixtures::Song> list = songs();
        std::vector<playerfixtures::Playlist> playlists;
        QString rhythmboxPlaylists;
        for (int p = 0; p < 25; ++p) {
            playerfixtures::Playlist playlist{QStringLiteral("Playlist %1").arg(p), {}};
            QStringList locations;
            for (int i = 0; i < 400; ++i) {
                const std::size_t song = std::size_t((p * 1999 + i * 97) % kSongs);
                playlist.songs.push_back(song);
                locations.append(playerfixtures::rhythmboxUri(list[song].path));
            }
            playlists.push_back(std::move(playlist));
            rhythmboxPlaylists += playerfixtures::rhythmboxStaticPlaylist(
                QStringLiteral("Playlist %1").arg(p), locations);
        }
        rhythmboxPlaylists +=
            playerfixtures::rhythmboxAutomaticPlaylist(
                QStringLiteral("Best"), QStringLiteral("<greater prop=\"rating\">4</greater>"),
                QStringLiteral("sort-key=\"Rating\" sort-direction=\"1\" limit-count=\"500\"")) +
            playerfixtures::rhythmboxAutomaticPlaylist(
                QStringLiteral("Artist 12"),
                QStringLiteral("<like prop=\"artist-folded\">artist 12</like>")) +
            playerfixtures::rhythmboxAutomaticPlaylist(
                QStringLiteral("New"),
                QStringLiteral("<current-time-within prop=\"first-seen\">2592000"
                               "</current-time-within>"),
                QStringLiteral("sort-key=\"FirstSeen\" sort-direction=\"1\""));
        libraries->rhythmdb = libraries->folder.filePath(QStringLiteral("rhythmbox/rhythmdb.xml"));
        QString error =
            playerfixtures::writeBytes(libraries->rhythmdb, playerfixtures::rhythmdbXml(list));
        if (error.isEmpty())
            error = playerfixtures::writeBytes(
                library::rhythmboxPlaylistsFile(libraries->rhythmdb),
                playerfixtures::rhythmboxPlaylistsXml(rhythmboxPlaylists));
        libraries->strawberry = libraries->folder.filePath(QStringLiteral("strawberry.db"));
        if (error.isEmpty())
            error = playerfixtures::writeDatabase(
                libraries->strawberry, playerfixtures::Schema::StrawberryCurrent, list, playlists);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "cannot write the libraries: %s\n", qPrintable(error));
            return false;
        }
    }
    return true;
}

// Written at the first call, once.
const Libraries &libraries()
{
    static Libraries made;
    static const bool written = write(&made);
    if (!written)
        std::exit(1);
    return made;
}

QString libraryFile(const char *name)
{
    return libraries().folder.filePath(QString::fromLatin1(name));
}

// The file's time one second on, as its program's next save makes it.
void touch(const QString &file)
{
    static long seconds = 1700000000;
    const utimbuf times{++seconds, seconds};
    utime(QFile::encodeName(file).constData(), &times);
}

void addFigures(benchmark::State &state, std::size_t tracks)
{
    state.counters["songs"] = double(tracks);
    state.counters["songsPerSecond"] = benchmark::Counter(
        double(tracks) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void rhythmboxXmlAlone(benchmark::State &state)
{
    const QString file = libraries().rhythmdb;
    std::size_t entries = 0;
    for (auto _ : state) {
        QFile handle(file);
        handle.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&handle);
        entries = 0;
        std::size_t characters = 0;
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (reader.name() == u"entry") {
                ++entries;
            } else if (reader.name() != u"rhythmdb") {
                characters += std::size_t(reader.readElementText().size());
            }
        }
        benchmark::DoNotOptimize(characters);
    }
    addFigures(state, entries);
}
BENCHMARK(rhythmboxXmlAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What stands at the library file before each import.
enum class Earlier
{
    None,     // nothing: a first import
    Changed,  // an earlier import, whose program changed its file since
    Unchanged // an earlier import of the file as it is, which is left
};

// Imports of `source` into a library file of its own, each after `earlier`.
void timeImports(benchmark::State &state, const QString &source, const char *name, Earlier earlier)
{
    const QString library = libraryFile(name);
    if (earlier != Earlier::None)
        library::importPlayerLibrary(source, library, kNow);
    const library::ImportOutcome expected = earlier == Earlier::Unchanged
                                                ? library::ImportOutcome::Current
                                                : library::ImportOutcome::Written;
    std::size_t tracks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (earlier == Earlier::None)
            QFile::remove(library);
        else if (earlier == Earlier::Changed)
            touch(source);
        state.ResumeTiming();
        const library::ImportResult result = library::importPlayerLibrary(source, library, kNow);
        if (result.outcome != expected)
            state.SkipWithError(result.error.isEmpty() ? "the import did not do what it should"
                                                       : qPrintable(result.error));
        tracks = result.counts.tracks;
    }
    addFigures(state, tracks);
}

void rhythmboxImport(benchmark::State &state)
{
    timeImports(state, libraries().rhythmdb, "rhythmbox-first.xml", Earlier::None);
}
BENCHMARK(rhythmboxImport)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void rhythmboxImportAgain(benchmark::State &state)
{
    timeImports(state, libraries().rhythmdb, "rhythmbox-again.xml", Earlier::Changed);
}
BENCHMARK(rhythmboxImportAgain)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The columns the import reads, each taken as the type it is read as.
void strawberryRowsAlone(benchmark::State &state)
{
    std::size_t rows = 0;
    for (auto _ : state) {
        const ReadOnlyDatabase database(libraries().strawberry);
        QSqlQuery query(database.database());
        query.setForwardOnly(true);
        query.exec(QStringLiteral(
            "SELECT s.ROWID, s.title, s.album, s.artist, s.albumartist, s.composer, s.genre, "
            "s.year, s.track, s.disc, s.length, s.playcount, s.rating, s.ctime, s.mtime, "
            "s.filesize, s.unavailable, s.cue_path, s.url FROM songs AS s"));
        rows = 0;
        std::size_t characters = 0;
        while (query.next()) {
            ++rows;
            for (int column = 0; column < 19; ++column) {
                const QVariant value = query.value(column);
                characters += value.typeId() == QMetaType::QString
                                  ? std::size_t(value.toString().size())
                                  : std::size_t(value.toLongLong());
            }
        }
        benchmark::DoNotOptimize(characters);
    }
    addFigures(state, rows);
}
BENCHMARK(strawberryRowsAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The import's first step alone: the rows read into songs and playlists.
void strawberryContents(benchmark::State &state)
{
    std::size_t songs = 0;
    for (auto _ : state) {
        const library::PlayerLibraryContents contents =
            library::readDatabaseLibrary(library::Player::Strawberry, libraries().strawberry);
        songs = contents.songs.size();
    }
    addFigures(state, songs);
}
BENCHMARK(strawberryContents)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void strawberryImport(benchmark::State &state)
{
    timeImports(state, libraries().strawberry, "strawberry-first.xml", Earlier::None);
}
BENCHMARK(strawberryImport)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void strawberryImportAgain(benchmark::State &state)
{
    timeImports(state, libraries().strawberry, "strawberry-again.xml", Earlier::Changed);
}
BENCHMARK(strawberryImportAgain)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void strawberryImportUnchanged(benchmark::State &state)
{
    timeImports(state, libraries().strawberry, "strawberry-unchanged.xml", Earlier::Unchanged);
}
BENCHMARK(strawberryImportUnchanged)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char *argv[])
{
    letSqliteReadOnManyThreads(); // as the game does
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    libraries();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
