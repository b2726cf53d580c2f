/*
 * Drives a store of high-score lists, one per pair of playlist and question count, against real
 * preference files in a temporary folder. Most tests put a table or a default table into the
 * preferences, let the store load it on first use, then compare what it returns with what a second
 * reader finds on disk. The store reads its table once, so the order of preparing preferences,
 * creating the store and resetting it decides what a test sees. The last part runs the same
 * executable as a child process, kills it during a write and checks that a whole file is left.
 */
#include "Source/halloffame/HallOfFameController.h"

#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Scores = std::vector<qint64>;

const QVariant playlistID = QVariant::fromValue<qlonglong>(325);
const QVariant twentyQuestions = QVariant::fromValue<qlonglong>(20);
// Must match the two constants above: playlist first, then the number of questions. Look-ups pass
// them the other way round, questions before playlist.
const QString key = u"325-20"_s;

// The score is a QVariant rather than a number so that a test can also build an entry with a score
// of the wrong type, such as the text "100".
QVariantMap entryDictionary(const QString &name, const QVariant &score)
{
    return {{u"Name"_s, name}, {u"Score"_s, score}};
}

// A list as the preferences hold it: "P0", "P1", ... with the given scores.
QVariantList storedList(const Scores &scores, const QString &prefix = u"P"_s)
{
    QVariantList list;
    for (std::size_t i = 0; i < scores.size(); ++i)
        list.append(entryDictionary(prefix + QString::number(i),
                                    QVariant::fromValue<qlonglong>(scores[i])));
    return list;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the contents.
Scores scoresOf(const HallOfFameController::List &list)
{
    Scores scores;
    for (const HallOfFameController::Entry &entry : list)
        scores.push_back(entry.score());
    return scores;
}

QStringList namesOf(const HallOfFameController::List &list)
{
    QStringList names;
    for (const HallOfFameController::Entry &entry : list)
        names.append(entry.name());
    return names;
}

// Exactly ten entries: the length from which a new score has to beat the tenth one, here 40, to be
// admitted.
const Scores tenDownTo40 = {130, 120, 110, 100, 90, 80, 70, 60, 50, 40};

// Preferences in a folder of the test's own, and a store on them. The file
// is re-read through a second preferences object where a test needs to see
// what reached the disk.
class HallOfFameTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a folder that
    // could not be created.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString preferencesPath() const { return m_folder.filePath(u"Preferences.plist"_s); }

    // Created on first use, so that a test can put a file of its own at the path beforehand, as
    // DamagedTableKeepsEveryUsableEntry does.
    platform::UserDefaults &defaults()
    {
        if (!m_defaults)
            m_defaults = std::make_unique<platform::UserDefaults>(preferencesPath());
        return *m_defaults;
    }

    // Built on defaults() at the first call and then kept. A test that wants the preferences read
    // again calls m_store.reset() first; the next call builds a new store on the same preferences
    // object.
    HallOfFameController &store()
    {
        if (!m_store)
            m_store = std::make_unique<HallOfFameController>(defaults());
        return *m_store;
    }

    void registerDefaultTable(const QVariant &table)
    {
        defaults().registerDefaults({{u"DefaultHallOfFame"_s, table}});
    }

    // Replaces the whole table, not one list in it. Call it before the store is first used or
    // after m_store.reset(), because a store that has loaded its table does not notice the change.
    void storeTable(const QVariantMap &table) { defaults().setObject(table, u"HallOfFame"_s); }

    // What a restart would read from the file under "HallOfFame".
    QVariant tableOnDisk() const
    {
        // If nothing is stored under the name, the result is an invalid QVariant, which the
        // callers' toMap() turns into an empty map.
        return platform::UserDefaults(preferencesPath()).persistentDomain().value(u"HallOfFame"_s);
    }

    QTemporaryDir m_folder;
    std::unique_ptr<platform::UserDefaults> m_defaults;
    // Declared after m_defaults and therefore destroyed before it, since the store is built on a
    // reference to that object. Tests that reset both keep the same order.
    std::unique_ptr<HallOfFameController> m_store;
};

// One call of registerName: the stored list, the score entered, the expected return value and the
// expected list afterwards. The place counts from 0.
struct EntryCase
{
    const char *what;
    Scores before;
    qint64 score;
    int place;
    Scores after;
};

