#include "library/FolderWalk.h"

#include "library/AudioFormats.h"
#include "library/FolderListing.h"
#include "library/SystemFolders.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace library {

namespace {

using Identity = std::pair<dev_t, ino_t>;

// The folder and every folder above it, by the path given and by the path
// it really has (the music folder may itself be reached by a link).
std::set<Identity> enclosingFolders(const QByteArray &folder)
{
    std::vector<QByteArray> paths;
    if (folder.startsWith('/'))
        paths.push_back(folder);
    if (char *real = ::realpath(folder.constData(), nullptr)) {
        paths.emplace_back(real);
        std::free(real);
    }
    std::set<Identity> found;
    for (QByteArray path : paths) {
        while (!path.isEmpty()) {
            struct stat status;
            if (::stat(path.constData(), &status) == 0)
                found.insert({status.st_dev, status.st_ino});
            if (path == "/")
                break;
            const qsizetype slash = path.lastIndexOf('/');
            path = slash > 0 ? path.left(slash) : QByteArray("/");
        }
    }
    return found;
}

class Walker
{
public:
    Walker(const std::atomic<bool> *stop, std::atomic<int> *found)
        : m_stop(stop), m_found(found), m_lister(listingHelpers)
    {
    }

    FolderContents contents;

    void enter(const QByteArray &folder)
    {
        struct stat status;
        if (::stat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
            return;
        m_seen.insert({status.st_dev, status.st_ino});
        m_enclosing = enclosingFolders(folder);
        std::vector<Pending> pending{{folder, m_lister.ask(folder)}};
        // Depth first with an explicit stack: a deep tree cannot overflow
        // the thread's stack.
        while (!pending.empty() && !stopped()) {
            const Pending current = std::move(pending.back());
            pending.pop_back();
            readFolder(current, &pending);
        }
    }

private:
    // A few: the system answers stats from its caches on many threads at
    // once, and the walk itself must keep up with them.
    static constexpr std::size_t listingHelpers = 3;

    struct Pending
    {
        QByteArray folder;
        std::size_t listing; // FolderLister's ticket
    };

    bool stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed); }

    void readFolder(const Pending &folder, std::vector<Pending> *pending)
    {
        std::vector<QByteArray> subfolders;
        for (const FolderEntry &entry : m_lister.take(folder.listing))
            lookAt(folder.folder, entry, &subfolders);
        // Reversed onto the stack, so folders are read in name order; and
        // asked for in that order, so the lister lists the next first.
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) {
            const std::size_t listing = m_lister.ask(*it);
            pending->push_back({std::move(*it), listing});
        }
    }

    void lookAt(const QByteArray &folder, const FolderEntry &entry,
                std::vector<QByteArray> *subfolders)
    {
        const QByteArray &name = entry.name;
        const QByteArray path = folder + '/' + name;
        if (!entry.found) {
            ++contents.files;
            contents.skipped.push_back(
                {path, entry.brokenLink ? SkipReason::BrokenLink : SkipReason::Vanished});
            return;
        }
        const struct stat &status = entry.status;
        if (S_ISDIR(status.st_mode)) {
            if (const std::optional<SkipReason> reason = reasonToLeaveOut(path, name, status))
                contents.skipped.push_back({path, *reason});
            else if (!name.startsWith('.') && m_seen.insert({status.st_dev, status.st_ino}).second)
                subfolders->push_back(path);
            return;
        }
        if (!S_ISREG(status.st_mode) || !m_seen.insert({status.st_dev, status.st_ino}).second)
            return; // no file, or a second link to a file already met
        ++contents.files;
        FoundFile file{path, std::int64_t(status.st_size), std::int64_t(status.st_mtime),
                       std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
        const bool audio = isAudioFileName(name);
        // A file that cannot be read is found out when it is read: one
        // system call less per file on every rescan.
        if (const std::optional<SkipReason> reason = reasonToSkip(name, audio, status.st_size)) {
            contents.skipped.push_back({std::move(file.path), *reason});
            return;
        }
        (audio ? contents.audio : contents.playlists).push_back(std::move(file));
        if (audio && m_found)
            m_found->fetch_add(1, std::memory_order_relaxed);
    }

    // Links to folders elsewhere are followed (music on another disk), but
    // not back up to the music folder or above it, nor into the system's
    // pseudo file systems: from there the walk would read the whole
    // machine. Hidden folders are passed over without a word.
    std::optional<SkipReason> reasonToLeaveOut(const QByteArray &path, const QByteArray &name,
                                               const struct stat &status)
    {
        if (name.startsWith('.'))
            return std::nullopt;
        if (m_enclosing.count({status.st_dev, status.st_ino}))
            return SkipReason::EnclosingFolder;
        // Asked once per device, and only of a folder not met before.
        if (!m_seen.count({status.st_dev, status.st_ino}) &&
            m_systemFolders.contains(path, status.st_dev))
            return SkipReason::SystemFolder;
        return std::nullopt;
    }

    static std::optional<SkipReason> reasonToSkip(const QByteArray &name, bool audio, off_t size)
    {
        if (name.startsWith('.'))
            return SkipReason::Hidden;
        if (!audio && !isPlaylistFileName(name))
            return SkipReason::NotAudio;
        if (size == 0)
            return SkipReason::Empty;
        return std::nullopt;
    }

    const std::atomic<bool> *m_stop;
    std::atomic<int> *m_found;
    std::set<Identity> m_seen;
    std::set<Identity> m_enclosing; // the music folder and the folders above it
    SystemFolders m_systemFolders;
    // Last: its helpers are joined before the rest goes.
    FolderLister m_lister;
};

} // namespace

std::optional<FoundFile> foundFileAt(const QByteArray &path)
{
    struct stat status;
    if (::stat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0 ||
        ::access(path.constData(), R_OK) != 0)
        return std::nullopt;
    return FoundFile{path, std::int64_t(status.st_size), std::int64_t(status.st_mtime),
                     std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
}

FolderContents walkFolder(const QByteArray &folder, const std::atomic<bool> *stop,
                          std::atomic<int> *found)
{
    Walker walker(stop, found);
    QByteArray start = folder;
    while (start.size() > 1 && start.endsWith('/'))
        start.chop(1);
    walker.enter(start);
    const auto byPath = [](const FoundFile &a, const FoundFile &b) { return a.path < b.path; };
    std::sort(walker.contents.audio.begin(), walker.contents.audio.end(), byPath);
    std::sort(walker.contents.playlists.begin(), walker.contents.playlists.end(), byPath);
    return std::move(walker.contents);
}

} // namespace library
