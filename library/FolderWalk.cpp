#include "library/FolderWalk.h"

#include <algorithm>
#include <set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace library {

namespace {

QByteArray lowerExtension(QByteArrayView name)
{
    const qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0)
        return {};
    return name.sliced(dot + 1).toByteArray().toLower();
}

bool hasExtension(QByteArrayView name, std::initializer_list<const char *> extensions)
{
    const QByteArray extension = lowerExtension(name);
    return !extension.isEmpty() &&
           std::any_of(extensions.begin(), extensions.end(),
                       [&](const char *known) { return extension == known; });
}

using Identity = std::pair<dev_t, ino_t>;

class Walker
{
public:
    Walker(const std::atomic<bool> *stop, std::atomic<int> *found) : m_stop(stop), m_found(found) {}

    FolderContents contents;

    void enter(const QByteArray &folder)
    {
        struct stat status;
        if (::stat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
            return;
        m_seen.insert({status.st_dev, status.st_ino});
        std::vector<QByteArray> pending{folder};
        // Depth first with an explicit stack: a deep tree cannot overflow
        // the thread's stack.
        while (!pending.empty() && !stopped()) {
            const QByteArray current = std::move(pending.back());
            pending.pop_back();
            readFolder(current, &pending);
        }
    }

private:
    bool stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed); }

    void readFolder(const QByteArray &folder, std::vector<QByteArray> *pending)
    {
        DIR *directory = ::opendir(folder.constData());
        if (!directory)
            return;
        std::vector<QByteArray> names;
        while (const dirent *entry = ::readdir(directory)) {
            const QByteArrayView name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            names.emplace_back(entry->d_name);
        }
        // Sorted so that a walk gives the same order every time.
        std::sort(names.begin(), names.end());
        // Each name is looked up from the open folder: one path step, not
        // the whole path again, per file.
        const int folderDescriptor = ::dirfd(directory);
        std::vector<QByteArray> subfolders;
        for (const QByteArray &name : names) {
            struct stat status;
            if (::fstatat(folderDescriptor, name.constData(), &status, 0) != 0) {
                // Gone since readdir, or a broken link.
                ++contents.files;
                ++contents.skipped;
                continue;
            }
            const QByteArray path = folder + '/' + name;
            if (S_ISDIR(status.st_mode)) {
                if (!name.startsWith('.') && m_seen.insert({status.st_dev, status.st_ino}).second)
                    subfolders.push_back(path);
                continue;
            }
            if (!S_ISREG(status.st_mode))
                continue;
            if (!m_seen.insert({status.st_dev, status.st_ino}).second)
                continue; // a second link to a file already met
            ++contents.files;
            FoundFile file{path, std::int64_t(status.st_size), std::int64_t(status.st_mtime),
                           std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
            const bool audio = isAudioFileName(name);
            const bool playlist = !audio && isPlaylistFileName(name);
            // A file that cannot be read is found out when it is read: one
            // system call less per file on every rescan.
            if ((!audio && !playlist) || name.startsWith('.') || status.st_size == 0) {
                ++contents.skipped;
                continue;
            }
            (audio ? contents.audio : contents.playlists).push_back(std::move(file));
            if (audio && m_found)
                m_found->fetch_add(1, std::memory_order_relaxed);
        }
        ::closedir(directory);
        // Reversed onto the stack, so folders are read in name order.
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
            pending->push_back(std::move(*it));
    }

    const std::atomic<bool> *m_stop;
    std::atomic<int> *m_found;
    std::set<Identity> m_seen;
};

} // namespace

bool isAudioFileName(QByteArrayView name)
{
    return hasExtension(name, {"mp3", "m4a", "m4b", "mp4", "aac", "flac", "ogg", "oga", "opus",
                               "wav", "aif", "aiff", "aifc"});
}

bool isPlaylistFileName(QByteArrayView name)
{
    return hasExtension(name, {"m3u", "m3u8", "pls", "xspf"});
}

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
