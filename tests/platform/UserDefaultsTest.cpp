// The preferences store: types through the file, defaults, damaged files
// and wrongly typed values, and writes interrupted by killing the writer.
#include <platform/PropertyList.h>
#include <platform/UserDefaults.h>
#include <platform/WholeFileWrite.h>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>

using platform::UserDefaults;

// Readable failures: a QVariant as its type and debug text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QVariant &value, std::ostream *out)
{
    // The test library finds PrintTo through the namespace of its argument, so it has to stand in
    // Qt's own namespace, which the macros around it open when Qt is built with one.
    QString text;
    // The temporary QDebug is destroyed at the end of this statement, so the text is complete when
    // the next line reads it.
    QDebug(&text) << value;
    *out << text.toStdString();
}
QT_END_NAMESPACE

namespace {

class UserDefaultsTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    // Built from folder, so it must be declared after it. The "tonrix" folder does not exist yet,
    // and the first write of a store has to create it.
    QString path = folder.filePath(QStringLiteral("tonrix/Preferences.plist"));

    static void writeFile(const QString &file, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        // Opening for writing empties an existing file, so a test can replace a good file with a
        // damaged one. A failure here returns from this function alone, not from the test.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    static QByteArray readFile(const QString &file)
    {
        QFile in(file);
        // A missing file and an empty one both give an empty array, so a test that compares
        // contents must first make sure there are some.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
};

QVariantMap everyType()
{
    // Integers are made as qlonglong because that is the type they are read back as, and the round
    // trip compares types too. The strings aim at what XML handles specially: markup characters,
    // "]]>", outer blanks, and carriage returns, which a parser turns into line feeds unless they
    // are written as character references.
    return {
        {QStringLiteral("Integer"), QVariant::fromValue<qlonglong>(42)},
        {QStringLiteral("Largest"),
         QVariant::fromValue<qlonglong>(std::numeric_limits<qint64>::max())},
        {QStringLiteral("Smallest"),
         QVariant::fromValue<qlonglong>(std::numeric_limits<qint64>::min())},
        {QStringLiteral("Real"), 0.1},
        {QStringLiteral("WholeReal"), 2.0},
        {QStringLiteral("True"), true},
        {QStringLiteral("False"), false},
        {QStringLiteral("String"), QStringLiteral("Motörhead & <Friends> \"live\"")},
        {QStringLiteral("Empty"), QStringLiteral("")},
        {QStringLiteral("Lines"), QStringLiteral("one\r\ntwo\tthree\n]]> \x7f\r")},
        {QStringLiteral("Key\rwith a return"), QStringLiteral("\r")},
        {QStringLiteral(" Padded "), QStringLiteral("  both ends \n")},
        {QStringLiteral("Beyond the BMP"), QString::fromUtf8("\xF0\x9F\x8E\xB5 caf\xC3\xA9")},
        {QStringLiteral("Date"), QDateTime(QDate(2014, 1, 7), QTime(12, 0), QTimeZone::utc())},
        {QStringLiteral("Data"), QByteArray("\x00\x01\xfe\xff", 4)},
        {QStringLiteral("HallOfFame"),
         QVariantMap{{QStringLiteral("7A2F-10"),
                      QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Ann")},
                                               {QStringLiteral("Score"),
                                                QVariant::fromValue<qlonglong>(930)}},
                                   QVariantMap{}}},
                     {QStringLiteral("EmptyList"), QVariantList{}}}},
    };
}

TEST_F(UserDefaultsTest, EveryTypeRoundTripsThroughTheFile)
{
    const QVariantMap values = everyType();
    {
        UserDefaults defaults(path);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            defaults.setObject(it.value(), it.key());
        EXPECT_TRUE(defaults.lastError().isEmpty());
    }
    // The writing object is gone, so what this one knows can only come from the file.
    UserDefaults reread(path);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariant value = reread.objectForKey(it.key());
        EXPECT_EQ(value, it.value()) << it.key().toStdString();
        // Comparing two QVariants converts between number types, so a stored 2.0 that came back as
        // the integer 2 would still be equal. The type check catches that.
        EXPECT_EQ(value.metaType(), it.value().metaType()) << it.key().toStdString();
    }
    // The single lookups cannot notice a surplus key; comparing the whole table does.
    EXPECT_EQ(reread.persistentDomain(), values);
}

