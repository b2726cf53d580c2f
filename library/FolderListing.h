#pragma once

#include <QByteArray>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace library {

// One name in a folder, with what the system says of the file it leads to.
struct FolderEntry
{
    QByteArray name;
    bool found = false;      // stat, following links, found the file
    bool brokenLink = false; // not found: a symbolic link to nothing (else it vanished)
    struct stat status = {}; // when found
};

// The entries of `folder` (a path in the system's bytes) but "." and "..",
// sorted by name, so a walk goes the same way every time. Empty when the
// folder cannot be read.
std::vector<FolderEntry> listFolder(const QByteArray &folder);

// Lists the folders a walk will enter next, on a few threads, while the
// walk looks at those it has: what takes a walk its time is the system's
// answers, one stat per file, and those come as fast from several threads
// at once. The walk says which folders it will enter; only those are
// listed, the one asked last first, as a walk that goes depth first wants
// them. Used by one walk's thread.
class FolderLister
{
public:
    explicit FolderLister(std::size_t helpers);
    // Helpers listing a folder finish it first: the destructor waits.
    ~FolderLister();
    FolderLister(const FolderLister &) = delete;
    FolderLister &operator=(const FolderLister &) = delete;

    // Answers the ticket by which `take` gives the listing.
    std::size_t ask(const QByteArray &folder);
    // The listing of the folder asked with `ticket`, once; listed here and
    // now unless a helper has begun it.
    std::vector<FolderEntry> take(std::size_t ticket);

private:
    enum class State
    {
        Asked,
        Listing,
        Listed
    };
    struct Slot
    {
        QByteArray folder;
        State state = State::Asked;
        std::vector<FolderEntry> entries;
    };

    void help();

    std::mutex m_mutex;
    std::condition_variable m_asked;   // a folder to list, or the end
    std::condition_variable m_listed;  // a helper has listed a folder
    std::deque<Slot> m_slots;          // by ticket; a deque keeps them in place as it grows
    std::vector<std::size_t> m_toList; // tickets asked and not begun, the latest last
    bool m_ending = false;
    // Last: the helpers refer to everything above, and are joined first.
    std::vector<std::thread> m_helpers;
};

} // namespace library
