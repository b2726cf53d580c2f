#pragma once

#include <QString>

// What a lock file beside the preferences says about the game holding it,
// as QLockFile writes it: the process id, its program's name, the host name,
// the machine's and the boot's ids, one a line.
//
// Only a lock that names a live game of this user on this host keeps a
// second start out. Anything else is stale, whatever is in it: an empty
// file (what a full disk leaves), garbage, a folder, a lock of another
// host or boot, a dead process or one that is not the game.

// The process id of the live game of this user on this host that the lock
// file at `lockPath` names, or 0 when it names none.
qint64 liveGameNamedBy(const QString &lockPath);

// Whether something other than a regular file stands at `lockPath` (a
// folder, a link, a FIFO...). QLockFile would open a FIFO and wait for a
// writer for ever.
bool isOddLockEntry(const QString &lockPath);

// Removes the stale lock at `lockPath`, whatever it is, unless a process
// still holds its lock file (the native lock QLockFile takes besides): a
// game that made it again in the meantime. True when nothing is there now.
bool removeStaleLock(const QString &lockPath);
