// Start-up, library loading, the playlist chooser, the about panel and help,
// driven through the real main interface on a virtual clock, with HOME and
// the preferences in a temporary folder and panels answered by a responder.
#include "Source/AppController.h"
#include "Source/interface/GameSelector.h"
#include "Source/interface/HelpWindow.h"
#include "Source/interface/LEDBar.h"
#include "Source/interface/MainInterface.h"
#include "Source/interface/SoundLossAlert.h"
#include "Source/music/MusicFolderScan.h"
#include "Source/music/Track.h"
#include "Source/quiz/QuestionKinds.h"
#include "Source/startup/GamePreferences.h"
#include "tests/source/LibraryText.h"

#include "tests/support/GameTestHome.h"
#include "tests/support/TestLibrary.h"

#include "library/FolderScan.h"
#include "plist/Plist.h"

#include "media/Movie.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/Documents.h"
#include "platform/PanelResponder.h"
#include "platform/PopUpButtons.h"
#include "platform/UserDefaults.h"
#include "platform/VirtualClock.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <optional>

using platform::PanelRecord;
using platform::UserDefaults;

namespace {

// A clock on which the library read "takes" `readTime` seconds: the first
// reading of the time (the start of the read) answers the virtual time, every
// later one that much more.
class SlowReadClock final : public platform::Clock
{
public:
    // Keeps a reference to `inner`, which has to outlive this clock.
    SlowReadClock(platform::VirtualClock &inner, double readTime)
        : m_inner(inner), m_readTime(readTime)
    {
    }

    // With a read time of 2 and the inner clock at 0, the first call answers 0 and later ones 2,
    // as if two seconds had gone by in between.
    double now() const override
    {
        // Worked out before the offset changes, so the first reading is still the plain virtual
        // time.
        const double now = m_inner.now() + m_offset;
        if (!m_started) {
            m_started = true;
            m_offset = m_readTime;
        }
        return now;
    }
    platform::CallbackId schedule(double when, std::function<void()> callback) override
    {
        // Callers name times on the slow clock, so the offset is taken off again. After a read of
        // 2 seconds, a callback for time 5 is due on the inner clock at 3; after one of 7 seconds,
        // a callback for time 7 is due at 0, which is at once.
        return m_inner.schedule(when - m_offset, std::move(callback));
    }
    // The ids handed out by schedule are the inner clock's own, so they can be passed on
    // unchanged.
    void cancel(platform::CallbackId id) override { m_inner.cancel(id); }

private:
    platform::VirtualClock &m_inner;
    double m_readTime;
    // Mutable because now() is const in the interface, yet its first call has to change the state.
    mutable bool m_started = false;
    mutable double m_offset = 0.0;
};

// Makes the missing parent folders and replaces a file that is already there. The file is closed
// when `file` goes out of scope, so the contents are complete once this returns.
void writeFile(const QString &path, const std::string &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(contents.data(), qint64(contents.size()));
}

// Tracks 1...n with distinct titles, albums and artists.
std::string tracksBody(int count)
{
    std::vector<librarytext::TrackText> tracks;
    // The ids start at 1 to match firstIDs, from which the playlists take their items. The years
    // run from 1991, so 12 tracks end at 2002.
    for (int id = 1; id <= count; ++id) {
        const std::string n = std::to_string(id);
        tracks.push_back(
            {id,
             {{"Name", "Song " + n}, {"Album", "Album " + n}, {"Artist", "Artist " + n}},
             1990 + id});
    }
    return librarytext::tracksBody(tracks);
}

// The ids 1 to `count`; a count of 0 gives an empty list and so an empty playlist.
std::vector<std::int64_t> firstIDs(int count)
{
    std::vector<std::int64_t> ids;
    for (int id = 1; id <= count; ++id)
        ids.push_back(id);
    return ids;
}

// Writes the body of one playlist entry. The name goes into the XML as it is, so it must not
// contain characters such as & or <. `trackCount` may not exceed the number of tracks in the
// library, or items would refer to tracks that are not there.
std::string playlist(const std::string &name, std::int64_t playlistID, int trackCount,
                     bool master = false)
{
    std::string body = "<key>Name</key><string>" + name +
                       "</string><key>Playlist ID</key><integer>" + std::to_string(playlistID) +
                       "</integer>";
    // The key is left out for other playlists, not written as false.
    if (master)
        body += "<key>Master</key><true/>";
    return body + librarytext::itemsArray(firstIDs(trackCount));
}

// A library whose only playlist is named `name`, so a test sees which file
// was read.
std::string namedLibrary(const std::string &name)
{
    // Twelve songs are more than the ten a quiz needs, and as the master the playlist is chosen
    // without a stored choice. The chooser shows it as "music (12 songs)" for the name "music".
    return librarytext::library(tracksBody(12), {playlist(name, 1, 12, true)});
}

const QString kNotFoundTitle = QStringLiteral("iTunes music library not found");
// For an unreadable file the reason follows this text after an empty line, so the tests compare it
// as a beginning.
const QString kNotFoundMessage =
    QStringLiteral("Tonrix was unable to locate the \"iTunes Music Library.xml\" file.\n"
                   "Tonrix needs this file to collect information needed to run a quiz.");

class AppControllerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_home.isValid()); }

    // Takes the interface down while the members of a derived fixture are still alive, since those
    // are destroyed before the members here.
    void TearDown() override { m_interface.reset(); }

    QString home(const QString &relative) const { return m_home.filePath(relative); }
    QString musicPath() const
    {
        return home(QStringLiteral("Music/iTunes/iTunes Music Library.xml"));
    }
    QString documentsPath() const
    {
        return home(QStringLiteral("Documents/iTunes/iTunes Music Library.xml"));
    }

    // Building the interface already reads preferences, the number of questions among them, so a
    // test has to store its values before the first call or reset m_interface afterwards.
    MainInterface &interface()
    {
        if (!m_interface)
            m_interface = std::make_unique<MainInterface>();
        return *m_interface;
    }
    AppController &controller() { return interface().controller(); }

    // Looks by type and object name below the main window; the about panel and the name sheet are
    // searched through their own accessors. A missing widget is recorded as a failure and null
    // comes back, so the test itself goes on.
    template <typename Widget> Widget *widget(const char *name)
    {
        auto *found = interface().mainWindow().findChild<Widget *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QComboBox *popup() { return widget<QComboBox>("playlistPopup"); }

    // The identifier of the page on show, such as "Welcome" or "GameSettings".
    QString page()
    {
        return platform::selectedTabViewItemIdentifier(widget<QStackedWidget>("tabView"));
    }

    // Launches on a library named "music", on to the settings page; the
    // Game menu's "Choose Library…".
    QAction *launchToChooseLibrary()
    {
        writeFile(musicPath(), namedLibrary("music"));
        EXPECT_FALSE(launch());
        m_clock.advance(5.0);
        EXPECT_EQ(page(), QStringLiteral("GameSettings"));
        auto *menuItem = interface().mainWindow().findChild<QAction *>(u"actionChooseLibrary"_qs);
        EXPECT_NE(menuItem, nullptr);
        return menuItem;
    }

    // Runs the launch; answers whether the program was ended.
    bool launch()
    {
        // Built outside the try block, so that only an end of the program during the launch itself
        // counts as one.
        interface();
        try {
            controller().applicationDidFinishLaunching(nullptr);
        } catch (const platform::Terminated &) {
            // With the interceptor of this fixture in place, ending the program arrives as this
            // exception and the test process lives on.
            return true;
        }
        return false;
    }

    // Clicks a button of the welcome page's library sheet, as the player
    // does when no library was found; answers whether the program ended.
    bool clickSheetButton(const char *name)
    {
        auto *button = widget<QAbstractButton>(name);
        if (!button)
            return false;
        // The buttons belong to the sheet, so it must be up at the time of the click. isHidden is
        // asked because isVisible would be false for any child of a window that was not shown.
        EXPECT_FALSE(widget<QWidget>("librarySourceSheet")->isHidden());
        try {
            // click() runs the connected slots before it returns, so the exception of a Quit comes
            // out here.
            button->click();
        } catch (const platform::Terminated &) {
            return true;
        }
        return false;
    }

    QStringList popupTitles()
    {
        QStringList titles;
        for (int i = 0; i < popup()->count(); ++i) {
            // Qt marks a separator of a combo box by this accessible description. Separators count
            // as items, so they take up an index like any playlist.
            const bool separator =
                popup()->itemData(i, Qt::AccessibleDescriptionRole).toString() == u"separator";
            titles << (separator ? QStringLiteral("---") : popup()->itemText(i));
        }
        return titles;
    }

    // Picks the records of one kind out of what the responder has collected since it was last
    // cleared.
    std::vector<PanelRecord> shown(PanelRecord::Kind kind) const
    {
        return shownPanels(m_responder, kind);
    }

    // The order of these members matters: they are destroyed from the bottom up, so the interface
    // goes first, while the clock and the responder it works with still exist, and the home folder
    // goes last.
    GameTestHome m_home;
    platform::VirtualClock m_clock;
    // Refers to m_clock and therefore has to come after it.
    platform::ScopedClock m_scopedClock{m_clock};
    platform::PanelResponder m_responder;
    platform::TerminateInterceptor m_terminate;
    std::unique_ptr<MainInterface> m_interface;
};