TEST_F(HallOfFameTest, NewEntryGoesAfterEqualAndHigherScores)
{
    // In the first case 80 passes 90 and both 80s and lands at index 3. In the last one the list
    // already has eleven entries: the 5 is dropped, then 15 goes before the 10 at index 9, which
    // makes eleven again. A score that ends up last is stored too, but returns noPlace instead of
    // its index.
    const EntryCase cases[] = {
        {"after both equal scores", {90, 80, 80, 50}, 80, 3, {90, 80, 80, 80, 50}},
        {"tenth place of a full list",
         tenDownTo40,
         41,
         9,
         {130, 120, 110, 100, 90, 80, 70, 60, 50, 41, 40}},
        {"top of a full list keeps eleven",
         tenDownTo40,
         200,
         0,
         {200, 130, 120, 110, 100, 90, 80, 70, 60, 50, 40}},
        {"end of a short list", {90, 80, 70}, 10, HallOfFameController::noPlace, {90, 80, 70, 10}},
        {"eleventh falls away first",
         {100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 5},
         15,
         9,
         {100, 90, 80, 70, 60, 50, 40, 30, 20, 15, 10}},
    };
    for (const EntryCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Without a new store the second case would still see the list of the first, as the table
        // is read once.
        m_store.reset();
        storeTable({{key, storedList(c.before)}});
        EXPECT_EQ(store().registerName(u"New"_s, c.score, twentyQuestions, playlistID), c.place);
        const HallOfFameController::List list =
            store().hallOfFameWithNumberOfQuestions(twentyQuestions, playlistID);
        EXPECT_EQ(scoresOf(list), c.after);
        // For noPlace the new entry is looked for at the end of the list, where the short-list
        // case puts it.
        const qsizetype at = c.place == HallOfFameController::noPlace ? list.size() - 1 : c.place;
        EXPECT_EQ(list.at(at).name(), u"New"_s);
        // Written at once, as it is in memory.
        EXPECT_EQ(tableOnDisk().toMap().value(key).toList().size(), list.size());
    }
}

TEST_F(HallOfFameTest, FullListCutBeforeTheNextEntryAndTest)
{
    // Entering 500 pushes the ten scores down to eleven, with 50 tenth and 40 eleventh. The
    // admission test cuts the 40 and compares with the 50, so an equal 50 is refused. The question
    // is thus no mere query: the look-up after it finds ten entries.
    storeTable({{key, storedList(tenDownTo40)}});
    ASSERT_EQ(store().registerName(u"Top"_s, 500, twentyQuestions, playlistID), 0);
    ASSERT_EQ(store().hallOfFameWithNumberOfQuestions(twentyQuestions, playlistID).size(), 11);

    // The old tenth (40) is now eleventh: it no longer counts.
    EXPECT_FALSE(store().canEnterWithScore(50, twentyQuestions, playlistID));
    EXPECT_EQ(scoresOf(store().hallOfFameWithNumberOfQuestions(twentyQuestions, playlistID)),
              (Scores{500, 130, 120, 110, 100, 90, 80, 70, 60, 50}));
}

// One call of canEnterWithScore on a stored list, with the answer expected.
struct AdmissionCase
{
    const char *what;
    Scores list;
    qint64 score;
    bool admitted;
};

TEST_F(HallOfFameTest, AdmissionAgainstTheTenthEntry)
{
    // Below ten entries a score above zero is enough; from ten on it must be higher than the
    // tenth. With eleven entries 7 would beat the last one, 5, but not the tenth, 10, so it is
    // refused. Zero and negative scores are refused even when the list is short, and -10 although
    // it would lead its list.
    const AdmissionCase cases[] = {
        {"below the tenth", tenDownTo40, 39, false},
        {"equal to the tenth", tenDownTo40, 40, false},
        {"above the tenth", tenDownTo40, 41, true},
        {"lowest of a short list", {90, 80, 70}, 1, true},
        {"nine entries", {90, 80, 70, 60, 50, 40, 30, 20, 10}, 1, true},
        {"an eleventh entry is not compared",
         {100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 5},
         7,
         false},
        {"zero", {90, 80}, 0, false},
        {"below zero", {-20, -30}, -10, false},
    };
    for (const AdmissionCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Makes the next store() call load this case's list instead of keeping the previous one.
        m_store.reset();
        storeTable({{key, storedList(c.list)}});
        EXPECT_EQ(store().canEnterWithScore(c.score, twentyQuestions, playlistID), c.admitted);
    }
}