TEST_F(UserDefaultsTest, PythonPlistlibReadsTheSameTypes)
{
    {
        UserDefaults defaults(path);
        const QVariantMap values = everyType();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            defaults.setObject(it.value(), it.key());
    }
    QProcess python;
    // The script maps each top-level key to the name of its Python type and adds some values under
    // names that start with an underscore. With -c the path arrives as sys.argv[1]. Joining
    // dictionaries with | needs Python 3.9 or later.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import plistlib, sys, json\n"
                                 "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
                                 "print(json.dumps({k: type(v).__name__ for k, v in d.items()} | "
                                 "{'_score': d['HallOfFame']['7A2F-10'][0]['Score'], '_largest': "
                                 "d['Largest'], '_string': d['String'], '_lines': d['Lines']}))\n"),
                  path});
    // Also fails when python3 cannot be started.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject types = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    const std::pair<const char *, const char *> expected[] = {
        {"Integer", "int"},     {"Largest", "int"}, {"Smallest", "int"},  {"Real", "float"},
        {"WholeReal", "float"}, {"True", "bool"},   {"False", "bool"},    {"String", "str"},
        {"Empty", "str"},       {"Lines", "str"},   {"Date", "datetime"}, {"Data", "bytes"},
        {"HallOfFame", "dict"}};
    for (const auto &[key, type] : expected)
        EXPECT_EQ(types.value(QLatin1String(key)).toString(), QLatin1String(type)) << key;
    EXPECT_EQ(types.value(QStringLiteral("_score")).toInt(), 930);
    // The JSON number is compared as a double. The largest 64-bit integer has no exact double, and
    // both sides round to the same value, 2^63.
    EXPECT_EQ(types.value(QStringLiteral("_largest")).toDouble(), 9223372036854775807.0);
    EXPECT_EQ(types.value(QStringLiteral("_string")).toString(),
              everyType().value(QStringLiteral("String")).toString());
    EXPECT_EQ(types.value(QStringLiteral("_lines")).toString(),
              everyType().value(QStringLiteral("Lines")).toString());
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerButAreNeverWritten)
{
    UserDefaults defaults(path);
    defaults.registerDefaults(
        {{QStringLiteral("MusicSampleTime"), 15},
         {QStringLiteral("MusicFadeInTime"), 1.5},
         {QStringLiteral("DefaultHallOfFame"), QVariantList{QStringLiteral("x")}}});
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("MusicSampleTime")), 15);
    EXPECT_DOUBLE_EQ(defaults.floatForKey(QStringLiteral("MusicFadeInTime")), 1.5);
    EXPECT_FALSE(QFile::exists(path)); // reading writes nothing

    defaults.setInteger(20, QStringLiteral("MusicSampleTime"));
    defaults.setInteger(10, QStringLiteral("numberOfQuestions"));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("MusicSampleTime")), 20);

    // Nothing is registered on this object, so a default that had slipped into the file would
    // appear among its keys.
    UserDefaults reread(path); // a restart: no defaults registered yet
    EXPECT_EQ(reread.persistentDomain().keys(), (QStringList{QStringLiteral("MusicSampleTime"),
                                                             QStringLiteral("numberOfQuestions")}));
    EXPECT_FALSE(readFile(path).contains("DefaultHallOfFame"));

    // Takes away the stored 20 only; the registered 15 lies beneath it and answers again.
    defaults.removeObject(QStringLiteral("MusicSampleTime"));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("MusicSampleTime")),
              15); // the default shows again
}