// --- Finding the library --------------------------------------------------

struct SearchCase
{
    // Becomes part of the test's name, so it may hold letters, digits and underscores only.
    const char *label;
    // Counts only together with hasStored. False here and true there means that a path is stored
    // but its file is gone.
    bool storedExists; // a stored path, with a file there or not
    bool hasStored;
    bool musicExists;
    bool documentsExists;
    bool panelPicksFile;      // the open panel is answered with a file
    // Also the name of the playlist in that file, by which the test sees what was read. With null
    // nothing is read: the sheet stays open and no alert appears.
    const char *expectedRead; // "stored", "music", "documents", "panel" or nullptr (alert)
};

class LibrarySearchTest : public AppControllerTest, public ::testing::WithParamInterface<SearchCase>
{
};

TEST_P(LibrarySearchTest, ReadsTheFirstPlaceThatHasAFile)
{
    const SearchCase &c = GetParam();
    const QString stored = home(QStringLiteral("Elsewhere/My Library.xml"));
    const QString chosen = home(QStringLiteral("Picked/iTunes Music Library.xml"));
    if (c.hasStored)
        GamePreferences::setITunesMusicLibraryPath(stored);
    if (c.hasStored && c.storedExists)
        writeFile(stored, namedLibrary("stored"));
    if (c.musicExists)
        writeFile(musicPath(), namedLibrary("music"));
    if (c.documentsExists)
        writeFile(documentsPath(), namedLibrary("documents"));
    writeFile(chosen, namedLibrary("panel"));
    m_responder.queueOpenPanelAnswer(c.panelPicksFile ? QStringList{chosen} : QStringList{});

    bool ended = launch();

    // With no library anywhere the welcome page asks; the player opens the
    // panel from there.
    const bool panelExpected =
        !(c.hasStored && c.storedExists) && !c.musicExists && !c.documentsExists;
    EXPECT_EQ(widget<QWidget>("librarySourceSheet")->isHidden(), !panelExpected);
    if (panelExpected) {
        EXPECT_TRUE(shown(PanelRecord::Kind::OpenPanel).empty()) << "nothing before the choice";
        ended = clickSheetButton("chooseLibraryButton");
    }
    const auto panels = shown(PanelRecord::Kind::OpenPanel);
    ASSERT_EQ(panels.size(), panelExpected ? 1u : 0u);
    if (panelExpected) {
        EXPECT_EQ(
            panels[0].title,
            QStringLiteral("Choose an \"iTunes Music Library.xml\" file, another music program's "
                           "library or a folder of music."));
        EXPECT_EQ(panels[0].message, QStringLiteral("Choose"));
    }

    if (!c.expectedRead) {
        // A cancelled panel leaves the choice open; Quit ends the program.
        EXPECT_FALSE(ended);
        EXPECT_TRUE(shown(PanelRecord::Kind::Alert).empty());
        EXPECT_FALSE(widget<QWidget>("librarySourceSheet")->isHidden());
        EXPECT_EQ(popup()->count(), 0);
        EXPECT_FALSE(m_clock.hasPending()) << "the settings page is never scheduled";
        EXPECT_TRUE(clickSheetButton("quitButton"));
        EXPECT_EQ(m_terminate.calls(), 1);
        return;
    }
    EXPECT_FALSE(ended);
    ASSERT_EQ(popup()->count(), 2); // the playlist and its separator
    EXPECT_EQ(popup()->itemText(0).toStdString(), std::string(c.expectedRead) + " (12 songs)");
    const QString expectedPath = QString::fromLatin1(c.expectedRead) == u"stored"  ? stored
                                 : QString::fromLatin1(c.expectedRead) == u"music" ? musicPath()
                                 : QString::fromLatin1(c.expectedRead) == u"documents"
                                     ? documentsPath()
                                     : chosen;
    EXPECT_EQ(GamePreferences::iTunesMusicLibraryPath(), expectedPath);
}

// The values are given by position: after the label comes whether the stored file exists, then
// whether a path is stored, then Music, Documents and the panel's answer. In
// StoredMissingThenMusic the false and true at the start mean a stored path without its file.
INSTANTIATE_TEST_SUITE_P(
    SearchOrder, LibrarySearchTest,
    ::testing::Values(
        SearchCase{"StoredWinsOverBothDefaults", true, true, true, true, false, "stored"},
        SearchCase{"StoredMissingThenMusic", false, true, true, true, false, "music"},
        SearchCase{"MusicWinsOverDocuments", false, false, true, true, false, "music"},
        SearchCase{"DocumentsWhenNoMusic", false, true, false, true, false, "documents"},
        SearchCase{"PanelWhenNothingFound", false, true, false, false, true, "panel"},
        SearchCase{"CancelledPanelLeavesTheChoiceOpen", false, false, false, false, false,
                   nullptr}),
    [](const auto &info) { return std::string(info.param.label); });

// The open panel starts where the player's library most likely is: the
// folder of the one read last, iTunes' folder, or else the home folder, never
// the folder the game was started from.
TEST_F(AppControllerTest, OpenPanelStartsInTheLibrarysFolderOrHome)
{
    // None of the rows puts a library file anywhere, so each launch ends at the sheet and the
    // panel can be opened from there.
    const struct
    {
        const char *label;
        const char *stored;       // stored library path, relative to home
        const char *folderMade;   // a folder that exists, relative to home
        const char *expectedFrom; // where the panel starts, relative to home
    } cases[] = {
        {"nothing stored: home", nullptr, nullptr, ""},
        {"stored file gone, its folder there", "Moved/Lib.xml", "Moved", "Moved"},
        {"stored folder gone too: home", "Gone/Lib.xml", nullptr, ""},
        {"iTunes' folder without a library", nullptr, "Music/iTunes", "Music/iTunes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Ends the run of the previous row before the preferences change.
        m_interface.reset();
        GamePreferences::setITunesMusicLibraryPath(c.stored ? home(QString::fromUtf8(c.stored))
                                                            : QString());
        // Only the folder is made. A library inside it would be read at launch and no panel would
        // be needed.
        if (c.folderMade) {
            ASSERT_TRUE(QDir().mkpath(home(QString::fromUtf8(c.folderMade))));
        }
        // Drops the records of the previous row, so that exactly one panel is expected below.
        m_responder.clear();
        // The panel is cancelled, so nothing is read or stored and only its starting folder
        // counts.
        m_responder.queueOpenPanelAnswer({});
        ASSERT_FALSE(launch());
        ASSERT_FALSE(clickSheetButton("chooseLibraryButton"));
        const auto panels = shown(PanelRecord::Kind::OpenPanel);
        ASSERT_EQ(panels.size(), 1u);
        // Compared as folders and not as text, so that a slash at the end makes no difference.
        EXPECT_EQ(QDir(panels[0].directory), QDir(home(QString::fromUtf8(c.expectedFrom))));
        // Without this a later row would find the folder of an earlier one.
        if (c.folderMade)
            QDir(home(QString::fromUtf8(c.folderMade))).removeRecursively();
    }
}

TEST_F(AppControllerTest, PanelChoiceIsRememberedForTheNextRun)
{
    const QString chosen = home(QStringLiteral("Picked/Library.xml"));
    writeFile(chosen, namedLibrary("picked"));
    m_responder.queueOpenPanelAnswer({chosen});
    ASSERT_FALSE(launch());
    ASSERT_FALSE(clickSheetButton("chooseLibraryButton"));
    // Ends the first run; the preferences stay in the temporary home for the second.
    m_interface.reset();
    // The second run is expected to open no panel, so the one from the first must not be counted.
    m_responder.clear();

    // Files appear at the default places meanwhile: the stored choice wins.
    writeFile(musicPath(), namedLibrary("music"));
    ASSERT_FALSE(launch());
    EXPECT_TRUE(shown(PanelRecord::Kind::OpenPanel).empty());
    EXPECT_EQ(popup()->itemText(0), QStringLiteral("picked (12 songs)"));
}

TEST_F(AppControllerTest, UnreadableFilesEndTheProgramWithTheReason)
{
    struct Case
    {
        const char *label;
        std::string contents;
        // Only a part of the reason is compared, since the rest of the detail depends on the
        // reader.
        const char *reason; // expected in the appended detail
    };
    const Case cases[] = {
        {"not a property list", "this is no XML at all", "line "},
        {"root is an array", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>",
         "not a dictionary"},
    };
    // The interceptor counts over the whole test while the panel records are cleared per row, so
    // the expected number has to grow with each row.
    int terminations = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QString stored = home(QStringLiteral("Broken/Library.xml"));
        writeFile(stored, c.contents);
        // A good library lies at the default place to show that it does not step in for a stored
        // one that is there but cannot be read.
        writeFile(musicPath(), namedLibrary("music"));
        GamePreferences::setITunesMusicLibraryPath(stored);

        // Unlike a missing file, an unreadable one ends the program right at launch, without the
        // sheet.
        EXPECT_TRUE(launch());
        const auto alerts = shown(PanelRecord::Kind::Alert);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, kNotFoundTitle);
        EXPECT_TRUE(alerts[0].message.startsWith(kNotFoundMessage + QStringLiteral("\n\n")));
        EXPECT_TRUE(alerts[0].message.contains(QLatin1String(c.reason)))
            << alerts[0].message.toStdString();
        // The default places are not tried, and the stored path stays.
        EXPECT_EQ(GamePreferences::iTunesMusicLibraryPath(), stored);
        EXPECT_EQ(popup()->count(), 0);
        EXPECT_EQ(m_terminate.calls(), ++terminations);
        // No change to the settings page may be left waiting after the program was told to end.
        EXPECT_FALSE(m_clock.hasPending());

        m_interface.reset();
        m_responder.clear();
    }
}