TEST_F(HallOfFameTest, ZeroScoreCreatesNoList)
{
    // A default table is registered so that a look-up would have something to copy. A score of
    // zero or less has to be refused before that happens, leaving no table in the preferences.
    registerDefaultTable(storedList({300, 200, 100}));
    EXPECT_FALSE(store().canEnterWithScore(0, twentyQuestions, playlistID));
    EXPECT_FALSE(store().canEnterWithScore(-1, twentyQuestions, playlistID));
    EXPECT_FALSE(defaults().persistentDomain().contains(u"HallOfFame"_s));
}

TEST_F(HallOfFameTest, FirstLookUpStoresACopyOfTheDefaultTable)
{
    registerDefaultTable(storedList({300, 200, 100}, u"D"_s));
    const HallOfFameController::List list =
        store().hallOfFameWithNumberOfQuestions(twentyQuestions, playlistID);
    EXPECT_EQ(scoresOf(list), (Scores{300, 200, 100}));
    EXPECT_EQ(namesOf(list), (QStringList{u"D0"_s, u"D1"_s, u"D2"_s}));
    // The whole table is compared, so the look-up must have written one list under one key and
    // nothing else.
    EXPECT_EQ(tableOnDisk(), QVariant(QVariantMap{{key, storedList({300, 200, 100}, u"D"_s)}}));

    // A copy: an entry in one list leaves the default table and other lists alone.
    store().registerName(u"Me"_s, 250, twentyQuestions, playlistID);
    // The same playlist with 5 questions has no list yet and gets its own copy of the default. If
    // the lists shared their entries, the 250 would show up here between 300 and 200.
    EXPECT_EQ(scoresOf(store().hallOfFameWithNumberOfQuestions(QVariant::fromValue<qlonglong>(5),
                                                               playlistID)),
              (Scores{300, 200, 100}));
    EXPECT_EQ(defaults().objectForKey(u"DefaultHallOfFame"_s),
              QVariant(storedList({300, 200, 100}, u"D"_s)));
}

TEST_F(HallOfFameTest, AdmissionTestOfANewCombinationCreatesItsList)
{
    registerDefaultTable(storedList(tenDownTo40));
    // The score equals the tenth default entry and is refused, yet asking has already stored the
    // new list.
    EXPECT_FALSE(store().canEnterWithScore(40, twentyQuestions, playlistID));
    EXPECT_TRUE(tableOnDisk().toMap().contains(key));
}

TEST_F(HallOfFameTest, WithoutADefaultTableANewListStartsEmpty)
{
    EXPECT_TRUE(store().hallOfFameWithNumberOfQuestions(twentyQuestions, playlistID).isEmpty());
    EXPECT_TRUE(store().canEnterWithScore(1, twentyQuestions, playlistID));
    // The entry becomes the last one of an empty list, so the result is noPlace. That value does
    // not mean the name was rejected: the next check finds it in the list.
    EXPECT_EQ(store().registerName(u"First"_s, 1, twentyQuestions, playlistID),
              HallOfFameController::noPlace);
    EXPECT_EQ(namesOf(store().hallOfFameWithNumberOfQuestions(twentyQuestions, playlistID)),
              QStringList{u"First"_s});
}

TEST_F(HallOfFameTest, EnteringIgnoresTheDefaultTable)
{
    registerDefaultTable(storedList({300, 200, 100}));
    // registerName is called with no look-up or admission test before it, so the list starts
    // empty. Had the default been copied first, 150 would have taken place 2 in {300, 200, 150,
    // 100}. Whoever wants the default entries in the list must ask for it or test admission first.
    EXPECT_EQ(store().registerName(u"Solo"_s, 150, twentyQuestions, playlistID),
              HallOfFameController::noPlace);
    EXPECT_EQ(scoresOf(store().hallOfFameWithNumberOfQuestions(twentyQuestions, playlistID)),
              Scores{150});
}

