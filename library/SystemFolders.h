#pragma once

#include <QByteArray>

#include <map>
#include <optional>
#include <set>

#include <sys/types.h>

namespace library {

// Tells the folders of the system's pseudo file systems (/proc, /sys, /dev
// and their kin) from those that can hold music: a link to one from a
// music folder would have the walk read the whole machine, or files that
// never end. Asks the system once per device. One walk's; not shared
// between threads.
class SystemFolders
{
public:
    // Whether the folder at `path`, on `device` (its st_dev), is one.
    bool contains(const QByteArray &path, dev_t device);

private:
    bool isDevtmpfs(dev_t device);

    std::map<dev_t, bool> m_known;
    std::optional<std::set<dev_t>> m_devtmpfs; // read from the mount table when first asked
};

} // namespace library
