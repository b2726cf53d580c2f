#include "library/SystemFolders.h"

#include <QFile>
#include <QList>

#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <iterator>

namespace library {

namespace {

// File systems that hold no files of their own: the kernel's views of
// processes, devices and settings.
constexpr unsigned long pseudoFileSystems[] = {
    PROC_SUPER_MAGIC,    SYSFS_MAGIC,    DEVPTS_SUPER_MAGIC, CGROUP_SUPER_MAGIC,
    CGROUP2_SUPER_MAGIC, DEBUGFS_MAGIC,  TRACEFS_MAGIC,      SECURITYFS_MAGIC,
    PSTOREFS_MAGIC,      BPF_FS_MAGIC,   SELINUX_MAGIC,      SMACK_MAGIC,
    NSFS_MAGIC,          BINFMTFS_MAGIC, EFIVARFS_MAGIC,     HUGETLBFS_MAGIC,
    0x62656570, // configfs
    0x19800202, // mqueue
    0x65735543, // fusectl
};

// The devices of the mount table's devtmpfs mounts (/dev): statfs tells
// them by the magic of tmpfs, which also holds real files (/tmp).
std::set<dev_t> devtmpfsDevices()
{
    std::set<dev_t> devices;
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return devices;
    // "28 32 0:9 / /dev rw,relatime - devtmpfs devtmpfs rw,..."
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf("-");
        if (fields.size() < 3 || separator < 0 || separator + 1 >= fields.size() ||
            fields[separator + 1] != "devtmpfs")
            continue;
        const QList<QByteArray> numbers = fields[2].split(':');
        bool majorOk = false;
        bool minorOk = false;
        const unsigned major = numbers.value(0).toUInt(&majorOk);
        const unsigned minor = numbers.value(1).toUInt(&minorOk);
        if (numbers.size() == 2 && majorOk && minorOk)
            devices.insert(makedev(major, minor));
    }
    return devices;
}

} // namespace

bool SystemFolders::contains(const QByteArray &path, dev_t device)
{
    if (const auto known = m_known.find(device); known != m_known.end())
        return known->second;
    struct statfs system;
    if (::statfs(path.constData(), &system) != 0)
        return false; // gone, or not to be asked: the walk finds out
    const auto type = static_cast<unsigned long>(system.f_type);
    const bool pseudo = std::find(std::begin(pseudoFileSystems), std::end(pseudoFileSystems),
                                  type) != std::end(pseudoFileSystems) ||
                        (type == TMPFS_MAGIC && isDevtmpfs(device));
    m_known.emplace(device, pseudo);
    return pseudo;
}

bool SystemFolders::isDevtmpfs(dev_t device)
{
    if (!m_devtmpfs)
        m_devtmpfs = devtmpfsDevices();
    return m_devtmpfs->count(device) != 0;
}

} // namespace library