TEST_F(HallOfFameTest, KeyIsPlaylistThenNumberOfQuestionsAsStored)
{
    // The first two keys hold the same numbers in opposite order, with different scores, so a
    // swapped key would return 2 instead of 1.
    storeTable({{u"325-20"_s, storedList({1})},
                {u"20-325"_s, storedList({2})},
                {u"77-5"_s, storedList({3})}});
    EXPECT_EQ(scoresOf(store().hallOfFameWithNumberOfQuestions(twentyQuestions, playlistID)),
              Scores{1});
    // The text of whatever the preferences hold.
    EXPECT_EQ(scoresOf(store().hallOfFameWithNumberOfQuestions(u"5"_s, 77.0)), Scores{3});
}

TEST_F(HallOfFameTest, TableIsReadOnceAndEmptyListsDropped)
{
    // Eleven entries are kept as they are when the table is loaded; a look-up does not cut the
    // list to ten.
    storeTable({{key, storedList({90, 80, 70, 60, 50, 40, 30, 20, 10, 5, 1})},
                {u"1-5"_s, QVariantList()}});
    EXPECT_EQ(store().hallOfFameWithNumberOfQuestions(twentyQuestions, playlistID).size(), 11);

    // Later changes of the preference are not seen during the run; the
    // empty list was dropped, so its key starts from the (empty) default.
    storeTable({{key, storedList({1})}});
    EXPECT_EQ(store().hallOfFameWithNumberOfQuestions(twentyQuestions, playlistID).size(), 11);
    // Looking up a new combination makes the store write its whole table. That replaces the
    // one-entry list put into the preferences just before, which is why eleven entries are found
    // on disk.
    store().hallOfFameWithNumberOfQuestions(QVariant::fromValue<qlonglong>(5),
                                            QVariant::fromValue<qlonglong>(1));
    const QVariantMap onDisk = tableOnDisk().toMap();
    EXPECT_EQ(onDisk.value(key).toList().size(), 11);
}

TEST_F(HallOfFameTest, NamesAreKeptAsTyped)
{
    // All three get the same score, and equal scores keep the order of entry, so the names can be
    // compared as a sequence.
    const QString names[] = {u""_s, u"  spaced  "_s, u"Zoë 🎵 <&>"_s};
    for (const QString &name : names)
        store().registerName(name, 10, twentyQuestions, playlistID);

    // New objects take the names from the file, so they have passed through writing and reading
    // the property list, including the empty one, the spaces and the markup characters.
    platform::UserDefaults fresh(preferencesPath());
    HallOfFameController afterRestart(fresh);
    EXPECT_EQ(namesOf(afterRestart.hallOfFameWithNumberOfQuestions(twentyQuestions, playlistID)),
              (QStringList{names[0], names[1], names[2]}));
}

// A table as a hand edit, an older version or a damaged disk may leave it.
const char damagedPreferences[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>LastHallOfFameName</key><string>Kim</string>
  <key>HallOfFame</key>
  <dict>
    <key>1-10</key><string>not a list</string>
    <key>2-10</key><integer>7</integer>
    <key>3-10</key>
    <array>
      <dict><key>Name</key><string>Good</string><key>Score</key><integer>90</integer></dict>
      <dict><key>Name</key><string>No score</string></dict>
      <dict><key>Name</key><string>Text score</string><key>Score</key><string>80</string></dict>
      <string>not an entry</string>
      <dict><key>Name</key><string>Yes score</string><key>Score</key><true/></dict>
      <dict><key>Name</key><integer>42</integer><key>Score</key><integer>70</integer></dict>
      <dict><key>Score</key><real>60.5</real><key>Date</key><date>2026-01-02T03:04:05Z</date></dict>
      <array><integer>50</integer></array>
    </array>
    <key>4-10</key>
    <array>
      <dict><key>Name</key><string>Only bad</string><key>Score</key><string>x</string></dict>
    </array>
  </dict>
</dict>
</plist>
)";

