#include "library/SongReading.h"

#include "library/TagReading.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace library {

namespace {

bool stopped(const ScanProgress *progress)
{
    return progress && progress->stop.load(std::memory_order_relaxed);
}

void readSong(ScannedSong &song, ScanProgress *progress)
{
    TagReadOutcome outcome = readTrackTags(song.file.path, progress ? &progress->stop : nullptr);
    song.tags = std::move(outcome.tags);
    song.read = true;
    if (!song.tags)
        song.skipped = outcome.reason;
    if (progress)
        progress->songsRead.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

void readSongs(std::vector<ScannedSong> &songs, const std::vector<std::size_t> &which,
               ScanProgress *progress, const SongReady &ready)
{
    // Set, with release, once a song is read or left unread: whoever sees
    // it set with acquire may look at the song. Every index of `which` is
    // set even after a stop, so that no waiter waits for ever.
    const auto done = std::make_unique<std::atomic<bool>[]>(songs.size());
    for (std::size_t i = 0; i < songs.size(); ++i)
        done[i].store(true, std::memory_order_relaxed);
    for (const std::size_t i : which)
        done[i].store(false, std::memory_order_relaxed);

    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t at = next++; at < which.size(); at = next++) {
            const std::size_t song = which[at];
            if (!stopped(progress))
                readSong(songs[song], progress);
            done[song].store(true, std::memory_order_release);
            if (ready)
                done[song].notify_one();
        }
    };
    // Tag reading waits on the disk as much as on the processor: a few
    // threads more than cores keep both busy, and more would only thrash.
    // The thread that hands the songs over mostly waits, and reads only
    // when there is no one to hand them to.
    const std::size_t threads =
        std::clamp<std::size_t>(std::size_t(QThread::idealThreadCount()), 2, 8);
    const std::size_t readers = std::min(threads, which.size());
    const std::size_t workerCount = ready || readers == 0 ? readers : readers - 1;
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < workerCount; ++i)
        workers.emplace_back(work);
    if (ready) {
        for (std::size_t i = 0; i < songs.size(); ++i) {
            done[i].wait(false, std::memory_order_acquire);
            if (stopped(progress))
                break;
            ready(songs[i]);
        }
    } else {
        work();
    }
    // Every worker refers to `songs` and `done`: they are joined before
    // either can go.
    for (std::thread &worker : workers)
        worker.join();
}

} // namespace library
