// Times the whole load of a library as the game does it at start-up, in a
// process of its own so that memory figures belong to the load alone:
//   tonrix-library-bench FILE
// The file is read into the tree, then every Track and Playlist is made with
// its answer lists. Prints one line of key=value figures.
//   tonrix-library-bench FILE --check [THREADS]
// loads the same way, then times the check of every track's file on the
// worker threads (THREADS, default as the game chooses) and prints what it
// found.
#include "Source/music/ITunesLibraryPlace.h"
#include "Source/music/Playlist.h"
#include "Source/music/TrackFileCheck.h"

#include "platform/FreedMemory.h"
#include "plist/Plist.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

namespace {

std::size_t peakRss()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

std::size_t currentRss()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

// What the playlists hold beyond the tree: their tracks and answer lists
// (the library's distinct values they number, shared, left out).
std::size_t modelBytes(const std::vector<Playlist> &playlists)
{
    std::size_t bytes = playlists.capacity() * sizeof(Playlist);
    for (const Playlist &playlist : playlists) {
        bytes += playlist.tracks().capacity() * sizeof(Track);
        for (const std::string_view key : Playlist::answerKeys)
            bytes += playlist.answerList(key).size() * sizeof(std::uint32_t);
    }
    return bytes;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int checkFiles(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const unsigned threads = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 0;
    plist::ReadResult result = plist::readFile(argv[1]);
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error.toString().c_str());
        return 1;
    }
    LibraryTracks tracks;
    const std::vector<Playlist> playlists =
        Playlist::playlistsWithLibrary(result.document, &tracks);
    const std::size_t trackCount = tracks.size();
    const plist::Value musicFolder = result.document->root()["Music Folder"];
    TrackFileCheck check;
    const auto start = std::chrono::steady_clock::now();
    check.start(std::move(tracks),
                iTunesLibraryPlace(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath(),
                                   textOfValue(musicFolder)),
                threads);
    check.waitForFinished();
    const double seconds = secondsSince(start);
    PlaylistFileCounts all;
    for (const Playlist &playlist : playlists) {
        const PlaylistFileCounts counts = check.countsFor(playlist);
        all.tracks += counts.tracks;
        all.playable += counts.playable;
        all.missing += counts.missing;
        all.noFile += counts.noFile;
        all.unchecked += counts.unchecked;
    }
    const double countSeconds = secondsSince(start) - seconds;
    std::printf("mode=check seconds=%.4f counts=%.4f tracks=%zu items=%zu found=%zu missing=%zu "
                "nofile=%zu unchecked=%zu folder=%s\n",
                seconds, countSeconds, trackCount, all.tracks, all.playable, all.missing,
                all.noFile, all.unchecked, check.missingFolder().toStdString().c_str());
    return 0;
}

int main(int argc, char *argv[])
{
    platform::keepFreedMemoryReturnable(); // as the game does
    if (argc >= 3 && std::string_view(argv[2]) == "--check")
        return checkFiles(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tonrix-library-bench FILE [--check [THREADS]]\n");
        return 2;
    }
    const std::size_t baseline = currentRss();
    const auto start = std::chrono::steady_clock::now();
    plist::ReadResult result = plist::readFile(argv[1]);
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error.toString().c_str());
        return 1;
    }
    const double readSeconds = secondsSince(start);
    const auto modelStart = std::chrono::steady_clock::now();
    const std::vector<Playlist> playlists = Playlist::playlistsWithLibrary(result.document);
    // As the game does once its library is made.
    const auto trimStart = std::chrono::steady_clock::now();
    platform::returnFreedMemory();
    const double trimSeconds = secondsSince(trimStart);
    const double modelSeconds = secondsSince(modelStart);
    const double seconds = secondsSince(start);
    const std::size_t loadedRss = currentRss();

    // The model's two steps again, apart, for the record: the track table,
    // then the playlists made from it.
    const auto tableStart = std::chrono::steady_clock::now();
    const plist::Value root = result.document->root();
    const TrackTable table(result.document, root["Tracks"]);
    const double tableSeconds = secondsSince(tableStart);
    std::size_t again = 0;
    const plist::Value entries = root["Playlists"];
    for (std::size_t i = 0; i < entries.size(); ++i)
        again += Playlist::playlistWithPlaylist(entries.at(i), table) ? 1 : 0;
    const double playlistSeconds = secondsSince(tableStart) - tableSeconds;

    if (again != playlists.size())
        return 1;
    std::size_t tracks = 0;
    std::size_t valid = 0;
    for (const Playlist &playlist : playlists) {
        tracks += playlist.tracks().size();
        valid += playlist.validPlaylist() ? 1 : 0;
    }
    std::printf("mode=load seconds=%.4f read=%.4f model=%.4f trim=%.4f table=%.4f playlist=%.4f "
                "tree=%zu "
                "modelbytes=%zu peak=%zu rss=%zu baseline=%zu playlists=%zu valid=%zu tracks=%zu\n",
                seconds, readSeconds, modelSeconds, trimSeconds, tableSeconds, playlistSeconds,
                result.document->memoryUsage(), modelBytes(playlists), peakRss(), loadedRss,
                baseline, playlists.size(), valid, tracks);
    return 0;
}