// The installed game makes its own demo library when there is no other:
// synthesised songs, scanned like any music folder, chosen for the next run.
TEST_F(AppControllerTest, TheDemoLibraryIsMadeByTheGameItself)
{
    ASSERT_FALSE(launch());
    ASSERT_FALSE(clickSheetButton("demoLibraryButton"));
    EXPECT_TRUE(widget<QWidget>("librarySourceSheet")->isHidden());
    EXPECT_FALSE(widget<QWidget>("libraryProgress")->isHidden()) << "the work shows its progress";
    // The songs are made and scanned while the event loop runs, in real time and not on the
    // virtual clock. The limit is 120000 ms, two minutes; the wait ends as soon as the chooser has
    // an item.
    ASSERT_TRUE(QTest::qWaitFor([this] { return popup()->count() > 0; }, 120000));
    EXPECT_EQ(popup()->itemText(0), QStringLiteral("Music (24 songs)"));
    EXPECT_TRUE(widget<QWidget>("libraryProgress")->isHidden());
    // The page change does go by the virtual clock, so its five seconds are passed by hand.
    m_clock.advance(5.0);
    EXPECT_EQ(page(), QStringLiteral("GameSettings"));
    // The stored library is a folder here, not an XML file; the preference can name either.
    EXPECT_TRUE(QFileInfo(GamePreferences::iTunesMusicLibraryPath()).isDir());
    const Playlist *music = controller().currentPlaylist();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->validPlaylist());
    EXPECT_TRUE(shown(PanelRecord::Kind::Alert).empty());
}

