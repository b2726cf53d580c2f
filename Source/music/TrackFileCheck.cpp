/*
 * Judges the files of a library's tracks on worker threads and answers questions from what they
 * recorded. start() and recheckMissing() join the old workers, reset the shared state and call
 * launch(); the workers then take chunks of indices, judge them, store moved paths under
 * m_pathsLock and last publish one packed atomic slot per track. judge() may do the same for one
 * track on the object's thread meanwhile, and whichever publishes first wins.
 */
#include "Source/music/TrackFileCheck.h"

#include "platform/FileNames.h"

#include <QMetaObject>

#include <algorithm>

#include <sys/stat.h>

namespace {

// Tracks a worker takes at a time: large enough that taking them costs
// nothing, small enough that the workers end together.
constexpr std::size_t kChunk = 256;
constexpr unsigned kMostThreads = 8;

constexpr std::uint32_t kStateBits = 2;
constexpr std::uint32_t kStateMask = (1u << kStateBits) - 1;
// Thirty bits are left for the seconds, so the cap is 1073741823; judgeIndex() clamps to it so
// that the shift in packed() loses nothing.
constexpr std::int64_t kMostSeconds = (std::int64_t{1} << (32 - kStateBits)) - 1;
static_assert(static_cast<std::uint32_t>(TrackFileState::NoFile) <= kStateMask);

// Found (1) with 200 seconds gives 200 * 4 + 1 = 801, which stateOf() and secondsOf() split again
// into 1 and 200. judgeIndex() never answers Unchecked, so a judged slot is not 0 even when its
// seconds are.
std::uint32_t packed(TrackFileState state, std::uint32_t seconds)
{
    return (seconds << kStateBits) | static_cast<std::uint32_t>(state);
}
TrackFileState stateOf(std::uint32_t slot)
{
    return static_cast<TrackFileState>(slot & kStateMask);
}
std::uint32_t secondsOf(std::uint32_t slot)
{
    return slot >> kStateBits;
}

// Whether something that is no regular file (a FIFO, a device, a folder)
// stands at the path: the track has no file, but its file is not missing.
bool isSomethingElse(const QString &path)
{
    struct stat status;
    // A relative path would be looked up from the working directory, so it is refused first. stat
    // follows links: a link to a folder counts as a folder.
    return path.startsWith(u'/') &&
           ::stat(platform::bytesOfFileName(path).constData(), &status) == 0 &&
           !S_ISREG(status.st_mode);
}

// Narrows `common` to the folder it shares with `path`'s folder; `any`
// tells whether a path has been seen.
void narrowToCommonFolder(QString &common, bool &any, QStringView path)
{
    // The slash stays on, so that "/a/b/" is not taken for a prefix of "/a/bc/".
    const QStringView folder = path.left(path.lastIndexOf(u'/') + 1);
    // An empty `common` with `any` set means that no folder is shared, and it stays so; without
    // the flag the next path would start it afresh.
    if (!any) {
        common = folder.toString();
        any = true;
        return;
    }
    const qsizetype length = std::min(common.size(), folder.size());
    qsizetype same = 0;
    while (same < length && common[same] == folder[same])
        ++same;
    if (same == common.size())
        return;
    // Back to the last separator both share: "/a/bc/" and "/a/bd/" share "/a/".
    common.truncate(same > 0 ? common.lastIndexOf(u'/', same - 1) + 1 : 0);
}

} // namespace

TrackFileCheck::TrackFileCheck(QObject *parent)
    : QObject(parent), m_locator(std::make_unique<platform::TrackLocator>())
{
}

TrackFileCheck::~TrackFileCheck()
{
    // The workers read m_tracks and write m_slots: they must be gone before
    // either is destroyed.
    stop();
}

