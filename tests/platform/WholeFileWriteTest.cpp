// Whole-file writes and what killed ones leave: each write of a file
// removes the dead temporary copies of that file, and nothing else.
#include <platform/WholeFileWrite.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QByteArray readFile(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

bool writeFile(const QString &file, const QByteArray &bytes)
{
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// The copies a killed write leaves beside the file, as the helper leaves
// them: killed at its rename.
QStringList copiesLeftBy(const QString &path)
{
    QProcess writer;
    writer.start(QStringLiteral(PLATFORM_TEST_HELPER),
                 {QStringLiteral("killed-before-rename"), path});
    if (!writer.waitForFinished(30000) || writer.exitStatus() != QProcess::CrashExit)
        return {};
    const QFileInfo info(path);
    return info.dir().entryList({info.fileName() + QStringLiteral(".??????")}, QDir::Files);
}

} // namespace

TEST(WholeFileWrite, WriteRemovesTheCopiesAKilledWriteOfThatFileLeft)
{
    QTemporaryDir folder;
    for (const char *name : {"Preferences.plist", "Tonrix Library.xml"}) {
        SCOPED_TRACE(name);
        const QString path = folder.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(platform::writeWholeFile(path, "old"));
        const QStringList left = copiesLeftBy(path);
        ASSERT_EQ(left.size(), 1) << "the killed write leaves its copy";
        EXPECT_EQ(readFile(folder.filePath(left.front())), "never renamed");
        EXPECT_EQ(readFile(path), "old");

        ASSERT_TRUE(platform::writeWholeFile(path, "new"));
        EXPECT_EQ(readFile(path), "new");
        EXPECT_EQ(QDir(folder.path())
                      .entryList(QDir::Files | QDir::Hidden)
                      .join(QStringLiteral(", "))
                      .toStdString(),
                  name)
            << "and the next write removes it, leaving none of its own";
        QFile::remove(path);
    }
}

// What looks like a leftover but is not one of this file's dead copies.
TEST(WholeFileWrite, WriteLeavesEverythingElseBesideTheFile)
{
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    const QString path = folder.filePath(QStringLiteral("Preferences.plist"));
    const auto at = [&](const char *name) { return folder.filePath(QString::fromLatin1(name)); };
    const QString dead = at("Preferences.plist.a1B2c3");
    ASSERT_TRUE(writeFile(dead, "dead"));
    QStringList kept;
    const auto keep = [&](const char *name, bool made) {
        ASSERT_TRUE(made) << name;
        kept.push_back(QString::fromLatin1(name));
    };
    keep("Preferences.plist.damaged", writeFile(at("Preferences.plist.damaged"), "x"));
    keep("Preferences.plist.a1B2c", writeFile(at("Preferences.plist.a1B2c"), "x"));
    keep("Preferences.plist.a1B2c34", writeFile(at("Preferences.plist.a1B2c34"), "x"));
    keep("Preferences.plist.a1-2c3", writeFile(at("Preferences.plist.a1-2c3"), "x"));
    keep("Preferences.plistXa1B2c3", writeFile(at("Preferences.plistXa1B2c3"), "x"));
    keep("Tonrix Library.xml.a1B2c3", writeFile(at("Tonrix Library.xml.a1B2c3"), "x"));
    keep("Preferences.plist.Folder", QDir().mkdir(at("Preferences.plist.Folder")));
    keep("Preferences.plist.FIFO00",
         ::mkfifo(QFile::encodeName(at("Preferences.plist.FIFO00")), 0600) == 0);
    // A link named like a copy: neither it nor what it names is touched.
    const QString target = elsewhere.filePath(QStringLiteral("precious"));
    ASSERT_TRUE(writeFile(target, "precious"));
    keep("Preferences.plist.L1nk00", QFile::link(target, at("Preferences.plist.L1nk00")));
    // A copy a live write is still making holds its lock.
    ASSERT_TRUE(writeFile(at("Preferences.plist.L1ve00"), "live"));
    const int live = ::open(QFile::encodeName(at("Preferences.plist.L1ve00")), O_RDONLY);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    kept.push_back(QStringLiteral("Preferences.plist.L1ve00"));
    // Another user's file (only root can make one).
    if (::geteuid() == 0) {
        ASSERT_TRUE(writeFile(at("Preferences.plist.Other0"), "x"));
        ASSERT_EQ(::chown(QFile::encodeName(at("Preferences.plist.Other0")), 65534, 65534), 0);
        kept.push_back(QStringLiteral("Preferences.plist.Other0"));
    }

    ASSERT_TRUE(platform::writeWholeFile(path, "new"));
    ::close(live);
    EXPECT_FALSE(QFileInfo::exists(dead));
    for (const QString &name : kept)
        EXPECT_TRUE(QFileInfo(folder.filePath(name)).exists() ||
                    QFileInfo(folder.filePath(name)).isSymLink())
            << name.toStdString();
    EXPECT_EQ(readFile(target), "precious");
    EXPECT_EQ(readFile(path), "new");
}

// A file written a piece at a time replaces the old one only when it is
// committed whole: a writer given up, or one whose write fails halfway
// (a disk filling up), leaves the old file and no copy.
TEST(WholeFileWrite, PiecesReplaceTheFileOnlyWhenCommittedWhole)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Tonrix Library.xml"));
    const auto filesThere = [&] {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).join(u',').toStdString();
    };
    ASSERT_TRUE(platform::writeWholeFile(path, "old"));
    {
        platform::WholeFileWriter abandoned(path);
        ASSERT_TRUE(abandoned.append("half of "));
        EXPECT_EQ(readFile(path), "old");
    }
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(filesThere(), "Tonrix Library.xml");

    platform::setWriteFaultForTesting(
        [](platform::WriteStep step) { return step == platform::WriteStep::Write ? ENOSPC : 0; });
    {
        platform::WholeFileWriter full(path);
        EXPECT_FALSE(full.append("no room "));
        EXPECT_FALSE(full.append("for this"));
        QString error;
        EXPECT_FALSE(full.commit(&error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("writing "))) << error.toStdString();
    }
    platform::setWriteFaultForTesting({});
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(filesThere(), "Tonrix Library.xml");

    const QByteArray large(5 << 20, 'x'); // past the point where the disk is set to work
    platform::WholeFileWriter writer(path);
    for (const QByteArrayView piece : {QByteArrayView("new "), QByteArrayView(large),
                                       QByteArrayView(""), QByteArrayView(" end")})
        ASSERT_TRUE(writer.append(piece));
    QString error;
    ASSERT_TRUE(writer.commit(&error)) << error.toStdString();
    EXPECT_EQ(readFile(path), "new " + large + " end");
    EXPECT_EQ(filesThere(), "Tonrix Library.xml");
}
