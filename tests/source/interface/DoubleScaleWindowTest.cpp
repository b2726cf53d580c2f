// The game on a 1920 x 1080 screen at 200 %: 960 x 540 units, less than the
// window is designed for. Run with QT_SCALE_FACTOR=2 on the offscreen
// platform with a screen of that size (see tests/source/CMakeLists.txt).
#include "Source/AppController.h"
#include "Source/interface/HelpWindow.h"
#include "Source/interface/MainInterface.h"
#include "Source/quiz/Random.h"
#include "Source/startup/GamePreferences.h"

#include "tests/support/GameTestHome.h"
#include "tests/support/SilentGameRig.h"
#include "tests/support/TestLibrary.h"

#include "media/SilentBackend.h"
#include "platform/Bundle.h"
#include "platform/Documents.h"
#include "platform/PanelResponder.h"
#include "platform/UserDefaults.h"
#include "platform/VirtualClock.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QScreen>
#include <QStackedWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Runs the real main window on a small, scaled screen and measures whether it and its pages fit.
// SetUp checks the screen first, then writes preferences and a library of twelve tracks, and each
// test creates its MainInterface after that, so the interface starts from those files. The two
// helpers compare laid-out geometry, with the rig's virtual clock moving the game from page to
// page between the checks.
class DoubleScaleWindowTest : public ::testing::Test, protected SilentGameRig
{
protected:
    DoubleScaleWindowTest() : SilentGameRig(215) {}

    void SetUp() override
    {
        // A failed ASSERT here keeps the test body from running, while TearDown still runs.
        ASSERT_TRUE(m_home.isValid());
        // The point of the test: without the scale and the screen it would
        // pass on any window.
        QScreen *screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
        // Qt reports geometry in device-independent units: 1920 / 2 = 960 and 1080 / 2 = 540.
        ASSERT_EQ(screen->geometry(), QRect(0, 0, 960, 540))
            << "run on an offscreen screen of 1920 x 1080";
        RandomSeed(17, 4);
        GameTestHome::installGameDefaults();
        // This 1 matches the 1 in the playlist entry passed to libraryXml below, so change the two
        // together.
        platform::UserDefaults::standardUserDefaults().setInteger(
            1, GamePreferences::selectedPlaylistIDKey);
        std::vector<testlibrary::Track> tracks;
        for (int i = 1; i <= 12; ++i) {
            const QString path = m_home.filePath(u"music/%1.m4a"_s.arg(i));
            testlibrary::writeFile(path);
            // Track 3, for instance, is "Song 3" of 1993 in music/3.m4a. The 215000 is 1000 times
            // the 215 given to the rig's constructor.
            tracks.push_back({u"Song %1"_s.arg(i), u"Album %1"_s.arg(i), u"Artist %1"_s.arg(i),
                              u"Composer %1"_s.arg(i), 1990 + i, 215000,
                              QUrl::fromLocalFile(path).toString()});
        }
        testlibrary::writeFile(m_home.filePath(u"Music/iTunes/iTunes Music Library.xml"_s),
                               testlibrary::libraryXml(tracks, {{u"Library"_s, 1, true}}).toUtf8());
    }

    // The interface goes while the rig and the fixture's members still exist. When SetUp failed
    // there is nothing to reset, which is harmless.
    void TearDown() override { m_interface.reset(); }

    // The window and its frame lie within the screen's visible area.
    static void expectOnScreen(const QWidget &window)
    {
        const QRect visible = window.screen()->availableGeometry();
        EXPECT_LE(window.frameGeometry().width(), visible.width());
        EXPECT_LE(window.frameGeometry().height(), visible.height());
        // A window squeezed below its layout's minimum would also fit the screen, but with its
        // contents cut off.
        EXPECT_GE(window.width(), window.minimumSizeHint().width());
        EXPECT_GE(window.height(), window.minimumSizeHint().height());
    }

    // Every named widget of the shown page lies wholly inside the window.
    void expectPageInsideWindow()
    {
        // Pending layout and show events must be delivered first, or the geometry read below would
        // be stale.
        QApplication::processEvents();
        const QMainWindow &window = m_interface->mainWindow();
        auto *pages = window.findChild<QStackedWidget *>(u"tabView"_s);
        for (const QWidget *child : pages->currentWidget()->findChildren<QWidget *>()) {
            // Names starting with qt_ belong to Qt's own helper widgets, such as a scroll area's
            // viewport.
            if (!child->isVisible() || child->objectName().isEmpty() ||
                child->objectName().startsWith(u"qt_"_s))
                continue;
            // A child's position is relative to its parent, so it is mapped to the window before
            // the comparison.
            const QRect place(child->mapTo(&window, QPoint(0, 0)), child->size());
            EXPECT_TRUE(window.rect().contains(place))
                << page().toStdString() << ": " << child->objectName().toStdString() << " at "
                << place.y() << "+" << place.height() << " in " << window.height();
        }
    }
};

TEST_F(DoubleScaleWindowTest, TheWindowOpensWithinTheScreenAndShowsEveryRow)
{
    m_interface = std::make_unique<MainInterface>();
    QMainWindow &window = m_interface->mainWindow();
    m_interface->showMainWindowAndLaunch();
    m_clock.runPending(); // the launch, after the first frame
    expectOnScreen(window);
    ASSERT_EQ(page(), u"Welcome"_s);
    expectPageInsideWindow();

    // Virtual time: the welcome page gives way to the settings without any real waiting.
    m_clock.advance(5.0);
    ASSERT_EQ(page(), u"GameSettings"_s);
    expectPageInsideWindow();

    m_interface->controller().startQuiz(nullptr);
    ASSERT_EQ(page(), u"Quiz"_s);
    m_clock.advance(2.5); // the answers open, the countdown runs
    expectPageInsideWindow();
    // Measured again because a page with more rows could have made the window grow.
    expectOnScreen(window);
}

TEST_F(DoubleScaleWindowTest, TheHelpWindowOpensWithinTheScreen)
{
    m_interface = std::make_unique<MainInterface>();
    const QString path = platform::Bundle::mainBundle().pathForResource(u"TonrixHelp"_s, u"html"_s);
    ASSERT_FALSE(path.isEmpty());
    // The main window is passed as parent, which is why the dialog can be found among its children
    // by object name.
    showHelpWindow(path, &m_interface->mainWindow());
    auto *help = m_interface->mainWindow().findChild<QDialog *>(u"helpWindow"_s);
    ASSERT_NE(help, nullptr);
    expectOnScreen(*help);
}

} // namespace