TEST_F(UserDefaultsTest, MissingKeysReadAsNothing)
{
    UserDefaults defaults(path);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Nope")), 0);
    EXPECT_EQ(defaults.floatForKey(QStringLiteral("Nope")), 0.0);
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("Nope")));
    // Null, not merely empty, so a missing name can be told from a stored empty one.
    EXPECT_TRUE(defaults.stringForKey(QStringLiteral("Nope")).isNull());
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("Nope")).isValid());
    // A file that does not exist counts as a fresh start, not as damage.
    EXPECT_FALSE(defaults.fileWasDamaged());
}

TEST_F(UserDefaultsTest, RealsReadAsIntegersTruncatedAndHeldInRange)
{
    UserDefaults defaults(path);
    // Fractions are cut towards zero, so -9.9 gives -9 and not -10. 1e19 lies above 2^63, about
    // 9.22e18, and converting such a double to a 64-bit integer is undefined in C++, so the limits
    // must be applied before the conversion. The last row is 2^63 - 1024, the nearest double below
    // the limit, and must come through unchanged.
    const struct
    {
        double stored;
        qint64 read;
    } cases[] = {
        {9.9, 9},
        {-9.9, -9},
        {1e19, std::numeric_limits<qint64>::max()},
        {-1e19, std::numeric_limits<qint64>::min()},
        {9223372036854774784.0, 9223372036854774784}, // the last double inside
    };
    for (const auto &c : cases) {
        defaults.setObject(c.stored, QStringLiteral("MusicSampleTime"));
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("MusicSampleTime")), c.read) << c.stored;
    }
}

TEST_F(UserDefaultsTest, WronglyTypedValueReadsAsMissingForThatKeyAlone)
{
    // The file is well formed and only some values have the wrong type, so it must not count as
    // damaged. Some of these keys get a default below and others none, which shows both ways a
    // wrong type can read.
    writeFile(path, R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>MusicSampleTime</key><string>abc</string>
  <key>iTunesMusicLibraryPath</key><integer>5</integer>
  <key>MusicFadeInTime</key><dict/>
  <key>MusicFadeSteps</key><real>9.9</real>
  <key>MaxPointsPerQuestion</key><true/>
  <key>MusicFadeOutTime</key><integer>2</integer>
  <key>LastHallOfFameName</key><string>Ann</string>
</dict></plist>)");
    UserDefaults defaults(path);
    defaults.registerDefaults(
        {{QStringLiteral("MusicSampleTime"), 15},
         {QStringLiteral("iTunesMusicLibraryPath"), QStringLiteral("~/Music/x.xml")}});
    EXPECT_FALSE(defaults.fileWasDamaged());
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("MusicSampleTime")),
              15); // the default, not "abc"
    // The stored integer 5 is not turned into the text "5"; the default path answers instead.
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("iTunesMusicLibraryPath")),
              QStringLiteral("~/Music/x.xml"));
    // A dictionary is no number, and without a registered default the answer is zero.
    EXPECT_EQ(defaults.floatForKey(QStringLiteral("MusicFadeInTime")), 0.0);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("MusicFadeSteps")), 9); // numbers convert
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("MaxPointsPerQuestion")), 1);
    EXPECT_DOUBLE_EQ(defaults.floatForKey(QStringLiteral("MusicFadeOutTime")), 2.0);
    // The same integer 2 that was just read as a real is missing when asked for as a string.
    EXPECT_TRUE(defaults.stringForKey(QStringLiteral("MusicFadeOutTime")).isNull());
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("LastHallOfFameName")), QStringLiteral("Ann"));
    // The untyped read still hands out what is stored, so a wrong type is hidden from the typed
    // reads only and is not deleted.
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("MusicSampleTime")).toString(),
              QStringLiteral("abc"));
}