void TrackFileCheck::start(LibraryTracks tracks, const platform::LibraryPlace &place,
                           unsigned threads)
{
    stop();
    m_tracks = std::move(tracks);
    const plist::Value first = m_tracks.dictionary(0);
    m_locationKey = first.document() ? first.document()->keyId("Location") : std::nullopt;
    m_totalTimeKey = first.document() ? first.document()->keyId("Total Time") : std::nullopt;
    // The array is value-initialised, so all slots begin at 0, Unchecked.
    m_slots = std::make_unique<std::atomic<std::uint32_t>[]>(m_tracks.size());
    m_found.store(0);
    m_locator = std::make_unique<platform::TrackLocator>(place);
    {
        const std::lock_guard lock(m_pathsLock);
        m_movedPaths.clear();
        m_missingFolder.clear();
        m_anyMissing = false;
    }
    launch(threads);
}

void TrackFileCheck::recheckMissing(const platform::LibraryPlace &place, unsigned threads)
{
    stop();
    m_locator = std::make_unique<platform::TrackLocator>(place);
    // Clearing a slot to 0 is what makes the workers judge its track again, NoFile ones included.
    // Found slots keep their moved paths and their share of m_found, which is why neither is reset
    // here.
    for (std::size_t i = 0; i < m_tracks.size(); ++i) {
        if (stateOf(m_slots[i].load(std::memory_order_relaxed)) != TrackFileState::Found)
            m_slots[i].store(0, std::memory_order_relaxed);
    }
    {
        const std::lock_guard lock(m_pathsLock);
        // Narrowing can never widen the folder again, so it has to be gathered afresh from the
        // tracks still missing.
        m_missingFolder.clear();
        m_anyMissing = false;
    }
    launch(threads);
}

void TrackFileCheck::launch(unsigned threads)
{
    ++m_generation;
    m_stop.store(false);
    m_next.store(0);
    if (threads == 0)
        threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
    // 1000 tracks make 4 chunks, so at most 4 threads start. An empty library makes 0 chunks but
    // still gets one worker, which finds nothing to do and lets finished() be emitted.
    const std::size_t chunks = (m_tracks.size() + kChunk - 1) / kChunk;
    threads = static_cast<unsigned>(std::clamp<std::size_t>(chunks, 1, threads));
    m_done.store(false, std::memory_order_release);
    // The full count stands before the first thread starts; counted up one by one, a quick worker
    // could take itself for the last and report the end early.
    m_running.store(threads);
    for (unsigned i = 0; i < threads; ++i)
        m_workers.emplace_back(&TrackFileCheck::work, this, m_generation);
}

// Workers look at the flag between chunks, so one that has already taken a chunk still judges and
// publishes it after setHeld(true).
void TrackFileCheck::setHeld(bool held)
{
    {
        const std::lock_guard lock(m_holdLock);
        m_held = held;
    }
    m_holdChanged.notify_all();
}

void TrackFileCheck::stop()
{
    {
        // Under the lock, so that a held worker cannot miss the wake-up.
        const std::lock_guard lock(m_holdLock);
        m_stop.store(true);
    }
    m_holdChanged.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
    m_workers.clear();
}

// Held workers do not end, so the hold must be released first. finished() is queued and arrives
// later, once the event loop runs.
void TrackFileCheck::waitForFinished()
{
    for (std::thread &worker : m_workers)
        worker.join();
    m_workers.clear();
}