// "Choose Library…" outside a quiz: another library replaces the one in
// hand; one that cannot be read leaves it, with the reason.
TEST_F(AppControllerTest, ChooseLibraryReplacesTheLibraryOrKeepsIt)
{
    QAction *menuItem = launchToChooseLibrary();
    ASSERT_NE(menuItem, nullptr);
    EXPECT_TRUE(menuItem->isEnabled());

    const QString broken = home(QStringLiteral("Broken.xml"));
    writeFile(broken, "no property list");
    m_responder.queueOpenPanelAnswer({broken});
    menuItem->trigger();
    const auto alerts = shown(PanelRecord::Kind::Alert);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, QStringLiteral("This library could not be read"));
    EXPECT_EQ(alerts[0].buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(m_terminate.calls(), 0) << "the library in hand stays";
    EXPECT_EQ(page(), QStringLiteral("GameSettings"));
    EXPECT_EQ(popup()->itemText(0), QStringLiteral("music (12 songs)"));
    EXPECT_EQ(GamePreferences::iTunesMusicLibraryPath(), musicPath());

    // A pipe in a library's place is not waited on (nothing would ever come).
    const QString pipe = home(QStringLiteral("Pipe.xml"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    m_responder.queueOpenPanelAnswer({pipe});
    menuItem->trigger();
    const auto pipeAlerts = shown(PanelRecord::Kind::Alert);
    ASSERT_EQ(pipeAlerts.size(), 2u);
    EXPECT_EQ(pipeAlerts[1].title, QStringLiteral("This library could not be read"));
    EXPECT_EQ(popup()->itemText(0), QStringLiteral("music (12 songs)"));

    const QString other = home(QStringLiteral("Other/Library.xml"));
    writeFile(other, namedLibrary("other"));
    m_responder.queueOpenPanelAnswer({other});
    menuItem->trigger();
    EXPECT_EQ(page(), QStringLiteral("Welcome"));
    EXPECT_FALSE(menuItem->isEnabled()) << "not while the welcome page is up";
    m_clock.advance(5.0);
    EXPECT_EQ(page(), QStringLiteral("GameSettings"));
    EXPECT_EQ(popup()->itemText(0), QStringLiteral("other (12 songs)"));
    EXPECT_EQ(GamePreferences::iTunesMusicLibraryPath(), other);
    EXPECT_TRUE(menuItem->isEnabled());
}

TEST_F(AppControllerTest, TildeInTheStoredPathMeansHome)
{
    writeFile(home(QStringLiteral("Lib/Library.xml")), namedLibrary("tilde"));
    // The tilde becomes the home folder and the ".." is resolved. What is stored afterwards is the
    // plain absolute path, as the last check shows.
    GamePreferences::setITunesMusicLibraryPath(QStringLiteral("~/Lib/../Lib/Library.xml"));
    ASSERT_FALSE(launch());
    EXPECT_EQ(popup()->itemText(0), QStringLiteral("tilde (12 songs)"));
    EXPECT_EQ(GamePreferences::iTunesMusicLibraryPath(), home(QStringLiteral("Lib/Library.xml")));
}

// The real libraries: each reaches the settings page with every playlist it
// makes in the chooser, the master first and chosen. The pages are saved as
// pictures in the build tree for a look at the layout.
TEST_F(AppControllerTest, RealLibrariesReachTheSettingsPage)
{
    // The folder is fixed when the tests are built.
    const QDir fixtures(QStringLiteral(TONRIX_SHARED_DIR "/fixtures/itunes"));
    const QStringList files =
        fixtures.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    // Without the fixtures there is nothing to check, so the test is skipped and does not fail.
    if (files.isEmpty())
        GTEST_SKIP() << "no fixtures in " << fixtures.path().toStdString();
    const QString screens = QStringLiteral(TONRIX_BINARY_DIR "/screens");
    QDir().mkpath(screens);

    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        m_interface.reset();
        // A choice left from the previous library could match an id in this one; without it the
        // master has to be chosen.
        GamePreferences::setSelectedPlaylistID({});
        GamePreferences::setITunesMusicLibraryPath(fixtures.filePath(file));
        interface().mainWindow().show();
        // Pictures are taken for the first library only.
        const bool first = file == files.first();
        ASSERT_FALSE(launch());
        // Has to come before the clock moves on, as the page is gone after that.
        if (first)
            interface().mainWindow().grab().save(screens + QStringLiteral("/welcome.png"));
        m_clock.advance(5.0);
        EXPECT_EQ(page(), QStringLiteral("GameSettings"));

        // The expected playlists come from a second reading of the same file, independent of the
        // interface.
        const std::vector<Playlist> list = Playlist::playlistsWithLibrary(
            plist::readFile(QFile::encodeName(fixtures.filePath(file)).toStdString()).document);
        ASSERT_FALSE(list.empty());
        // Separators take up items of the chooser, so they are taken off before the count is
        // compared with the playlists.
        int separators = 0;
        for (int i = 0; i < popup()->count(); ++i)
            separators +=
                popup()->itemData(i, Qt::AccessibleDescriptionRole).toString() == u"separator";
        EXPECT_EQ(popup()->count() - separators, int(list.size()));
        EXPECT_EQ(popup()->currentIndex(), 0);
        const Playlist *current = controller().currentPlaylist();
        ASSERT_NE(current, nullptr);
        // Index 0 alone would not prove that the master was chosen, so the playlist itself is
        // asked.
        EXPECT_TRUE(current->valueForUndefinedKey("Master").boolean());
        EXPECT_TRUE(shown(PanelRecord::Kind::Alert).empty());

        if (first) {
            interface().mainWindow().grab().save(screens + QStringLiteral("/settings.png"));
            auto *pages = widget<QStackedWidget>("tabView");
            // The pages are switched by hand, without a quiz, just for the pictures. The checks on
            // this library are done by now, and the next pass builds a new interface.
            for (const char *name : {"Quiz", "HallOfFame"}) {
                platform::selectTabViewItemWithIdentifier(pages, QLatin1String(name));
                interface().mainWindow().grab().save(screens + u'/' + QLatin1String(name) +
                                                     QStringLiteral(".png"));
            }
            interface().aboutBoxPanel().grab().save(screens + QStringLiteral("/about.png"));
            interface().hallOfFamePanel().grab().save(screens + QStringLiteral("/name-sheet.png"));
        }
    }
}

// --- The welcome page and the five seconds ---------------------------------

TEST_F(AppControllerTest, WelcomePageStaysFiveSecondsFromTheStartOfTheRead)
{
    writeFile(musicPath(), namedLibrary("music"));
    ASSERT_FALSE(launch());
    EXPECT_EQ(page(), QStringLiteral("Welcome"));
    EXPECT_EQ(widget<QLabel>("splashStatusField")->text(),
              QStringLiteral("Reading iTunes Music Library"));
    // One millisecond before the limit the welcome page is still up; the next one brings the
    // change.
    m_clock.advance(4.999);
    EXPECT_EQ(page(), QStringLiteral("Welcome"));
    m_clock.advance(0.001);
    EXPECT_EQ(page(), QStringLiteral("GameSettings"));
}

TEST_F(AppControllerTest, SlowReadsShortenTheWaitButNeverLengthenIt)
{
    struct Case
    {
        // The wait left after the read is five seconds less the read time, but not below zero: 2
        // leaves 3, while 5 and 7 leave nothing.
        double readTime;
        double waitAfterRead; // 0: at the next pass of the event loop
    };
    for (const Case c : {Case{2.0, 3.0}, Case{7.0, 0.0}, Case{5.0, 0.0}}) {
        SCOPED_TRACE(c.readTime);
        // A fresh set of clocks for each case. Each one refers to the one before, so the order of
        // the three declarations has to stay.
        platform::VirtualClock inner;
        SlowReadClock slow(inner, c.readTime);
        platform::ScopedClock scoped(slow);
        writeFile(musicPath(), namedLibrary("music"));
        ASSERT_FALSE(launch());
        // Even when no time is left, the change waits for the event loop, so the launch always
        // returns with the welcome page up.
        EXPECT_EQ(page(), QStringLiteral("Welcome")) << "never from inside the launch";
        if (c.waitAfterRead > 0) {
            // Stops one millisecond short of the remaining wait, so a page that changes too early
            // is noticed.
            inner.advance(c.waitAfterRead - 0.001);
            EXPECT_EQ(page(), QStringLiteral("Welcome"));
            inner.advance(0.001);
        } else {
            // Runs what is already due; no time has to pass.
            inner.runPending();
        }
        EXPECT_EQ(page(), QStringLiteral("GameSettings"));
        // The interface has to go before the clocks of this pass do, since it was launched on
        // them.
        m_interface.reset();
    }
}

TEST_F(AppControllerTest, LaunchRunsFromTheEventLoopOnceTheWindowIsShown)
{
    writeFile(musicPath(), namedLibrary("music"));
    auto *status = widget<QLabel>("splashStatusField");
    // The real way in, in place of the launch() helper: it shows the window and leaves the launch
    // to the event loop.
    interface().showMainWindowAndLaunch();
    EXPECT_TRUE(status->text().isEmpty()) << "not from inside the call";
    EXPECT_EQ(page(), QStringLiteral("Welcome"));

    QCoreApplication::processEvents(); // the window is exposed
    m_clock.runPending();              // the next pass of the loop
    EXPECT_EQ(status->text(), QStringLiteral("Reading iTunes Music Library"));
    // The playlist and its separator, so the library has been read.
    EXPECT_EQ(popup()->count(), 2);

    // Launched once only, even when the fallback for a window that is never
    // exposed comes due a second later.
    status->clear();
    // The label was cleared above, and a second launch would write its text there again. Five
    // seconds cover the fallback as well as the change of page.
    m_clock.advance(5.0);
    EXPECT_EQ(page(), QStringLiteral("GameSettings"));
    EXPECT_TRUE(status->text().isEmpty());
}

// Making the menu bar has Qt load every image plugin, so it waits for the
// launch pass after the welcome page's first frame; the menu's shortcuts are
// the window's before that.
TEST_F(AppControllerTest, MenuBarComesAfterTheFirstFrameAndItsShortcutsBefore)
{
    writeFile(musicPath(), namedLibrary("music"));
    QMainWindow &window = interface().mainWindow();
    interface().showMainWindowAndLaunch();
    QCoreApplication::processEvents(); // the window is exposed
    EXPECT_EQ(window.menuWidget(), nullptr) << "not before the first frame";
    QStringList shortcuts;
    for (const QAction *action : window.actions())
        if (!action->shortcut().isEmpty())
            shortcuts << action->shortcut().toString();
    EXPECT_EQ(shortcuts, (QStringList{QStringLiteral("Ctrl+N"), QStringLiteral("Ctrl+P"),
                                      QStringLiteral("Ctrl+E"), QStringLiteral("Ctrl+Q"),
                                      QStringLiteral("F1"), QStringLiteral("Ctrl+Shift+N")}));

    m_clock.runPending(); // the next pass of the loop
    ASSERT_NE(window.menuWidget(), nullptr);
    QStringList menus;
    for (const QAction *menu : window.menuWidget()->actions())
        menus << menu->text();
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&Game"), QStringLiteral("&Help")}));
}

TEST_F(AppControllerTest, LaunchPreparesTheQuizPage)
{
    // Stored before anything builds the interface; launch() makes it with this value in place.
    GamePreferences::store().setInteger(40, GamePreferences::maxPointsPerQuestionKey);
    writeFile(musicPath(), namedLibrary("music"));
    ASSERT_FALSE(launch());
    // A value other than the preset would show up in both places: the bar's upper end and the
    // counter take the stored 40, while the bar itself starts empty.
    auto *bar = widget<LEDBar>("countdownBar");
    EXPECT_EQ(bar->maxValue(), 40.0);
    EXPECT_EQ(bar->doubleValue(), 0.0);
    EXPECT_EQ(widget<QLabel>("countdownCounter")->text(), QStringLiteral("40"));
    auto *selector = widget<GameSelector>("gameSelector");
    EXPECT_EQ(selector->target(), &controller());
    // The bare name of the slot, without its argument list.
    EXPECT_EQ(selector->action(), QByteArray("answerSelected"));
    // There is no question yet, so no answer can be selected.
    EXPECT_FALSE(selector->enabled());
}

// --- Number of questions ----------------------------------------------------

TEST_F(AppControllerTest, StoredNumberOfQuestionsPicksItsItemOrIsReplaced)
{
    struct Case
    {
        QVariant stored; // invalid: none
        int expectedIndex;
        // The row with 20.0 keeps its value, since it equals a tag and nothing has to be written.
        // The row with 7 matches no tag and ends up with 5, the tag of the first item.
        QVariant expectedStored; // what the file holds afterwards
    };
    // The pop-up offers 5, 10, 15, 20, ... : 15 is its third item.
    const Case cases[] = {
        {qlonglong(15), 2, qlonglong(15)}, // a matching tag: selected, nothing written
        {20.0, 3, 20.0},                   // the same number as a real
        {qlonglong(7), 0, qlonglong(5)},   // no such item: the first one's tag is stored
        {QVariant(), 0, qlonglong(5)},
        // A damaged file: what no item is, and what would file scores under
        // another count than the quiz plays, is replaced too.
        {QStringLiteral("20"), 0, qlonglong(5)},
        {20.5, 0, qlonglong(5)},
        {true, 0, qlonglong(5)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        UserDefaults &store = GamePreferences::store();
        // Takes away what the previous row left behind.
        store.removeObject(GamePreferences::numberOfQuestionsKey);
        store.setObject(c.stored, GamePreferences::numberOfQuestionsKey);
        m_interface.reset();
        // Asking for the widget builds a new interface, and that alone applies the stored number;
        // no launch is needed.
        auto *count = widget<QComboBox>("numberOfQuestions");
        EXPECT_EQ(count->currentIndex(), c.expectedIndex);
        // Reads the stored value itself and not numberOfQuestions(), to see what was written.
        EXPECT_EQ(store.persistentDomain().value(GamePreferences::numberOfQuestionsKey),
                  c.expectedStored);
        // The library has not been looked for, so the first page is still up.
        EXPECT_EQ(page(), QStringLiteral("Welcome"));
    }
}

TEST_F(AppControllerTest, EveryNumberOfQuestionsItemIsTaggedWithItsCount)
{
    auto *count = widget<QComboBox>("numberOfQuestions");
    ASSERT_GE(count->count(), 3);
    for (int i = 0; i < count->count(); ++i)
        EXPECT_EQ(platform::itemTag(*count, i), count->itemText(i).toInt());

    // The player's choice is stored as the item's tag.
    count->setCurrentIndex(3);
    emit count->activated(3);
    EXPECT_EQ(GamePreferences::numberOfQuestions(), platform::itemTag(*count, 3));
}

// --- The playlist chooser -----------------------------------------------

class PlaylistChooserTest : public AppControllerTest
{
protected:
    // Launches the game on a library of these playlists, which fills the
    // chooser; each call is a new run of the program.
    void fill(const std::vector<std::string> &playlistBodies)
    {
        // Ends the previous run first. A stored choice has to be set before fill is called,
        // because the launch inside it reads and may replace it.
        m_interface.reset();
        // Twelve tracks are written each time, so no playlist here may ask for more than 12 songs.
        writeFile(musicPath(), librarytext::library(tracksBody(12), playlistBodies));
        ASSERT_FALSE(launch());
    }

    bool itemEnabled(int index)
    {
        // A combo box has a standard item model unless given another; only its items can tell
        // whether they are enabled.
        auto *model = qobject_cast<QStandardItemModel *>(popup()->model());
        return model->item(index)->isEnabled();
    }

    QVariant storedChoice() const
    {
        // The choice as it is stored, not as the chooser shows it, so the two can be compared.
        return GamePreferences::store().persistentDomain().value(
            GamePreferences::selectedPlaylistIDKey);
    }

    // empty (id 11), one song (12), the master third (13), twelve songs (14),
    // and one without "Playlist Items" (15), which gives no playlist.
    const std::vector<std::string> m_library = {
        playlist("Nothing", 11, 0), playlist("Single", 12, 1), playlist("Library", 13, 12, true),
        playlist("Dozen", 14, 12),
        "<key>Name</key><string>Folder</string><key>Playlist ID</key><integer>15</integer>"};
};

// The line under the chooser, for a playlist that cannot be played.
TEST_F(PlaylistChooserTest, TheLineUnderTheChooserSaysWhyAPlaylistCannotBePlayed)
{
    // Playlist 12 holds one song, below the ten needed. It can be the stored choice although the
    // chooser would not let the player pick it.
    GamePreferences::setSelectedPlaylistID(qlonglong(12));
    fill(m_library);
    EXPECT_EQ(widget<QLabel>("playlistStatusField")->text(),
              QStringLiteral("Too few songs: a quiz needs a playlist of at least 10."));
    // The trouble is the number of songs and not missing files, so there is no folder to look for.
    EXPECT_TRUE(widget<QWidget>("locateMusicFolderButton")->isHidden());

    // The open list draws the playlists that cannot be chosen as such.
    interface().mainWindow().show();
    popup()->showPopup();
    QDir().mkpath(QStringLiteral(TONRIX_BINARY_DIR "/screens"));
    // The open list is a window of its own, so a picture of the main window would not contain it.
    popup()->view()->window()->grab().save(
        QStringLiteral(TONRIX_BINARY_DIR "/screens/chooser-open.png"));
    // Closed again, so that no popup is left open when the test ends.
    popup()->hidePopup();
}

// A library copied without its music: the line says where the files are
// expected, the player locates the folder, the counts follow at once and
// the next run looks there first.
TEST_F(AppControllerTest, MissingMusicIsLocatedAndRemembered)
{
    std::vector<testlibrary::Track> tracks;
    for (int i = 1; i <= 12; ++i) {
        const QString relative = QStringLiteral("Artist %1/Song %1.mp3").arg(i);
        writeFile(home(QStringLiteral("Moved Music/") + relative), "ID3");
        tracks.push_back({QStringLiteral("Song %1").arg(i),
                          QStringLiteral("Album %1").arg(i),
                          QStringLiteral("Artist %1").arg(i),
                          {},
                          1990 + i,
                          300000,
                          QStringLiteral("file:///gone/Old%20Music/") +
                              QString::fromLatin1(QUrl::toPercentEncoding(relative, "/"))});
    }
    // The library's own "Music Folder" is not where its tracks point: the
    // line names the folder the tracks share.
    testlibrary::writeFile(musicPath(),
                           testlibrary::libraryXml(tracks, {{QStringLiteral("All"), 1, true}},
                                                   QStringLiteral("file:///gone/Old%20Musik/"))
                               .toUtf8());
    const auto settle = [this] {
        controller().trackFiles().waitForFinished();
        QCoreApplication::processEvents();
    };
    ASSERT_FALSE(launch());
    settle();
    auto *status = widget<QLabel>("playlistStatusField");
    EXPECT_EQ(status->text(),
              QStringLiteral("None of the songs can be played: their files are "
                             "missing. The library expects them in /gone/Old Music."));
    ASSERT_FALSE(widget<QWidget>("locateMusicFolderButton")->isHidden());
    // Nothing to play: no way into an empty quiz, by the button or the menu.
    controller().setupQuiz(nullptr);
    EXPECT_FALSE(widget<QWidget>("startButton")->isEnabled());
    EXPECT_FALSE(widget<QAction>("actionNewGame")->isEnabled());

    m_responder.queueOpenPanelAnswer({home(QStringLiteral("Moved Music"))});
    widget<QAbstractButton>("locateMusicFolderButton")->click();
    settle();
    const QString found = QStringLiteral("All 12 songs can be played. The music was found in %1.")
                              .arg(QDir::toNativeSeparators(home(QStringLiteral("Moved Music"))));
    EXPECT_EQ(status->text(), found);
    EXPECT_TRUE(widget<QWidget>("locateMusicFolderButton")->isHidden());
    EXPECT_TRUE(widget<QWidget>("startButton")->isEnabled());
    EXPECT_TRUE(widget<QAction>("actionNewGame")->isEnabled());
    const auto panels = shown(PanelRecord::Kind::OpenPanel);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].title, QStringLiteral("Where does the music of this library lie now?"));

    m_interface.reset();
    ASSERT_FALSE(launch());
    settle();
    EXPECT_EQ(widget<QLabel>("playlistStatusField")->text(), found)
        << "the located folder is kept for this library";
    EXPECT_EQ(shown(PanelRecord::Kind::OpenPanel).size(), 1u);
}