TEST_F(UserDefaultsTest, DamagedFileReadsEmptyAndIsKeptAsideBeforeTheFirstWrite)
{
    // Three kinds of damage: a file cut off in the middle of an element, sound XML whose root is
    // an array, and bytes that are no XML at all.
    const QByteArray damaged[] = {
        "<?xml version=\"1.0\"?><plist "
        "version=\"1.0\"><dict><key>numberOfQuestions</key><integer>1",
        "<plist version=\"1.0\"><array><integer>1</integer></array></plist>", // root not a
                                                                              // dictionary
        QByteArray("\xff\xfe garbage", 10),
    };
    for (int i = 0; i < 3; ++i) {
        // Overwrites the good file that the round before left behind, while the copies put aside
        // stay in the folder and make the next one need a new name.
        writeFile(path, damaged[i]);
        UserDefaults defaults(path);
        defaults.registerDefaults({{QStringLiteral("numberOfQuestions"), 10}});
        EXPECT_TRUE(defaults.fileWasDamaged());
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("numberOfQuestions")), 10);
        EXPECT_EQ(readFile(path), damaged[i]); // reading leaves it alone

        // The first write has to move the damaged file away before the new one takes its place, or
        // its contents would be lost.
        defaults.setInteger(5, QStringLiteral("numberOfQuestions"));
        // The first copy has no number and the next ones count from 2: i = 0 gives ".damaged", i =
        // 1 gives ".damaged.2", i = 2 gives ".damaged.3".
        const QString aside =
            path + (i == 0 ? QStringLiteral(".damaged") : QStringLiteral(".damaged.%1").arg(i + 1));
        EXPECT_EQ(readFile(aside), damaged[i]) << i;
        EXPECT_EQ(UserDefaults(path).integerForKey(QStringLiteral("numberOfQuestions")), 5);
    }
}

TEST_F(UserDefaultsTest, RefusesWhatAPropertyListCannotHold)
{
    UserDefaults defaults(path);
    defaults.setInteger(3, QStringLiteral("Kept"));
    const QByteArray before = readFile(path);
    // A point inside a list, a null inside a dictionary, a year of five digits, and a number above
    // the signed 64-bit range. The first two show that nested values are checked as well.
    const QVariant unstorable[] = {
        QVariantList{1, QPoint(1, 2)},
        QVariantMap{{QStringLiteral("Null"), QVariant()}},
        QDateTime(QDate(10000, 1, 1), QTime(0, 0), QTimeZone::utc()),
        QVariant::fromValue<qulonglong>(std::numeric_limits<qulonglong>::max()),
    };
    for (const QVariant &value : unstorable) {
        defaults.setObject(value, QStringLiteral("Odd"));
        EXPECT_FALSE(defaults.lastError().isEmpty());
        // A refused value is not kept in memory either. This differs from a failed write, where
        // the new value still counts for the running program.
        EXPECT_FALSE(defaults.objectForKey(QStringLiteral("Odd")).isValid());
    }
    EXPECT_EQ(readFile(path), before);
}

TEST_F(UserDefaultsTest, WhatIsReadAfterAWriteIsWhatARestartReads)
{
    // A pasted name with a control character, an int, a string list, a
    // date with milliseconds: each reads back in the form the file gives.
    const QString pasted =
        QStringLiteral("Ann") + QChar(0x1b) + QStringLiteral("[0m") + QChar(0xD800);
    UserDefaults defaults(path);
    defaults.setObject(QVariantList{QVariantMap{{QStringLiteral("Name"), pasted}}},
                       QStringLiteral("Table"));
    defaults.setObject(int(7), QStringLiteral("Int"));
    defaults.setObject(QStringList{QStringLiteral("a"), QStringLiteral("b")},
                       QStringLiteral("List"));
    defaults.setObject(QDateTime(QDate(2020, 2, 29), QTime(23, 59, 59, 999), QTimeZone::utc()),
                       QStringLiteral("Date"));
    EXPECT_TRUE(defaults.lastError().isEmpty()) << defaults.lastError().toStdString();

    // Read from the object that did the writing, so a value kept in the form it was passed in,
    // such as an int, would differ from what the file gives.
    const QVariantMap now = defaults.persistentDomain();
    const QVariantMap restarted = UserDefaults(path).persistentDomain();
    EXPECT_EQ(now, restarted);
    // Equality alone would let an int pass for a 64-bit integer, so the types are compared as
    // well.
    for (const QString &key : now.keys())
        EXPECT_EQ(now.value(key).metaType(), restarted.value(key).metaType()) << key.toStdString();
    const QString stored = restarted.value(QStringLiteral("Table"))
                               .toList()
                               .value(0)
                               .toMap()
                               .value(QStringLiteral("Name"))
                               .toString();
    // The escape character and the lone surrogate each become one replacement character, while
    // "[0m" is ordinary text and stays.
    EXPECT_EQ(stored, QStringLiteral("Ann") + QChar(QChar::ReplacementCharacter) +
                          QStringLiteral("[0m") + QChar(QChar::ReplacementCharacter));
}