void TrackFileCheck::work(std::uint64_t generation)
{
    std::vector<std::pair<std::uint32_t, Judgement>> chunk;
    chunk.reserve(kChunk);
    QString missingFolder;
    bool anyMissing = false;
    const std::size_t count = m_tracks.size();
    while (!m_stop.load(std::memory_order_relaxed)) {
        {
            std::unique_lock lock(m_holdLock);
            // m_stop is part of the condition, so stop() can end a held worker too.
            m_holdChanged.wait(lock, [this] { return !m_held || m_stop.load(); });
        }
        if (m_stop.load(std::memory_order_relaxed))
            break;
        // The atomic add gives a chunk to one worker alone: the first gets 0 to 255, the next 256
        // to 511.
        const std::size_t begin = m_next.fetch_add(kChunk);
        if (begin >= count)
            break;
        const std::size_t end = std::min(count, begin + kChunk);
        chunk.clear();
        for (std::size_t i = begin; i < end; ++i) {
            const auto index = static_cast<std::uint32_t>(i);
            // The event loop may have judged it already, for a question.
            if (m_slots[i].load(std::memory_order_relaxed) != 0)
                continue;
            Judgement judgement = judgeIndex(index);
            if (judgement.state == TrackFileState::Missing)
                narrowToCommonFolder(missingFolder, anyMissing, judgement.decodedPath);
            chunk.emplace_back(index, std::move(judgement));
        }
        // A moved library has a moved path per track: one lock per chunk
        // for all of them, and only then are their states published.
        {
            const std::lock_guard lock(m_pathsLock);
            for (auto &[index, judgement] : chunk) {
                if (isMoved(judgement))
                    m_movedPaths.try_emplace(index, std::move(judgement.foundPath));
            }
        }
        for (auto &[index, judgement] : chunk)
            publish(index, judgement.state, judgement.seconds);
    }
    if (anyMissing) {
        const std::lock_guard lock(m_pathsLock);
        if (m_anyMissing)
            narrowToCommonFolder(m_missingFolder, m_anyMissing, missingFolder);
        else
            m_missingFolder = missingFolder;
        m_anyMissing = true;
    }
    if (m_running.fetch_sub(1) != 1 || m_stop.load())
        return;
    // The last worker out tells the object's thread; a check started again
    // meanwhile has a newer generation and its own signal to come.
    m_done.store(true, std::memory_order_release);
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == m_generation)
                emit finished();
        },
        Qt::QueuedConnection);
}

TrackFileCheck::Judgement TrackFileCheck::judgeIndex(std::uint32_t index) const
{
    Judgement judgement;
    const plist::Value dictionary = m_tracks.dictionary(index);
    const plist::Value totalTime =
        m_totalTimeKey ? dictionary.find(*m_totalTimeKey) : plist::Value();
    // Milliseconds are cut to whole seconds: 29999 gives 29.
    const std::int64_t seconds = totalTime.isInteger() ? totalTime.integer() / 1000 : 0;
    judgement.seconds =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(seconds, 0, kMostSeconds));

    const plist::Value location = m_locationKey ? dictionary.find(*m_locationKey) : plist::Value();
    if (location.isString())
        judgement.decodedPath = platform::decodedPathForLocation(textOfValue(location));
    if (judgement.decodedPath.isEmpty()) {
        judgement.state = TrackFileState::NoFile;
        return judgement;
    }
    judgement.foundPath = m_locator->localPathForDecodedPath(judgement.decodedPath);
    if (!judgement.foundPath.isEmpty())
        judgement.state = TrackFileState::Found;
    else if (isSomethingElse(judgement.decodedPath))
        judgement.state = TrackFileState::NoFile;
    else
        judgement.state = TrackFileState::Missing;
    return judgement;
}

bool TrackFileCheck::isMoved(const Judgement &judgement)
{
    return judgement.state == TrackFileState::Found && judgement.foundPath != judgement.decodedPath;
}

TrackFileState TrackFileCheck::record(std::uint32_t index, Judgement judgement)
{
    // The moved path goes in before the state is published, so whoever
    // sees Found finds the path too.
    if (isMoved(judgement)) {
        const std::lock_guard lock(m_pathsLock);
        m_movedPaths.try_emplace(index, std::move(judgement.foundPath));
    }
    return publish(index, judgement.state, judgement.seconds);
}