TEST_F(PlaylistChooserTest, MasterFirstSeparatorAfterTheItemsMadeSoFar)
{
    fill(m_library);
    // The master is third in the library but goes to the top. The separator follows the items made
    // up to that point, Nothing and Single, and Dozen comes after it at index 4. The entry without
    // items does not appear.
    EXPECT_EQ(popupTitles(),
              (QStringList{QStringLiteral("Library (12 songs)"), QStringLiteral("Nothing (empty)"),
                           QStringLiteral("Single (1 song)"), QStringLiteral("---"),
                           QStringLiteral("Dozen (12 songs)")}));
    EXPECT_TRUE(itemEnabled(0));
    // Nothing and Single are below ten songs, so they are listed but cannot be picked.
    EXPECT_FALSE(itemEnabled(1));
    EXPECT_FALSE(itemEnabled(2));
    EXPECT_TRUE(itemEnabled(4));
    // Each playlist's item carries its id, which is what is stored when it is chosen.
    EXPECT_EQ(popup()->itemData(4, Qt::UserRole), QVariant(qlonglong(14)));

    // With the master first in the library no other item has been made yet, so the separator comes
    // directly after it.
    fill(
        {playlist("Library", 13, 12, true), playlist("Dozen", 14, 12), playlist("Nothing", 11, 0)});
    EXPECT_EQ(popupTitles(),
              (QStringList{QStringLiteral("Library (12 songs)"), QStringLiteral("---"),
                           QStringLiteral("Dozen (12 songs)"), QStringLiteral("Nothing (empty)")}));
}

// A music folder's library: its genres, decades and folders under their
// headings after the rest; the headings are never chosen.
TEST_F(PlaylistChooserTest, AScannedLibrarysKindsOfPlaylistStandUnderHeadings)
{
    const auto grouped = [](const std::string &name, std::int64_t id, const char *group) {
        return playlist(name, id, 12) + "<key>Playlist Group</key><string>" + group + "</string>";
    };
    fill({playlist("Music", 13, 12, true), grouped("Rock", 20, "genre"),
          grouped("1990s", 30, "decade"), playlist("Party.m3u", 14, 12),
          grouped("Jazz", 21, "genre")});
    EXPECT_EQ(popupTitles(),
              (QStringList{QStringLiteral("Music (12 songs)"), QStringLiteral("---"),
                           QStringLiteral("Party.m3u (12 songs)"), QStringLiteral("Genres"),
                           QStringLiteral("Rock (12 songs)"), QStringLiteral("Jazz (12 songs)"),
                           QStringLiteral("Decades"), QStringLiteral("1990s (12 songs)")}));
    for (const int heading : {3, 6}) {
        EXPECT_FALSE(itemEnabled(heading));
        EXPECT_FALSE(popup()->itemData(heading, Qt::UserRole).isValid());
    }
    EXPECT_EQ(popup()->itemData(4, Qt::UserRole), QVariant(qlonglong(20)));
    EXPECT_TRUE(itemEnabled(7));
}