TEST_F(HallOfFameTest, DamagedTableKeepsEveryUsableEntry)
{
    {
        // The inner block destroys the QFile, which flushes and closes it, before defaults() is
        // first called on the same path.
        QFile file(preferencesPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damagedPreferences);
    }
    // The single score 5 occurs nowhere in the damaged table, so a list holding just that must
    // have come from the default.
    registerDefaultTable(storedList({5}, u"D"_s));
    const QVariant ten = QVariant::fromValue<qlonglong>(10);
    auto listOf = [&](qlonglong id) {
        return store().hallOfFameWithNumberOfQuestions(ten, QVariant::fromValue(id));
    };

    // Of the eight elements under "3-10" three have a numeric score: 90, 70 and 60.5, which
    // score() gives as 60. Text and boolean scores do not count as numbers. An entry whose name is
    // absent or not a string stays, with an empty name.
    const HallOfFameController::List usable = listOf(3);
    EXPECT_EQ(scoresOf(usable), (Scores{90, 70, 60}));
    EXPECT_EQ(namesOf(usable), (QStringList{u"Good"_s, QString(), QString()}));
    // Lists that are no list, or hold nothing usable, start from the default.
    for (qlonglong id : {1, 2, 4})
        EXPECT_EQ(scoresOf(listOf(id)), Scores{5}) << id;

    // The real score compares by its value: 60 is not above 60.5.
    EXPECT_EQ(store().registerName(u"Sixty"_s, 60, ten, QVariant::fromValue<qlonglong>(3)),
              HallOfFameController::noPlace);
    // 61 is above 60.5 and goes in at index 2. The list is now 90, 70, 61, 60.5, 60, which gives
    // the size and the indexes checked on disk below.
    EXPECT_EQ(store().registerName(u"Sixty-one"_s, 61, ten, QVariant::fromValue<qlonglong>(3)), 2);

    // The write keeps the usable entries whole, with keys this version does
    // not know, and the other preferences.
    const QVariantList written = tableOnDisk().toMap().value(u"3-10"_s).toList();
    ASSERT_EQ(written.size(), 5);
    // The name reads as empty through the store, but the stored integer must survive the write
    // unchanged.
    EXPECT_EQ(written.at(1).toMap().value(u"Name"_s), QVariant::fromValue<qlonglong>(42));
    const QVariantMap real = written.at(3).toMap();
    EXPECT_EQ(real.value(u"Score"_s), QVariant(60.5));
    EXPECT_TRUE(real.contains(u"Date"_s));
    EXPECT_EQ(platform::UserDefaults(preferencesPath()).stringForKey(u"LastHallOfFameName"_s),
              u"Kim"_s);
}

TEST_F(HallOfFameTest, WronglyTypedTablesAreNoTable)
{
    // A string, an array and a number where a dictionary belongs. Each must act as an empty table,
    // and the next entry must replace it with a proper one.
    const QVariant notTables[] = {QVariant(u"HallOfFame"_s), QVariant(storedList({90})),
                                  QVariant::fromValue<qlonglong>(3)};
    for (const QVariant &notTable : notTables) {
        SCOPED_TRACE(notTable.typeName());
        m_store.reset();
        defaults().setObject(notTable, u"HallOfFame"_s);
        EXPECT_TRUE(store().hallOfFameWithNumberOfQuestions(twentyQuestions, playlistID).isEmpty());
        EXPECT_EQ(store().registerName(u"A"_s, 10, twentyQuestions, playlistID),
                  HallOfFameController::noPlace);
        EXPECT_EQ(tableOnDisk().toMap().value(key).toList().size(), 1);
    }
}

TEST_F(HallOfFameTest, DamagedDefaultTableGivesItsUsableEntries)
{
    // The junk goes between two good entries and an entry with a text score at the end, so
    // skipping must work in the middle as well as at the end.
    QVariantList table = storedList({300, 200});
    table.insert(1, u"junk"_s);
    table.append(entryDictionary(u"Bad"_s, u"100"_s));
    registerDefaultTable(table);
    EXPECT_EQ(scoresOf(store().hallOfFameWithNumberOfQuestions(twentyQuestions, playlistID)),
              (Scores{300, 200}));

    // The store goes before the preferences it was built on. The file has to go as well: the
    // look-up above stored its copy of the default there, and a new store would find that list
    // instead of consulting the second default.
    m_store.reset();
    m_defaults.reset();
    QFile::remove(preferencesPath());
    registerDefaultTable(u"no table"_s);
    EXPECT_TRUE(store().hallOfFameWithNumberOfQuestions(twentyQuestions, playlistID).isEmpty());
}