TEST_F(UserDefaultsTest, UnwritableFolderStillChangesTheValueForThisRunAndSaysWhy)
{
    const QString blocker = folder.filePath(QStringLiteral("blocker"));
    // A plain file in the place of the folder makes creating the folder fail even for root, which
    // would not be stopped by missing permissions.
    writeFile(blocker, "a file where a folder should be");
    const QString blocked = blocker + QStringLiteral("/Preferences.plist");
    UserDefaults defaults(blocked);
    defaults.setInteger(3, QStringLiteral("Key"));
    defaults.setInteger(4, QStringLiteral("Gone"));
    // The removal cannot be written to disk either, yet the key must stay gone for this run.
    defaults.removeObject(QStringLiteral("Gone"));
    EXPECT_FALSE(defaults.lastError().isEmpty());
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Key")), 3); // no springing back
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("Gone")).isValid());

    // Once the folder can be made, the next write stores the whole table.
    ASSERT_TRUE(QFile::remove(blocker));
    // Changes one key only, but the value 3 from the failed writes must reach the disk with it,
    // and the removed key must not return.
    defaults.setInteger(5, QStringLiteral("Later"));
    EXPECT_TRUE(defaults.lastError().isEmpty()) << defaults.lastError().toStdString();
    EXPECT_EQ(UserDefaults(blocked).persistentDomain(),
              (QVariantMap{{QStringLiteral("Key"), QVariant::fromValue<qlonglong>(3)},
                           {QStringLiteral("Later"), QVariant::fromValue<qlonglong>(5)}}));
}

TEST_F(UserDefaultsTest, KeyIsRemovedUnderTheSameCleanedNameItWasStoredUnder)
{
    const QString key = QStringLiteral("Pasted") + QChar(0x1b); // stored as "Pasted\uFFFD"
    UserDefaults defaults(path);
    defaults.setInteger(1, key);
    ASSERT_EQ(defaults.persistentDomain().size(), 1);
    // The caller passes the raw key again. Removing has to clean it just as storing did, or it
    // would look for a name that is not in the table.
    defaults.removeObject(key);
    EXPECT_TRUE(defaults.persistentDomain().isEmpty());
    EXPECT_TRUE(UserDefaults(path).persistentDomain().isEmpty());
}

TEST(StandardUserDefaultsTest, LivesInTheConfigurationFolderOfTheTest)
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Stops the test before it touches the shared store when no configuration folder has been set
    // for it.
    ASSERT_FALSE(config.isEmpty());
    EXPECT_EQ(UserDefaults::standardPath(), config + QStringLiteral("/tonrix/Preferences.plist"));
    UserDefaults::standardUserDefaults().registerDefaults({{QStringLiteral("A"), 1}});

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Preferences.plist"));
    // Moves the shared store to another file. The value registered above must move with it, while
    // stored values come from the new path.
    UserDefaults::setStandardUserDefaultsPath(path);
    UserDefaults &moved = UserDefaults::standardUserDefaults();
    EXPECT_EQ(moved.path(), path);
    EXPECT_EQ(moved.integerForKey(QStringLiteral("A")), 1); // defaults kept
    moved.setInteger(2, QStringLiteral("B"));
    EXPECT_TRUE(QFile::exists(path));
    // The shared store outlives this test, so it goes back to its standard path before the
    // temporary folder is removed.
    UserDefaults::setStandardUserDefaultsPath({});
    EXPECT_EQ(UserDefaults::standardUserDefaults().path(), UserDefaults::standardPath());
}