TEST_F(PlaylistChooserTest, SelectionFollowsTheStoredChoiceElseTheMaster)
{
    struct Case
    {
        const char *label;
        // Empty means that no choice is stored, as on a first run.
        std::optional<qint64> stored;
        QString selectedTitle;
        // The id stored once the chooser is filled. It differs from `stored` where the master
        // stepped in: 999 matches nothing and is replaced by 13.
        qint64 storedAfter;
    };
    const Case cases[] = {
        {"first run", std::nullopt, QStringLiteral("Library (12 songs)"), 13},
        {"a disabled playlist stays chosen", 12, QStringLiteral("Single (1 song)"), 12},
        {"a playlist that is gone", 999, QStringLiteral("Library (12 songs)"), 13},
        {"a valid choice", 14, QStringLiteral("Dozen (12 songs)"), 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Set before fill, because the launch in it looks for this id among the playlists.
        GamePreferences::setSelectedPlaylistID(c.stored ? QVariant(*c.stored) : QVariant());
        fill(m_library);
        EXPECT_EQ(popup()->currentText(), c.selectedTitle);
        EXPECT_EQ(storedChoice().toLongLong(), c.storedAfter);
        const Playlist *current = controller().currentPlaylist();
        ASSERT_NE(current, nullptr);
        // The chooser, the store and the controller have to agree on one playlist.
        EXPECT_EQ(current->valueForUndefinedKey("Playlist ID").integer(), c.storedAfter);
    }
}

TEST_F(PlaylistChooserTest, OnlyThePlayersChoiceIsStored)
{
    GamePreferences::setSelectedPlaylistID(QVariant(qlonglong(12)));
    fill(m_library);
    // The starting point must hold, or the check after the change by code would prove nothing.
    ASSERT_EQ(storedChoice().toLongLong(), 12);

    // A change by code (as filling the menu makes) stores nothing...
    popup()->setCurrentIndex(4);
    EXPECT_EQ(storedChoice().toLongLong(), 12);
    // ...the player's pick does, and takes effect at once.
    emit popup()->activated(4);
    EXPECT_EQ(storedChoice().toLongLong(), 14);
    // The controller has moved on without a new launch.
    ASSERT_NE(controller().currentPlaylist(), nullptr);
    EXPECT_EQ(textOfValue(controller().currentPlaylist()->valueForUndefinedKey("Name")),
              QStringLiteral("Dozen"));
}

TEST_F(PlaylistChooserTest, IdentifiersAreWholeIntegersAlsoWhenWrittenAsReals)
{
    // 4294967298 agrees with 2 in its low 32 bits; 3.0 is how other writers
    // of the format give the integer 3.
    std::string real = playlist("Real", 0, 12);
    // "<integer>0</integer>" is 20 characters long, so exactly that element is replaced. The id 0
    // is only there to be found.
    real.replace(real.find("<integer>0</integer>"), 20, "<real>3.0</real>");
    // The chooser lists Two, a separator, Big and Real, so the picks below use the indexes 2 and
    // 3.
    const std::vector<std::string> library = {playlist("Two", 2, 12, true),
                                              playlist("Big", 4294967298, 12), real};
    fill(library);
    // The name of the playlist the controller holds, or "-" if it has none, so that a missing one
    // fails a comparison and does not crash the test.
    const auto chosen = [this]() -> QString {
        const Playlist *current = controller().currentPlaylist();
        return current ? textOfValue(current->valueForUndefinedKey("Name")) : QStringLiteral("-");
    };
    EXPECT_EQ(chosen(), QStringLiteral("Two"));
    // Does what a pick by the player does: the index changes and `activated` is emitted.
    const auto pick = [this](int index) {
        popup()->setCurrentIndex(index);
        emit popup()->activated(index);
    };
    pick(2);
    // An id cut to 32 bits would be stored as 2 and would pick "Two" instead.
    EXPECT_EQ(storedChoice(), QVariant(qlonglong(4294967298)));
    EXPECT_EQ(chosen(), QStringLiteral("Big"));
    pick(3);
    // The id written as 3.0 in the library is stored as the whole number 3.
    EXPECT_EQ(storedChoice(), QVariant(qlonglong(3)));
    EXPECT_EQ(chosen(), QStringLiteral("Real"));

    // A choice stored as a real picks its playlist at the next start.
    GamePreferences::setSelectedPlaylistID(QVariant(3.0));
    fill(library);
    EXPECT_EQ(popup()->currentText(), QStringLiteral("Real (12 songs)"));
    EXPECT_EQ(chosen(), QStringLiteral("Real"));
    GamePreferences::setSelectedPlaylistID(QVariant(qlonglong(4294967298)));
    // A second start checks the way back: the large id is read from the preferences and found
    // again.
    fill(library);
    EXPECT_EQ(popup()->currentText(), QStringLiteral("Big (12 songs)"));
    EXPECT_EQ(chosen(), QStringLiteral("Big"));
}

TEST_F(PlaylistChooserTest, WithoutAMasterNoMatchRemovesTheChoice)
{
    GamePreferences::setSelectedPlaylistID(QVariant(qlonglong(999)));
    fill({playlist("Dozen", 14, 12), playlist("Nothing", 11, 0)});
    // With neither a match nor a master nothing is selected, though Dozen could be played; the
    // stored 999 is removed and the controller holds no playlist.
    EXPECT_EQ(popup()->currentIndex(), -1);
    EXPECT_FALSE(storedChoice().isValid());
    EXPECT_EQ(controller().currentPlaylist(), nullptr);

    // Without playlists the chooser has no separator either.
    fill({});
    EXPECT_EQ(popup()->count(), 0);
    EXPECT_EQ(popup()->currentIndex(), -1);
}

// --- About panel and help ---------------------------------------------------

// The units the controller hands its texts to look them up where the German
// translation files them, and go back to English with the translator.
TEST(Translations, ChooserTitlesAndQuestionKindsFollowTheTranslation)
{
    auto german =
        std::make_unique<platform::Bundle>(QStringLiteral(TONRIX_BINARY_DIR "/share/tonrix"));
    ASSERT_TRUE(german->installTranslator(QLocale(QLocale::German, QLocale::Germany)));
    EXPECT_EQ(AppController::titleForPlaylist(QStringLiteral("Rock"), 12),
              QStringLiteral("Rock (12 Songs)"));
    EXPECT_EQ(AppController::titleForPlaylist(QStringLiteral("Rock"), 0),
              QStringLiteral("Rock (leer)"));
    EXPECT_EQ(QuestionKind::ofType(4).localizedLabel(), QStringLiteral("Komponist"));
    const Track noFacts{plist::Value()};
    EXPECT_EQ(QuestionKind::ofType(1).questionAbout(noFacts),
              QStringLiteral("Nennen Sie das Album, auf dem dieser Song erschienen ist"));
    EXPECT_EQ(AppController::scoreAndPlaceText(430, 2),
              QStringLiteral("430 Punkte \u2013 3. Platz"));
    german.reset();
    EXPECT_EQ(AppController::titleForPlaylist(QStringLiteral("Rock"), 12),
              QStringLiteral("Rock (12 songs)"));
    EXPECT_EQ(QuestionKind::ofType(4).localizedLabel(), QStringLiteral("Composer"));
}

// A German player reads one word for a song wherever the game speaks of
// one: "Song", never "Lied" or "Titel" ("Titel" is a song's title).
TEST(Translations, OneGermanWordForSongs)
{
    QFile file(QStringLiteral(TONRIX_SOURCE_DIR "/resources/translations/tonrix_de.ts"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader ts(&file);
    QString source;
    int songs = 0;
    while (!ts.atEnd()) {
        if (ts.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (ts.name() == u"source") {
            source = ts.readElementText();
        } else if (ts.name() == u"translation") {
            const QString translation = ts.readElementText();
            if (!source.contains(QRegularExpression(QStringLiteral("\\bsongs?\\b"),
                                                    QRegularExpression::CaseInsensitiveOption)))
                continue;
            ++songs;
            EXPECT_TRUE(translation.contains(QStringLiteral("Song"))) << translation.toStdString();
            EXPECT_FALSE(translation.contains(QRegularExpression(QStringLiteral("Lied|Titel"))))
                << source.toStdString() << " -> " << translation.toStdString();
        }
    }
    EXPECT_FALSE(ts.hasError()) << ts.errorString().toStdString();
    EXPECT_GT(songs, 20) << "the messages about songs were found";
}

TEST(Translations, TheSoundLossAlertFollowsTheTranslation)
{
    auto german =
        std::make_unique<platform::Bundle>(QStringLiteral(TONRIX_BINARY_DIR "/share/tonrix"));
    ASSERT_TRUE(german->installTranslator(QLocale(QLocale::German, QLocale::Germany)));
    const QString message = SoundLossAlert::messageFor(QStringLiteral("Device unplugged"));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Tonrix spielt ohne Ton weiter.")))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("\n\nDas Tonsystem meldete: Device unplugged")))
        << message.toStdString();
    german.reset();
    EXPECT_TRUE(
        SoundLossAlert::messageFor({}).startsWith(QStringLiteral("Tonrix goes on without sound.")));
    EXPECT_FALSE(SoundLossAlert::messageFor({}).contains(u'\n')) << "no reason, no reason line";
}

namespace {
// Kept outside the test because a Qt message handler is a plain function and cannot capture
// anything.
QStringList capturedWarnings;
void captureWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Messages of other kinds are dropped while this handler is installed.
    if (type == QtWarningMsg)
        capturedWarnings.append(message);
}
} // namespace

TEST(InterfaceLoader, AnActionWithoutASlotIsWarnedOf)
{
    // The parent of both buttons; they are deleted with it.
    QWidget root;
    auto *button = new QPushButton(&root);
    button->setObjectName(QStringLiteral("brokenButton"));
    button->setProperty("action", QByteArrayLiteral("noSuchAction"));
    auto *good = new QPushButton(&root);
    // A button whose action does exist, to show that only the other one is reported.
    good->setProperty("action", QByteArrayLiteral("showHallOfFame"));
    AppController controller;
    capturedWarnings.clear();
    // Installed for the one call below and put back right after it, before a failing check could
    // leave the test.
    const QtMessageHandler previous = qInstallMessageHandler(captureWarning);
    const QStringList missing = MainInterface::connectActions(&root, &controller);
    qInstallMessageHandler(previous);
    // The return value lists the action names for which there is no slot.
    EXPECT_EQ(missing, QStringList{QStringLiteral("noSuchAction")});
    ASSERT_EQ(capturedWarnings.size(), 1);
    EXPECT_TRUE(capturedWarnings[0].contains(QStringLiteral("noSuchAction")));
    // The warning names the control as well as the action, so the entry can be found in the
    // interface.
    EXPECT_TRUE(capturedWarnings[0].contains(QStringLiteral("brokenButton")));
}

TEST(AboutBoxVersionText, ShortVersionAndBuild)
{
    // An invalid variant stands for a key that the information file does not have.
    const QVariant none;
    EXPECT_EQ(AppController::aboutBoxVersionText(QStringLiteral("1.2"), QStringLiteral("45")),
              QStringLiteral("1.2 (45)"));
    EXPECT_EQ(AppController::aboutBoxVersionText(QStringLiteral("1.2"), none),
              QStringLiteral("1.2"));
    // The build number appears only in brackets after a short version, so on its own it gives an
    // empty text.
    EXPECT_EQ(AppController::aboutBoxVersionText(none, QStringLiteral("45")), QStringLiteral(""));
    // A "%@" in a version is shown, not substituted.
    EXPECT_EQ(AppController::aboutBoxVersionText(QStringLiteral("%@"), QStringLiteral("%d")),
              QStringLiteral("%@ (%d)"));
}

TEST_F(AppControllerTest, AboutPanelShowsTheBundlesVersionEachTime)
{
    QTemporaryDir resources;
    writeFile(resources.filePath(QStringLiteral("Info.plist")),
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
              "<key>CFBundleShortVersionString</key><string>1.2</string>"
              "<key>CFBundleVersion</key><string>45</string>"
              "<key>NSHumanReadableCopyright</key><string>Copyright 2026 Somebody</string>"
              "</dict></plist>");
    const platform::Bundle bundle(resources.path());
    controller().setBundle(&bundle);
    auto *version =
        interface().aboutBoxPanel().findChild<QLabel *>(QStringLiteral("aboutBoxVersionNumber"));
    auto *copyright =
        interface().aboutBoxPanel().findChild<QLabel *>(QStringLiteral("aboutBoxCopyrightNotice"));

    for (int time = 0; time < 2; ++time) {
        m_responder.queueSheetAnswer(1);
        controller().showAboutBox(nullptr);
        EXPECT_EQ(version->text(), QStringLiteral("1.2 (45)"));
        EXPECT_EQ(copyright->text(), QStringLiteral("Copyright 2026 Somebody"));
        EXPECT_FALSE(interface().aboutBoxPanel().isVisible());
    }
    ASSERT_EQ(shown(PanelRecord::Kind::Sheet).size(), 2u);

    // Without an information file both lines are empty, and without its
    // pictures the panel shows no icon.
    const platform::Bundle empty(home(QStringLiteral("nothing")));
    controller().setBundle(&empty);
    controller().showAboutBox(nullptr);
    EXPECT_EQ(version->text(), QStringLiteral(""));
    EXPECT_EQ(copyright->text(), QStringLiteral(""));
    auto *icon = interface().aboutBoxPanel().findChild<QLabel *>(QStringLiteral("aboutBoxIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isHidden());

    // The game's own: its icon, its version and its licence.
    controller().setBundle(nullptr);
    controller().showAboutBox(nullptr);
    EXPECT_FALSE(icon->isHidden());
    EXPECT_FALSE(icon->pixmap().isNull());
    EXPECT_EQ(version->text(), QStringLiteral("1.0 (1)"));
    auto *licence =
        interface().aboutBoxPanel().findChild<QLabel *>(QStringLiteral("aboutBoxLicense"));
    ASSERT_NE(licence, nullptr);
    EXPECT_TRUE(
        licence->text().contains(QStringLiteral("GNU General Public License, version 3 or later")));
}

// Takes the place of the desktop's program for opening files. Qt calls the handler's slot by name,
// so the class needs Q_OBJECT and the moc file included at the end.
class UrlCatcher : public QObject
{
    Q_OBJECT
public slots:
    void open(const QUrl &url) { urls.append(url); }

public:
    QList<QUrl> urls;
};

TEST_F(AppControllerTest, HelpOpensTheHelpPageOfTheBundle)
{
    UrlCatcher catcher;
    // From here on, file addresses go to the catcher and no program is started.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    controller().showHelp(nullptr);
    // Taken out before the first ASSERT, which may leave the test and destroy the catcher.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_TRUE(catcher.urls[0].isLocalFile());
    EXPECT_TRUE(catcher.urls[0].toLocalFile().endsWith(QStringLiteral("/TonrixHelp.html")));
    // The name alone could be made up, so the page must also exist in the bundle.
    EXPECT_TRUE(QFileInfo::exists(catcher.urls[0].toLocalFile()));

    // In German, the German page.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    controller().showHelp(nullptr);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // The default locale holds for the whole process, so it is put back before the checks.
    QLocale::setDefault(QLocale::c());
    // The catcher keeps collecting, so the second address is at index 1.
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_TRUE(catcher.urls[1].toLocalFile().endsWith(QStringLiteral("/TonrixHelp_de.html")));
    EXPECT_TRUE(QFileInfo::exists(catcher.urls[1].toLocalFile()));
}

// A desktop with no program for the page: the game's own window shows it,
// one window however often help is asked for.
TEST_F(AppControllerTest, HelpWindowShowsThePageItself)
{
    QMainWindow &window = interface().mainWindow();
    // The German page is opened by its path, whatever the current language is.
    const QString page = QStringLiteral(TONRIX_BINARY_DIR "/share/tonrix/TonrixHelp_de.html");
    ASSERT_TRUE(QFileInfo::exists(page));
    showHelpWindow(page, &window);
    showHelpWindow(page, &window);
    const auto windows = window.findChildren<QDialog *>(QStringLiteral("helpWindow"));
    // Two calls, yet one window: the second uses the one that is already there.
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows[0]->isVisible());
    auto *text = windows[0]->findChild<QTextBrowser *>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->documentTitle(), QStringLiteral("Tonrix-Hilfe"));
    // The German name of the Ctrl key, which shows that the body of the page was loaded and not
    // just its title.
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("Strg")));
    windows[0]->close();
}

// --- The interface file -------------------------------------------------------

TEST_F(AppControllerTest, InterfaceCarriesEveryPageOutletAndAction)
{
    // Selecting a page succeeds only if it exists, so this checks the names that the program
    // switches by.
    auto *pages = widget<QStackedWidget>("tabView");
    for (const char *identifier : {"Welcome", "GameSettings", "Quiz", "HallOfFame"})
        EXPECT_TRUE(platform::selectTabViewItemWithIdentifier(pages, QLatin1String(identifier)))
            << identifier;

    for (const char *name :
         {"questionField", "scoreField", "statsRemaining", "statsCorrect", "statsIncorrect",
          "statsUnanswered", "playlistName", "countdownCounter", "questionTypeField",
          "lastSongPlayedField", "splashStatusField", "hallOfFamePlaylist"})
        widget<QLabel>(name);
    widget<QComboBox>("numberOfQuestions");
    widget<GameSelector>("gameSelector");
    widget<LEDBar>("countdownBar");
    for (const char *name :
         {"hallOfFamePlaceMatrix", "hallOfFameNameMatrix", "hallOfFameScoreMatrix"})
        widget<QWidget>(name);
    // The name field is on the separate sheet, where widget() does not look.
    EXPECT_NE(interface().hallOfFamePanel().findChild<QWidget *>(QStringLiteral("hallOfFameName")),
              nullptr);
    EXPECT_NE(interface().mainWindow().findChild<media::MovieView *>(QStringLiteral("movieView")),
              nullptr);

    // Every action the interface names is a slot of the controller.
    QList<QObject *> controls = interface().mainWindow().findChildren<QObject *>();
    for (QObject *control : controls) {
        const QByteArray action = control->property("action").toByteArray();
        if (!action.isEmpty()) {
            // The interface names an action without arguments, so "pauseGame" is looked up as
            // "pauseGame(QObject*)"; a missing slot gives -1. Renaming a slot without the
            // interface fails here.
            EXPECT_GE(AppController::staticMetaObject.indexOfMethod(action + "(QObject*)"), 0)
                << action.constData();
        }
    }

    auto *pause = widget<QAbstractButton>("pauseButton");
    EXPECT_EQ(pause->text(), QStringLiteral("Pause"));
    EXPECT_EQ(pause->property("tag").toInt(), 0);
    EXPECT_EQ(pause->property("action").toByteArray(), QByteArray("pauseGame"));

    // The name sheet has an accepting button (tag 1) and a declining one.
    QList<int> tags;
    for (auto *button : interface().hallOfFamePanel().findChildren<QAbstractButton *>())
        tags.append(button->property("tag").toInt());
    EXPECT_TRUE(tags.contains(1));
    // The declining button needs no particular tag, as long as it is not 1.
    EXPECT_TRUE(std::any_of(tags.begin(), tags.end(), [](int t) { return t != 1; }));
}

// The whole program as main() runs it, in this test's application: once the
// settings page is up the player closes the window, and the event loop, the
// program's life, ends with success.
TEST_F(AppControllerTest, ClosingTheWindowQuits)
{
    writeFile(musicPath(), namedLibrary("music"));
    bool closed = false;
    QTimer player;
    // Ticks in real time and plays the player while runApplication holds the thread; the game's
    // own clock moves only when this handler advances it.
    player.setInterval(10);
    QObject::connect(&player, &QTimer::timeout, [&] {
        // runApplication makes its own main window, which this test has no pointer to, so it is
        // looked for among the top-level windows.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *mainWindow = qobject_cast<QMainWindow *>(window);
            if (!mainWindow || !mainWindow->isVisible())
                continue;
            auto *tabs = mainWindow->findChild<QStackedWidget *>(QStringLiteral("tabView"));
            // Before the settings page is up there may be callbacks waiting on the virtual clock;
            // each tick runs them until the page has changed.
            if (platform::selectedTabViewItemIdentifier(tabs) == u"Welcome") {
                // The library is read at the first showing; then the
                // welcome page's time passes.
                if (m_clock.hasPending())
                    m_clock.advance(5.0);
                continue;
            }
            EXPECT_EQ(platform::selectedTabViewItemIdentifier(tabs), u"GameSettings");
            // Stopped before the window closes, so that no further tick acts on a window that is
            // going away.
            player.stop();
            // close() answers whether the window accepted it, which is checked at the end.
            closed = mainWindow->close();
        }
    });
    player.start();
    // A program that does not end is ended here, with a status of its own.
    QTimer watchdog;
    // Fires once, after 20 seconds of real time. Status 99 differs from the expected 0, so a
    // program that hangs fails the test and does not block it.
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(20000);

    // Blocks until the event loop ends, so both timers have to be running before this call.
    const int status = runApplication(*qApp);

    EXPECT_TRUE(closed);
    EXPECT_EQ(status, 0);
}