TEST_F(HallOfFameTest, TheGamesDefaultTableIsUsable)
{
    const std::optional<QVariant> resource = platform::readPropertyList(
        QStringLiteral(TONRIX_SOURCE_DIR "/resources/UserDefaults.plist"));
    ASSERT_TRUE(resource);
    defaults().registerDefaults(resource->toMap());
    const Scores scores =
        scoresOf(store().hallOfFameWithNumberOfQuestions(twentyQuestions, playlistID));
    // With ten entries a copied list is full from the start, so a player's score has to beat the
    // tenth entry to be admitted.
    ASSERT_EQ(scores.size(), 10u);
    // Reading backwards must give ascending scores, so the list itself never rises; equal
    // neighbours are allowed.
    EXPECT_TRUE(std::is_sorted(scores.rbegin(), scores.rend()));
    EXPECT_GT(scores.back(), 0);
    // Five questions of 100 points at most still reach the list.
    EXPECT_LE(scores.front(), 500);
}

TEST_F(HallOfFameTest, SharedInstanceIsOneStoreOnTheStandardPreferences)
{
    // The path is set before the shared instance is reset and fetched, so that the instance works
    // on this test's file.
    platform::UserDefaults::setStandardUserDefaultsPath(preferencesPath());
    HallOfFameController::resetSharedInstance();
    HallOfFameController &shared = HallOfFameController::sharedInstance();
    EXPECT_EQ(&shared, &HallOfFameController::sharedInstance());
    shared.registerName(u"Shared"_s, 10, twentyQuestions, playlistID);
    EXPECT_EQ(tableOnDisk().toMap().value(key).toList().size(), 1);

    // A reset store reads the table anew.
    platform::UserDefaults::standardUserDefaults().removeObject(u"HallOfFame"_s);
    // Without the reset the shared store would go on showing the entry from the table it holds in
    // memory.
    HallOfFameController::resetSharedInstance();
    EXPECT_TRUE(HallOfFameController::sharedInstance()
                    .hallOfFameWithNumberOfQuestions(twentyQuestions, playlistID)
                    .isEmpty());

    // Puts the shared state back for later tests, dropping the store before the path changes. A
    // failed EXPECT does not leave the function, so these lines are still reached then.
    HallOfFameController::resetSharedInstance();
    platform::UserDefaults::setStandardUserDefaultsPath(QString());
}

// Killing the game in the middle of writes --------------------------------

const char childPreferencesVariable[] = "TONRIX_HALL_OF_FAME_CHILD_PREFERENCES";
const qlonglong childWrites = 100000; // the child stops by itself after so many
// 1,048,576 characters, also used by the parent to check that this string came through complete.
const qsizetype fillerLength = 1 << 20;
// Indexed by write % 2: odd writes go to the playlist with the value 2, even ones to the playlist
// with the value 1.
const QVariant childKeys[] = {QVariant::fromValue<qlonglong>(1), QVariant::fromValue<qlonglong>(2)};

// The parent reads the number back from behind the seven characters of "Player ", so the prefix
// and the mid(7) there must change together.
QString childName(qlonglong write)
{
    return u"Player "_s + QString::number(write);
}

// Run only as the child of KilledWriteLeavesAWholeTable: enters ever higher
// scores, alternately in two lists, and reports each write as it begins. A
// large other preference makes every write last some milliseconds.
TEST(HallOfFameChild, DISABLED_WritesUntilKilled)
{
    // The variable is set by the parent alone, so running the disabled tests by hand ends in a
    // skip rather than in writing somewhere.
    const QString path = qEnvironmentVariable(childPreferencesVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "run by KilledWriteLeavesAWholeTable";
    platform::UserDefaults defaults(path);
    defaults.setObject(QString(fillerLength, u'x'), u"Filler"_s);
    HallOfFameController store(defaults);
    for (qlonglong write = 1; write <= childWrites; ++write) {
        // Printed before the write, so "writing 3" tells the parent that write 2 has returned. The
        // flush is needed because output to a pipe is otherwise held back in a buffer.
        std::printf("writing %lld\n", write);
        std::fflush(stdout);
        store.registerName(childName(write), write, twentyQuestions, childKeys[write % 2]);
    }
}

// Reads the child's reports until it has begun write `write`.
bool waitUntilWriting(QProcess &child, qlonglong write)
{
    qlonglong begun = 0;
    while (begun < write) {
        // Lines already buffered are checked first, as waitForReadyRead waits for new data. It
        // gives up after 60 seconds or when the child ends, and the function then returns false.
        if (!child.canReadLine() && !child.waitForReadyRead(60000))
            return false;
        // Takes in every complete line, skipping GoogleTest's own output, and keeps the last
        // number reported. The child may therefore be further on than the write asked for.
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line.startsWith("writing "))
                begun = line.mid(8).toLongLong();
        }
    }
    return true;
}