// The writer rewrites a whole table over and over and is killed at random
// moments; whatever is on disk must be one whole table.
TEST_F(UserDefaultsTest, KilledWriterLeavesAWholeOldOrNewTable)
{
    // Zero is no valid generation, as the writer counts from 1, so the first round is counted as a
    // change.
    qint64 lastGeneration = 0;
    int generationsSeen = 0;
    for (int round = 0; round < 25; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(PLATFORM_TEST_HELPER), {QStringLiteral("write-loop"), path});
        ASSERT_TRUE(writer.waitForStarted());
        // Kill after one to three whole writes, at a random moment of the next:
        // waiting for writes rather than a fixed time keeps the generations
        // varied however slow the machine is.
        const int writesToWaitFor = QRandomGenerator::global()->bounded(1, 4);
        for (int written = 0; written < writesToWaitFor;) {
            // Several lines may already be buffered, so these are used up before waiting for more;
            // waiting first could block although enough writes are done.
            if (writer.canReadLine())
                written += writer.readLine().startsWith("written") ? 1 : 0;
            else
                ASSERT_TRUE(writer.waitForReadyRead(30000));
        }
        // Spreads the kill over up to 20 ms after the last counted write, so that it hits
        // different points of the writing.
        QThread::usleep(QRandomGenerator::global()->bounded(20000));
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        // The file is read only once the process is really gone, so nothing can change it during
        // the checks.
        ASSERT_TRUE(writer.waitForFinished(30000));

        // Reads the file directly and not through UserDefaults, which would hide damage by
        // answering with an empty table.
        const std::optional<QVariant> root = platform::readPropertyList(path);
        ASSERT_TRUE(root) << "round " << round;
        const QVariantMap hall = root->toMap().value(QStringLiteral("HallOfFame")).toMap();
        const qint64 generation = hall.value(QStringLiteral("Generation")).toLongLong();
        const QVariantList table = hall.value(QStringLiteral("Table")).toList();
        // At least one write was finished before the kill, so a table must be there; a missing
        // number would read as 0.
        ASSERT_GE(generation, 1);
        ASSERT_EQ(table.size(), 300);
        // Entries from two writes in one file would carry different numbers.
        for (const QVariant &entry : table)
            ASSERT_EQ(entry.toMap().value(QStringLiteral("Generation")).toLongLong(), generation);
        if (generation != lastGeneration)
            ++generationsSeen;
        lastGeneration = generation;
        // The writers of all rounds use the same path, so a copy put aside would mean that one of
        // them found a broken file at its first write.
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".damaged")));
    }
    // The first round counts as one, so at least one later round must have left a different
    // generation. Otherwise the kills would have met the same state each time.
    EXPECT_GT(generationsSeen, 1);
}

} // namespace