// --- Cancelling a folder scan ----------------------------------------------

// The welcome page with a music folder of `songs` files that no tag reader
// takes: enough work that a cancel pressed at once lands while the scan
// runs. The library files go under the test's home.
class ScanCancelTest : public AppControllerTest
{
protected:
    void SetUp() override
    {
        AppControllerTest::SetUp();
        m_savedData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(home(QStringLiteral(".local/share"))));
    }
    void TearDown() override
    {
        AppControllerTest::TearDown();
        qputenv("XDG_DATA_HOME", m_savedData);
    }

    QString music() const { return home(QStringLiteral("Music")); }
    QString folderLibrary() const { return library::libraryFileForFolder(music()); }

    void makeSongs(int songs)
    {
        for (int i = 0; i < songs; ++i)
            writeFile(music() + QStringLiteral("/Band %1/Song %2.mp3").arg(i % 20).arg(i),
                      "not really a song");
    }

    MusicFolderScan &scan()
    {
        auto *found = controller().findChild<MusicFolderScan *>();
        EXPECT_NE(found, nullptr);
        return *found;
    }
    QAbstractButton *cancelButton() { return widget<QAbstractButton>("cancelScanButton"); }
    QWidget *sheet() { return widget<QWidget>("librarySourceSheet"); }

    QByteArray bytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QByteArray m_savedData;
};

