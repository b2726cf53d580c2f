/*
 * Picks a folder for sockets that is this user's and that group and others cannot write: the
 * session's runtime folder if it passes the check, else one in the temporary folder, held to the
 * same check.
 */
#include "Source/startup/PrivateRuntimeFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

bool isPrivateFolder(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // Reading by others is allowed: mode 0755 passes, 0775 does not.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString privateRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative path would depend on each start's working directory, so two starts could miss
    // each other.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) {
        if (isPrivateFolder(runtime))
            return QDir::cleanPath(runtime);
        qWarning("tonrix: the runtime folder %s is not this user's alone; using the game's own",
                 qPrintable(runtime));
    }
    const QString own =
        QDir::tempPath() + QStringLiteral("/tonrix-runtime-") + QString::number(::geteuid());
    if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST) {
        qWarning("tonrix: cannot make the folder %s: %s", qPrintable(own), std::strerror(errno));
        return {};
    }
    // Made by us just now or by an earlier game, unless someone else made it
    // first: then it is not used at all.
    if (!isPrivateFolder(own)) {
        qWarning(
            "tonrix: the folder %s is not this user's alone; no other start can find this game",
            qPrintable(own));
        // Given an empty folder, SingleInstance neither listens nor asks; the lock file alone then
        // keeps a second start out.
        return {};
    }
    return own;
}
