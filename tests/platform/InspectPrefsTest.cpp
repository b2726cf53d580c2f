// tonrix-inspect prefs prints the stored preferences, never the defaults.
#include <platform/UserDefaults.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Starts the inspect program as a child process whose configuration folder is a temporary one, and
// judges it by its exit code and its two output streams. One preferences file goes through three
// states, first missing, then written by UserDefaults, then damaged, and a new process reads each
// state from disk.
struct InspectRun
{
    int exitCode;
    QString out;
    QString err;
};

InspectRun inspectPrefs(const QString &configHome)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only this variable is replaced; the child keeps the rest of the environment but looks for
    // its preferences in the test's folder.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TONRIX_INSPECT), {QStringLiteral("prefs")});
    process.waitForFinished(30000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(InspectPrefsTest, PrintsStoredValuesAsJson)
{
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("tonrix/Preferences.plist"));
    EXPECT_EQ(inspectPrefs(home.path()).out.trimmed(), QStringLiteral("{}")); // no file yet

    {
        platform::UserDefaults defaults(path);
        // Registered only to show below that a default does not reach the output.
        defaults.registerDefaults({{QStringLiteral("MusicSampleTime"), 15}});
        defaults.setInteger(10, QStringLiteral("numberOfQuestions"));
        defaults.setObject(2.0, QStringLiteral("MusicFadeInTime"));
        defaults.setObject(QStringLiteral("Ann"), QStringLiteral("LastHallOfFameName"));
        defaults.setObject(true, QStringLiteral("Flag"));
    }
    const InspectRun run = inspectPrefs(home.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Spaces and line breaks go, so the checks do not depend on the JSON layout; no value looked
    // for contains either.
    const QString out = QString(run.out).remove(u' ').remove(u'\n');
    EXPECT_TRUE(out.contains(QStringLiteral("\"numberOfQuestions\":10"))) << run.out.toStdString();
    // A whole real keeps its ".0", which sets it apart from the integer 10.
    EXPECT_TRUE(out.contains(QStringLiteral("\"MusicFadeInTime\":2.0"))) << run.out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("\"LastHallOfFameName\":\"Ann\"")))
        << run.out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("\"Flag\":true"))) << run.out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("MusicSampleTime")));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The dictionary is never closed, so the file cannot be parsed. The program must then print
    // nothing as a result and tell the place of the error on the error stream.
    file.write("<plist version=\"1.0\"><dict><key>a</key>");
    file.close();
    const InspectRun damaged = inspectPrefs(home.path());
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_TRUE(damaged.out.isEmpty());
    EXPECT_TRUE(damaged.err.contains(QStringLiteral("line "))) << damaged.err.toStdString();
}

} // namespace
