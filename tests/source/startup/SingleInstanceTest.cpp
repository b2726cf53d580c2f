// One game per preferences folder: the second start finds the first, asks
// it to come forward and gives way; a lock left by a game that is gone is
// taken over.
#include "Source/startup/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

TEST(SingleInstance, ASecondStartBringsTheFirstForwardAndGivesWay)
{
    QTemporaryDir folder;
    const QString preferences = folder.filePath(QStringLiteral("tonrix/Preferences.plist"));
    SingleInstance first(preferences);
    ASSERT_TRUE(first.claim());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    SingleInstance second(preferences);
    bool told = false;
    EXPECT_FALSE(second.claim(&told));
    EXPECT_TRUE(told);
    EXPECT_TRUE(asked.wait(5000));
    EXPECT_EQ(asked.count(), 1);

    // Another folder is another player's game.
    SingleInstance elsewhere(folder.filePath(QStringLiteral("other/Preferences.plist")));
    EXPECT_TRUE(elsewhere.claim());
}

TEST(SingleInstance, ALockLeftByAGameThatIsGoneIsTakenOver)
{
    QTemporaryDir folder;
    const QString preferences = folder.filePath(QStringLiteral("tonrix/Preferences.plist"));
    // A lock file as QLockFile writes it, of a process that no longer runs.
    pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    QDir().mkpath(folder.filePath(QStringLiteral("tonrix")));
    QFile lock(folder.filePath(QStringLiteral("tonrix/Tonrix.lock")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(qint64(gone)) + "\ntonrix\n" +
               QSysInfo::machineHostName().toUtf8() + '\n');
    lock.close();

    SingleInstance game(preferences);
    EXPECT_TRUE(game.claim());
}