// After `writes` complete writes, list 1 holds the odd and list 2 the even
// numbers up to it, highest first: the newest ten and the one cut next.
QStringList expectedChildList(qlonglong writes, qlonglong parity)
{
    QStringList names;
    // For three writes, parity 1 gives "Player 3", "Player 1" and parity 0 gives "Player 2". The
    // limit is eleven because an entry is cut only when the next one comes.
    for (qlonglong write = writes; write >= 1 && names.size() < 11; --write) {
        if (write % 2 == parity)
            names.append(childName(write));
    }
    return names;
}

// The kill is sent at moments spread over one write (measured on the
// previous one), so that some land while the file is being written, not
// only while the table is being made ready.
TEST_F(HallOfFameTest, KilledWriteLeavesAWholeTable)
{
    // By the third write both lists have an entry, so the check covers a table with two lists.
    const qlonglong killedWrite = 3;
    constexpr int rounds = 40;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childPreferencesVariable), preferencesPath());
        child.setProcessEnvironment(environment);
        // Starts this same test executable again, restricted to the one disabled test.
        child.start(QCoreApplication::applicationFilePath(),
                    {u"--gtest_also_run_disabled_tests"_s,
                     u"--gtest_filter=HallOfFameChild.DISABLED_WritesUntilKilled"_s});
        ASSERT_TRUE(child.waitForStarted());

        ASSERT_TRUE(waitUntilWriting(child, killedWrite - 1));
        QElapsedTimer oneWrite;
        oneWrite.start();
        ASSERT_TRUE(waitUntilWriting(child, killedWrite));
        // Spreads the kills from the start of the write to almost its full length. If the previous
        // write took 8 ms, round 10 waits 8000 * 10 / 40 = 2000 microseconds. Multiplying before
        // dividing matters: round / rounds alone would be 0 in integers.
        QThread::usleep(oneWrite.nsecsElapsed() / 1000 * round / rounds);
        child.kill();
        ASSERT_TRUE(child.waitForFinished(60000));
        // Shows that the child was ended by the kill and did not run through its writes or skip.
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

        QString error;
        // Parsed directly first, so a file cut short fails with the parser's message instead of
        // passing for an empty table.
        const std::optional<QVariant> root = platform::readPropertyList(preferencesPath(), &error);
        ASSERT_TRUE(root) << error.toStdString();
        EXPECT_EQ(root->toMap().value(u"Filler"_s).toString().size(), fillerLength);

        // The table of a complete write: the one before the write that was
        // cut off, or a later one.
        platform::UserDefaults reread(preferencesPath());
        HallOfFameController store(reread);
        const QStringList odd =
            namesOf(store.hallOfFameWithNumberOfQuestions(twentyQuestions, childKeys[1]));
        const QStringList even =
            namesOf(store.hallOfFameWithNumberOfQuestions(twentyQuestions, childKeys[0]));
        auto newest = [](const QStringList &names) {
            return names.isEmpty() ? 0 : names.front().mid(7).toLongLong();
        };
        // Scores equal write numbers, so the newest entry leads its list, and the higher of the
        // two leaders is the last write that reached the file. Both lists must then match that
        // same write.
        const qlonglong writes = std::max(newest(odd), newest(even));
        EXPECT_GE(writes, killedWrite - 1);
        EXPECT_EQ(odd, expectedChildList(writes, 1));
        EXPECT_EQ(even, expectedChildList(writes, 0));
        // The child numbers its writes from 1: each round starts afresh.
        QFile::remove(preferencesPath());
    }
}

} // namespace
