#pragma once

#include "Source/music/Playlist.h"
#include "Source/music/Track.h"

#include "platform/TrackLocation.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

// What is known of a track's file.
enum class TrackFileState : std::uint8_t
{
    Unchecked, // the check has not come to it yet
    Found,     // a local file is there (where it stands, or re-rooted)
    Missing,   // a file URL, but nothing at it nor a file where the library moved
    // No "Location", one that is no file URL, or one where something other
    // than a file stands (a FIFO, a device, a folder): there is no file to
    // look for.
    NoFile,
};

// How the tracks of one playlist stand, item by item (a track listed twice
// counts twice, as in the chooser's number of songs).
struct PlaylistFileCounts
{
    std::size_t tracks = 0;
    std::size_t playable = 0;  // file found, and long enough
    std::size_t tooShort = 0;  // file found, but shorter than the minimum asked
    std::size_t missing = 0;   // Missing
    std::size_t noFile = 0;    // NoFile
    std::size_t unchecked = 0; // not judged yet: the check still runs
    std::size_t unaskable = 0; // playable, but without what the chosen questions ask
};

// Finds out, once per run and on worker threads, whether each track's file
// exists, by the rules of platform::TrackLocator (re-rooting included), and
// keeps the answer per track of the library, so every playlist that holds
// a track shares it. The question set-up and the chooser read it on the
// event loop without touching the file system.
//
// Threads: start() and everything else are called on the object's thread;
// the workers write only the per-track slots (atomics) and the table of
// re-rooted paths (under a lock). finished() is emitted on the object's
// thread by a queued call. The destructor stops and joins the workers
// before the tracks they read go away.
class TrackFileCheck : public QObject
{
    Q_OBJECT

public:
    explicit TrackFileCheck(QObject *parent = nullptr);
    ~TrackFileCheck() override;

    // Forgets what was known and checks every track of `tracks` against
    // `place`, on up to `threads` workers (0: as many as the machine
    // suggests, at most 8). Returns at once; finished() follows.
    void start(LibraryTracks tracks, const platform::LibraryPlace &place, unsigned threads = 0);
    // Checks again, against `place`, every track not found so far (a music
    // folder located by the player); found tracks stay found.
    void recheckMissing(const platform::LibraryPlace &place, unsigned threads = 0);
    // Blocks until the workers are done (tests, tools, benchmarks).
    void waitForFinished();
    bool isFinished() const { return m_done.load(std::memory_order_acquire); }
    // For tests of what happens before the workers get far: while held,
    // they judge nothing and wait.
    void setHeld(bool held);

    // What is known of the track's file; no file system access.
    TrackFileState state(const Track &track) const;
    // How many times state() was asked, judge() and path() included: what
    // a question's set-up costs, for tests that bound it.
    std::size_t stateLookups() const { return m_stateLookups; }
    // The same, judging the track here and now when the workers have not
    // come to it yet: a few stats of one track at most.
    TrackFileState judge(const Track &track);
    // Where a Found track's file lies; empty for any other state.
    QString path(const Track &track) const;
    // The track's "Total Time" in whole seconds (0 when absent), once
    // judged.
    std::int64_t seconds(const Track &track) const;

    // How many tracks of the library have been judged Found so far.
    std::size_t foundCount() const { return m_found.load(std::memory_order_relaxed); }

    // The playlist's tracks by state; `minimumSeconds` splits the found
    // ones into playable and too short. Costs one pass over its tracks.
    // A playable track that `askable` refuses counts as unaskable.
    PlaylistFileCounts countsFor(const Playlist &playlist, std::int64_t minimumSeconds = 0,
                                 const std::function<bool(const Track &)> &askable = {}) const;
    // The deepest folder, as the tracks' locations spell it, that holds
    // every missing track's file: where the library expects its music.
    // Empty when nothing is missing or the missing files share no folder.
    // Complete once finished.
    QString missingFolder() const;

    const platform::TrackLocator &locator() const { return *m_locator; }

signals:
    // Every track has been judged (after start() or recheckMissing()).
    void finished();

private:
    struct Judgement
    {
        TrackFileState state = TrackFileState::Unchecked;
        std::uint32_t seconds = 0;
        QString decodedPath; // the location's own path
        QString foundPath;   // where the file is, when Found
    };

    void launch(unsigned threads);
    void stop();
    void work(std::uint64_t generation);
    Judgement judgeIndex(std::uint32_t index) const;
    // Records a judgement unless another thread has already: the first one
    // stands. Answers the state that stands.
    TrackFileState record(std::uint32_t index, Judgement judgement);
    // Publishes a state unless one stands already; answers the one that stands.
    TrackFileState publish(std::uint32_t index, TrackFileState state, std::uint32_t seconds);
    static bool isMoved(const Judgement &judgement);
    void noteMissingFolder(const QString &decodedPath);

    LibraryTracks m_tracks;
    std::unique_ptr<platform::TrackLocator> m_locator;
    std::optional<plist::KeyId> m_locationKey;
    std::optional<plist::KeyId> m_totalTimeKey;
    // Per track: its state in the low bits, its seconds above them; 0 is
    // Unchecked.
    std::unique_ptr<std::atomic<std::uint32_t>[]> m_slots;

    // Found tracks whose file is not at the location's own path.
    mutable std::mutex m_pathsLock;
    std::unordered_map<std::uint32_t, QString> m_movedPaths;
    QString m_missingFolder;
    bool m_anyMissing = false;

    std::vector<std::thread> m_workers;
    std::atomic<std::size_t> m_next{0};
    std::atomic<unsigned> m_running{0};
    std::atomic<std::size_t> m_found{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_holdLock;
    std::condition_variable m_holdChanged;
    bool m_held = false; // under m_holdLock
    std::atomic<bool> m_done{true};
    std::uint64_t m_generation = 0;
    mutable std::size_t m_stateLookups = 0; // the object's thread only
};