TrackFileState TrackFileCheck::publish(std::uint32_t index, TrackFileState state,
                                       std::uint32_t seconds)
{
    // Publishing succeeds only on a slot still at 0. On failure `expected` receives the value that
    // stands there, whose state is the answer. m_found is raised by the winner alone, so a track
    // judged twice counts once.
    std::uint32_t expected = 0;
    if (m_slots[index].compare_exchange_strong(expected, packed(state, seconds),
                                               std::memory_order_release,
                                               std::memory_order_acquire)) {
        if (state == TrackFileState::Found)
            m_found.fetch_add(1, std::memory_order_relaxed);
        return state;
    }
    return stateOf(expected);
}

TrackFileState TrackFileCheck::state(const Track &track) const
{
    ++m_stateLookups;
    if (track.index() >= m_tracks.size())
        return TrackFileState::Unchecked;
    return stateOf(m_slots[track.index()].load(std::memory_order_acquire));
}

TrackFileState TrackFileCheck::judge(const Track &track)
{
    const TrackFileState known = state(track);
    // An index outside the library has no slot to record in, so the track stays Unchecked.
    if (known != TrackFileState::Unchecked || track.index() >= m_tracks.size())
        return known;
    Judgement judgement = judgeIndex(track.index());
    // A worker may be judging the same track and count its folder as well; narrowing twice by one
    // folder gives the same result.
    if (judgement.state == TrackFileState::Missing) {
        const std::lock_guard lock(m_pathsLock);
        narrowToCommonFolder(m_missingFolder, m_anyMissing, judgement.decodedPath);
    }
    return record(track.index(), std::move(judgement));
}

QString TrackFileCheck::path(const Track &track) const
{
    if (state(track) != TrackFileState::Found)
        return {};
    {
        const std::lock_guard lock(m_pathsLock);
        const auto moved = m_movedPaths.find(track.index());
        if (moved != m_movedPaths.end())
            return moved->second;
    }
    // Found where the location says: its own path, decoded again rather
    // than kept for every track of the library.
    return platform::decodedPathForLocation(
        textOfValue(m_locationKey ? track.dictionary().find(*m_locationKey) : plist::Value()));
}

std::int64_t TrackFileCheck::seconds(const Track &track) const
{
    if (track.index() >= m_tracks.size())
        return 0;
    return secondsOf(m_slots[track.index()].load(std::memory_order_acquire));
}

PlaylistFileCounts
TrackFileCheck::countsFor(const Playlist &playlist, std::int64_t minimumSeconds,
                          const std::function<bool(const Track &)> &askable) const
{
    PlaylistFileCounts counts;
    counts.tracks = playlist.tracks().size();
    // Each track raises exactly one of the other counters, so together they add up to `tracks`.
    // The slot is read once, so its state and seconds come from the same judgement even while the
    // workers run; relaxed order is enough, as no moved path is read.
    for (const Track &track : playlist.tracks()) {
        const std::uint32_t slot = track.index() < m_tracks.size()
                                       ? m_slots[track.index()].load(std::memory_order_relaxed)
                                       : 0;
        switch (stateOf(slot)) {
        case TrackFileState::Unchecked:
            ++counts.unchecked;
            break;
        case TrackFileState::Found:
            // Length is asked before askable, so a short track that askable would refuse counts as
            // tooShort. A track of exactly the minimum is long enough.
            if (std::int64_t(secondsOf(slot)) < minimumSeconds)
                ++counts.tooShort;
            else
                ++(!askable || askable(track) ? counts.playable : counts.unaskable);
            break;
        case TrackFileState::Missing:
            ++counts.missing;
            break;
        case TrackFileState::NoFile:
            ++counts.noFile;
            break;
        }
    }
    return counts;
}

QString TrackFileCheck::missingFolder() const
{
    const std::lock_guard lock(m_pathsLock);
    // "/a/b/" is the folder "/a/b"; "/" stays itself.
    if (m_missingFolder.size() > 1 && m_missingFolder.endsWith(u'/'))
        return m_missingFolder.chopped(1);
    return m_missingFolder;
}