// A full disk at each step of a write: the old file stays whole, byte for
// byte, no temporary copy is left, and the reason is told.
TEST_F(UserDefaultsTest, FullDiskAtAnyStepOfAWriteKeepsTheOldFile)
{
    using platform::WriteStep;
    for (const WriteStep failing : {WriteStep::Create, WriteStep::Write, WriteStep::Sync,
                                    WriteStep::Close, WriteStep::Rename}) {
        SCOPED_TRACE(int(failing));
        // Each step starts without a folder, so nothing left by the step before can affect the
        // file list below.
        QDir(QFileInfo(path).absolutePath()).removeRecursively();
        {
            UserDefaults defaults(path);
            defaults.setObject(QStringLiteral("Ann"), QStringLiteral("LastHallOfFameName"));
            defaults.setObject(QVariantMap{{QStringLiteral("1-10"),
                                            QVariantList{QVariantMap{
                                                {QStringLiteral("Name"), QStringLiteral("Ann")}}}}},
                               QStringLiteral("HallOfFame"));
        }
        const QByteArray before = readFile(path);
        // An empty result would make the later comparison true even if the file had vanished.
        ASSERT_FALSE(before.isEmpty());

        UserDefaults defaults(path);
        // The hook is asked at each step and returns an error number to make it fail, or 0 to let
        // it pass. It is shared by all stores, so it is taken out again right after the one write
        // under test.
        platform::setWriteFaultForTesting(
            [failing](WriteStep step) { return step == failing ? ENOSPC : 0; });
        defaults.setObject(QStringLiteral("Bob"), QStringLiteral("LastHallOfFameName"));
        platform::setWriteFaultForTesting({});

        EXPECT_TRUE(defaults.lastError().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << defaults.lastError().toStdString();
        EXPECT_EQ(readFile(path), before);
        // The list must hold the preferences file alone; a leftover temporary copy would be a
        // second entry.
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files),
                  QStringList{QStringLiteral("Preferences.plist")});
        // The running program goes on with the new value although the disk still holds the old
        // one.
        EXPECT_EQ(defaults.stringForKey(QStringLiteral("LastHallOfFameName")),
                  QStringLiteral("Bob"));
        EXPECT_EQ(UserDefaults(path).stringForKey(QStringLiteral("LastHallOfFameName")),
                  QStringLiteral("Ann"));
        EXPECT_FALSE(UserDefaults(path).fileWasDamaged());

        // Room again: the next write stores the whole table.
        defaults.setInteger(1, QStringLiteral("Later"));
        EXPECT_TRUE(defaults.lastError().isEmpty()) << defaults.lastError().toStdString();
        // "Bob" was not set again; it reaches the disk with the write of the other key.
        EXPECT_EQ(UserDefaults(path).stringForKey(QStringLiteral("LastHallOfFameName")),
                  QStringLiteral("Bob"));
    }
}

TEST_F(UserDefaultsTest, TemporaryCopiesOfAKilledWriteAreRemovedAtTheNextStart)
{
    UserDefaults(path).setInteger(1, QStringLiteral("Key"));
    // Three neighbours whose names begin with the name of the preferences file. Only this one,
    // with six letters and digits after the dot, looks like a temporary copy; the others have
    // longer endings and must survive.
    const QString stale = path + QStringLiteral(".a1B2c3");
    const QString damaged = path + QStringLiteral(".damaged");
    const QString other = path + QStringLiteral(".backup-1");
    for (const QString &file : {stale, damaged, other})
        writeFile(file, "<plist>");
    // No write follows, so the cleaning up must not depend on one.
    UserDefaults defaults(path);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Key")), 1);
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(damaged));
    EXPECT_TRUE(QFile::exists(other));
}

// The same on a real full disk: a tmpfs of 64 KiB in a mount namespace of
// the helper's own (as root only; said loudly when skipped).
TEST_F(UserDefaultsTest, RealFullDiskKeepsTheOldFile)
{
    // The helper mounts its small disk over this folder in a namespace of its own. The mount is
    // not seen here, and the folder can be removed as usual.
    const QString mountPoint = folder.filePath(QStringLiteral("tiny"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    QProcess helper;
    helper.start(QStringLiteral(PLATFORM_TEST_HELPER), {QStringLiteral("full-disk"), mountPoint});
    ASSERT_TRUE(helper.waitForFinished(60000));
    const QString said = QString::fromLocal8Bit(helper.readAllStandardOutput()).trimmed();
    // The helper ends with 77 when it may not create the namespace or the mount, and prints the
    // reason, which goes into the skip message.
    if (helper.exitCode() == 77)
        GTEST_SKIP() << "SKIPPED the real full disk: " << said.toStdString();
    // 0 means that the helper found the old file unchanged and an error reported. Other codes
    // stand for a failed check or a file it could not open, and its output gives the sizes and
    // file names.
    EXPECT_EQ(helper.exitCode(), 0) << said.toStdString();
}
