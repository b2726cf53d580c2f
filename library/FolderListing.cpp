/*
 * Lists folders and stats their names, either on the calling thread or ahead of it on helper
 * threads. A request is a slot that goes from Asked to Listing, and whoever makes that change
 * reads the folder; a helper then marks it Listed. Slots, open tickets and the ending flag share
 * one mutex, which is released while a folder is read.
 */
#include "library/FolderListing.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <dirent.h>
#include <fcntl.h>

namespace library {

std::vector<FolderEntry> listFolder(const QByteArray &folder)
{
    std::vector<FolderEntry> entries;
    const std::unique_ptr<DIR, int (*)(DIR *)> directory(::opendir(folder.constData()),
                                                         &::closedir);
    if (!directory)
        return entries;
    while (const dirent *entry = ::readdir(directory.get())) {
        const QByteArrayView name(entry->d_name);
        if (name != "." && name != "..")
            entries.push_back({QByteArray(entry->d_name), false, false, {}});
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    // Each name is looked up from the open folder: one path step, not the
    // whole path again, per file.
    const int descriptor = ::dirfd(directory.get());
    for (FolderEntry &entry : entries) {
        // Flags of 0 follow a symbolic link, so the status is that of its target.
        entry.found = ::fstatat(descriptor, entry.name.constData(), &entry.status, 0) == 0;
        if (entry.found)
            continue;
        // Asked only of a name that cannot be followed.
        struct stat link;
        // If this lookup fails too, the name itself is gone and brokenLink stays false.
        entry.brokenLink =
            ::fstatat(descriptor, entry.name.constData(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(link.st_mode);
    }
    return entries;
}

FolderLister::FolderLister(std::size_t helpers)
{
    for (std::size_t i = 0; i < helpers; ++i)
        m_helpers.emplace_back([this] { help(); });
}

FolderLister::~FolderLister()
{
    {
        // Set under the mutex, or a helper that has tested its condition but not yet gone to sleep
        // could miss the wake-up and never be joined.
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_asked.notify_all();
    for (std::thread &helper : m_helpers)
        helper.join();
}

std::size_t FolderLister::ask(const QByteArray &folder)
{
    std::size_t ticket = 0;
    {
        const std::lock_guard lock(m_mutex);
        // Slots are never removed, so an index stays good as a ticket.
        ticket = m_slots.size();
        m_slots.push_back({folder, State::Asked, {}});
        m_toList.push_back(ticket);
    }
    m_asked.notify_one();
    return ticket;
}

std::vector<FolderEntry> FolderLister::take(std::size_t ticket)
{
    std::unique_lock lock(m_mutex);
    Slot &slot = m_slots[ticket];
    // Asked means the ticket is still in m_toList, as both change under one lock. With {4, 7, 9}
    // and ticket 7, base() points at 9 and one before it is 7, the element erased.
    if (slot.state == State::Asked) {
        // No helper has begun it: the walk lists it itself, rather than wait.
        m_toList.erase(std::find(m_toList.rbegin(), m_toList.rend(), ticket).base() - 1);
        slot.state = State::Listing;
        const QByteArray folder = std::move(slot.folder);
        lock.unlock();
        return listFolder(folder);
    }
    m_listed.wait(lock, [&slot] { return slot.state == State::Listed; });
    return std::move(slot.entries);
}

void FolderLister::help()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_asked.wait(lock, [this] { return m_ending || !m_toList.empty(); });
        // Tested before the list is, so folders not yet begun are dropped at the end.
        if (m_ending)
            return;
        Slot &slot = m_slots[m_toList.back()];
        m_toList.pop_back();
        slot.state = State::Listing;
        const QByteArray folder = std::move(slot.folder);
        lock.unlock();
        std::vector<FolderEntry> entries = listFolder(folder);
        lock.lock();
        slot.entries = std::move(entries);
        slot.state = State::Listed;
        m_listed.notify_all();
    }
}

} // namespace library