// The first run's choice of the music folder, cancelled by the button or
// by Escape: back to the same choices, with no library made and none
// stored for the next run.
TEST_F(ScanCancelTest, CancellingTheFirstScanGoesBackToTheChoice)
{
    makeSongs(3000);
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "button");
        m_interface.reset();
        interface().mainWindow().show();
        interface().mainWindow().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&interface().mainWindow()));
        ASSERT_FALSE(launch());
        const QString stored = GamePreferences::iTunesMusicLibraryPath();
        EXPECT_TRUE(cancelButton()->isHidden()) << "nothing to cancel before the choice";
        ASSERT_FALSE(clickSheetButton("musicFolderButton"));
        ASSERT_TRUE(scan().isRunning());
        EXPECT_FALSE(cancelButton()->isHidden());
        EXPECT_EQ(cancelButton()->text(), QStringLiteral("Cancel"));

        if (byEscape)
            QTest::keyClick(&interface().mainWindow(), Qt::Key_Escape);
        else
            cancelButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !sheet()->isHidden(); }, 60000));

        EXPECT_FALSE(scan().isRunning());
        EXPECT_FALSE(scan().result().ok()) << "the scan was stopped, not finished";
        EXPECT_TRUE(cancelButton()->isHidden());
        EXPECT_TRUE(widget<QWidget>("libraryProgress")->isHidden());
        EXPECT_FALSE(widget<QWidget>("musicFolderButton")->isHidden());
        EXPECT_FALSE(widget<QWidget>("demoLibraryButton")->isHidden());
        EXPECT_EQ(widget<QLabel>("splashStatusField")->text(), QString());
        EXPECT_FALSE(QFileInfo::exists(folderLibrary())) << "no library is written";
        EXPECT_EQ(GamePreferences::iTunesMusicLibraryPath(), stored);
        EXPECT_EQ(page(), QStringLiteral("Welcome"));
        EXPECT_EQ(popup()->count(), 0);
        EXPECT_FALSE(m_clock.hasPending()) << "the settings page is never scheduled";
        EXPECT_TRUE(shown(PanelRecord::Kind::Alert).empty());
    }
}

// A start on the stored music folder rescans it; cancelled, the game goes
// on with the folder's earlier library, untouched, or without one back to
// the choice. The stored folder stays either way.
TEST_F(ScanCancelTest, CancellingARescanPlaysTheEarlierLibraryOrOffersTheChoice)
{
    makeSongs(3000);
    GamePreferences::setITunesMusicLibraryPath(music());
    for (const bool earlierLibrary : {true, false}) {
        SCOPED_TRACE(earlierLibrary ? "with an earlier library" : "without one");
        m_interface.reset();
        QFile::remove(folderLibrary());
        if (earlierLibrary)
            writeFile(folderLibrary(), namedLibrary("earlier"));
        const QByteArray earlier = bytes(folderLibrary());

        ASSERT_FALSE(launch());
        ASSERT_TRUE(scan().isRunning());
        EXPECT_TRUE(sheet()->isHidden());
        cancelButton()->click();
        EXPECT_FALSE(cancelButton()->isEnabled()) << "one cancel is enough";
        EXPECT_EQ(widget<QLabel>("splashStatusField")->text(), QStringLiteral("Stopping…"));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !scan().isRunning(); }, 60000));

        EXPECT_FALSE(scan().result().ok());
        EXPECT_EQ(bytes(folderLibrary()), earlier) << "byte for byte as it was";
        EXPECT_EQ(GamePreferences::iTunesMusicLibraryPath(), music());
        EXPECT_EQ(sheet()->isHidden(), earlierLibrary);
        if (earlierLibrary) {
            EXPECT_EQ(popup()->itemText(0), QStringLiteral("earlier (12 songs)"));
            m_clock.advance(5.0);
            EXPECT_EQ(page(), QStringLiteral("GameSettings"));
        } else {
            EXPECT_EQ(popup()->count(), 0);
            EXPECT_FALSE(m_clock.hasPending());
            EXPECT_EQ(page(), QStringLiteral("Welcome"));
        }
        EXPECT_TRUE(shown(PanelRecord::Kind::Alert).empty());
    }
}

// "Choose Library…" with a library in hand: a cancelled scan of the new
// folder goes back to the settings page with the library as it was.
TEST_F(ScanCancelTest, CancellingAChosenFolderKeepsTheLibraryInHand)
{
    makeSongs(3000);
    QAction *menuItem = launchToChooseLibrary();
    ASSERT_NE(menuItem, nullptr);

    m_responder.queueOpenPanelAnswer({music()});
    menuItem->trigger();
    ASSERT_TRUE(scan().isRunning());
    EXPECT_EQ(page(), QStringLiteral("Welcome"));
    cancelButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return page() == u"GameSettings"; }, 60000));

    EXPECT_TRUE(sheet()->isHidden());
    EXPECT_EQ(popup()->itemText(0), QStringLiteral("music (12 songs)"));
    EXPECT_EQ(GamePreferences::iTunesMusicLibraryPath(), musicPath());
    EXPECT_FALSE(QFileInfo::exists(folderLibrary()));
    EXPECT_TRUE(menuItem->isEnabled());
}

// A cancel pressed when the worker has just ended, before its end is
// handled, still goes back to the choice once, and nothing else follows;
// pressed once the end was handled, it is too late and changes nothing.
TEST_F(ScanCancelTest, ACancelAsTheScanEndsLeavesOnePageUp)
{
    makeSongs(3);
    ASSERT_FALSE(launch());
    const QString stored = GamePreferences::iTunesMusicLibraryPath();
    ASSERT_FALSE(clickSheetButton("musicFolderButton"));
    scan().waitForFinished();
    ASSERT_TRUE(scan().isRunning()) << "its end is not handled yet";
    cancelButton()->click();
    QTest::qWait(100);

    EXPECT_FALSE(sheet()->isHidden());
    EXPECT_TRUE(cancelButton()->isHidden());
    EXPECT_EQ(popup()->count(), 0) << "the finished library is not read";
    EXPECT_FALSE(m_clock.hasPending());
    EXPECT_EQ(GamePreferences::iTunesMusicLibraryPath(), stored);
    m_clock.advance(10.0);
    EXPECT_EQ(page(), QStringLiteral("Welcome"));

    // The same folder again, this time to its end; the late cancel is lost.
    ASSERT_FALSE(clickSheetButton("musicFolderButton"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !scan().isRunning(); }, 60000));
    cancelButton()->click();
    QTest::qWait(100);
    EXPECT_TRUE(sheet()->isHidden());
    EXPECT_EQ(GamePreferences::iTunesMusicLibraryPath(), music());
    m_clock.advance(5.0);
    EXPECT_EQ(page(), QStringLiteral("GameSettings"));
}

} // namespace

#include "AppControllerTest.moc"
