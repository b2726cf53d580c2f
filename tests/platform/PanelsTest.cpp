// Sheets, alerts and the open panel, with and without the responder seam,
// and ending the program through terminate().
#include <platform/Alerts.h>
#include <platform/Application.h>
#include <platform/DelayedMessage.h>
#include <platform/OpenPanel.h>
#include <platform/PanelResponder.h>
#include <platform/RealClock.h>
#include <platform/Sheets.h>
#include <platform/Timer.h>
#include <platform/UserDefaults.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// The controller's side of the pattern: buttons call sheetButtonPressed,
// the end handler passes the code on to endSheet.
class Controller : public QObject
{
public:
    // Return codes in the order the end handler got them, so its length also tells how often the
    // handler ran.
    std::vector<int> endedWith;

    // The button alone is enough: its window is the sheet to end and its tag is the return code.
    void sheetButtonPressed(QObject *sender)
    {
        platform::endSheet(platform::windowOf(sender), platform::tag(sender));
    }
    // Calls endSheet() on a sheet that is already ending. The tests expect one entry per sheet, so
    // this second call must not bring the handler back.
    void sheetDidEnd(QWidget *sheet, int returnCode, void *)
    {
        endedWith.push_back(returnCode);
        platform::endSheet(sheet, returnCode);
    }
};

// A name sheet: a field, "OK" with tag 1 and "Cancel" with tag 0.
struct NameSheet
{
    QDialog panel;
    // The three pointers are owned by panel, which becomes their parent through its layout; they
    // are valid as long as panel is.
    QLineEdit *name;
    QPushButton *ok;
    QPushButton *cancel;

    explicit NameSheet(Controller &controller)
    {
        panel.setWindowTitle(QStringLiteral("Hall of Fame"));
        auto *layout = new QVBoxLayout(&panel);
        layout->addWidget(new QLabel(QStringLiteral("Please enter your name:")));
        name = new QLineEdit;
        layout->addWidget(name);
        ok = new QPushButton(QStringLiteral("OK"));
        cancel = new QPushButton(QStringLiteral("Cancel"));
        // The tags are the codes the tests expect back from the modal run, and the ones the
        // responder records.
        platform::setTag(ok, 1);
        platform::setTag(cancel, 0);
        // OK goes in before Cancel: the responder test expects the buttons in this order and the
        // first one as the default answer.
        layout->addWidget(ok);
        layout->addWidget(cancel);
        // The lambda copies the button pointer, since the loop variable is gone when a click
        // arrives. With the controller as context, the connection ends if the controller is
        // destroyed.
        for (QPushButton *button : {ok, cancel})
            QObject::connect(button, &QPushButton::clicked, &controller,
                             [&controller, button] { controller.sheetButtonPressed(button); });
    }
};

class PanelsTest : public ::testing::Test
{
protected:
    QWidget window;
    Controller controller;
    void SetUp() override
    {
        // Showing the window gives it a native handle, which the transient parent check compares
        // against.
        window.show();
        platform::setMainWindow(&window);
    }
    // Clears the main window while the widget still exists; the fixture's members are destroyed
    // after this.
    void TearDown() override { platform::setMainWindow(nullptr); }

    // Blocks until the sheet ends, so whatever ends it (a delayed message, a timer or a responder)
    // has to be set up before the call. The sheet must already be visible and active when
    // beginSheet() returns, before the modal run starts.
    int runSheet(QWidget *sheet)
    {
        platform::beginSheet(sheet, &window, &controller, &Controller::sheetDidEnd, nullptr);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_TRUE(platform::isSheetActive(sheet));
        const int code = platform::runModalForWindow(sheet);
        platform::orderOut(sheet);
        return code;
    }
};

TEST_F(PanelsTest, ModalRunReturnsTheTagOfTheButtonPressed)
{
    // No responder: a real nested loop, the button pressed from the event loop.
    platform::RealClock clock;
    platform::ScopedClock scope(clock);
    // pressed serves both as the choice of button and as the expected code, because OK has tag 1
    // and Cancel tag 0.
    for (int pressed : {1, 0}) {
        NameSheet sheet(controller);
        // Queued ahead of runSheet(), which does not return before the click. Capturing by
        // reference works because the run ends within this pass of the loop.
        platform::performAfterDelay(0.0, [&] { (pressed ? sheet.ok : sheet.cancel)->click(); });
        EXPECT_EQ(runSheet(&sheet.panel), pressed);
        EXPECT_FALSE(sheet.panel.isVisible());
        EXPECT_FALSE(platform::isSheetActive(&sheet.panel));
        EXPECT_EQ(sheet.panel.windowModality(), Qt::WindowModal);
        // An ASSERT, as the lines below go through this handle.
        ASSERT_TRUE(sheet.panel.windowHandle());
        EXPECT_EQ(sheet.panel.windowHandle()->transientParent(),
                  window.windowHandle());         // modal on that window
        EXPECT_EQ(sheet.panel.parent(), nullptr); // and not taken over by it
        // A dialog of the window, of one size: nothing to maximise.
        const Qt::WindowFlags flags = sheet.panel.windowHandle()->flags();
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
        EXPECT_FALSE(flags & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
        // Equal minimum and maximum sizes mean the sheet cannot be resized.
        EXPECT_EQ(sheet.panel.minimumSize(), sheet.panel.maximumSize());
    }
    EXPECT_EQ(controller.endedWith, (std::vector<int>{1, 0})); // the end handler ran once per sheet
}

// A repeating 1 ms timer that presses OK on its third firing: the sheet's
// run ends only if the clock delivers inside it.
platform::TimerRef pressOkOnTheThirdTick(NameSheet &sheet, int &ticks)
{
    return platform::Timer::scheduledTimer(
        0.001,
        [&sheet, &ticks](platform::Timer *t) {
            if (++ticks == 3) {
                // Stopping the timer before the click keeps the count at exactly 3, which the
                // callers check after the run.
                t->invalidate();
                sheet.ok->click();
            }
        },
        {}, true);
}

TEST_F(PanelsTest, TimersFireInsideTheModalRun)
{
    platform::RealClock clock;
    platform::ScopedClock scope(clock);
    NameSheet sheet(controller);
    int ticks = 0;
    // The reference is kept for the whole test, and the timer is scheduled before the run that it
    // has to end.
    platform::TimerRef timer = pressOkOnTheThirdTick(sheet, ticks);
    EXPECT_EQ(runSheet(&sheet.panel), 1);
    EXPECT_EQ(ticks, 3);
}

TEST_F(PanelsTest, TimersFireInsideAModalRunOpenedByADelayedMessage)
{
    // The game opens its alerts from delayed messages; the clock must go on
    // delivering while such a callback is still running.
    platform::RealClock clock;
    platform::ScopedClock scope(clock);
    NameSheet sheet(controller);
    int ticks = 0;
    platform::TimerRef timer = pressOkOnTheThirdTick(sheet, ticks);
    // Outside the clock, so a clock that stays quiet fails the test instead of hanging it.
    QTimer::singleShot(10000, sheet.cancel, [&] { sheet.cancel->click(); });
    // No button has this code, so -1 after the loop means that the delayed message did not run its
    // sheet.
    int code = -1;
    QEventLoop outer;
    // Three levels nest here: the outer loop delivers this message, the message runs the sheet's
    // own loop, and the timer has to fire in there. quit() comes after runSheet(), so the outer
    // loop ends only when the sheet is done.
    platform::performAfterDelay(0.0, [&] {
        code = runSheet(&sheet.panel);
        outer.quit();
    });
    outer.exec();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(ticks, 3);
}

TEST_F(PanelsTest, ClosingTheSheetWindowEndsItsRunWithZero)
{
    platform::RealClock clock;
    platform::ScopedClock scope(clock);
    NameSheet sheet(controller);
    platform::performAfterDelay(0.0, [&] { sheet.panel.reject(); }); // Escape
    EXPECT_EQ(runSheet(&sheet.panel), 0);
    // A bare widget has no buttons and no reject(), so closing it is a separate way out from the
    // dialog's above. Both must reach the end handler with 0.
    QWidget plain;
    platform::performAfterDelay(0.0, [&] { plain.close(); }); // the window manager's close box
    EXPECT_EQ(runSheet(&plain), 0);
    EXPECT_EQ(controller.endedWith, (std::vector<int>{0, 0}));
}

TEST_F(PanelsTest, SheetDestroyedDuringItsRunEndsTheRun)
{
    platform::RealClock clock;
    platform::ScopedClock scope(clock);
    // Held by pointer so that the delayed message can delete the dialog in the middle of its run.
    auto panel = std::make_unique<QDialog>();
    QDialog *sheet = panel.get();
    // Spelled out instead of using runSheet(), which would touch the sheet again after the run.
    platform::beginSheet(sheet, &window, &controller, &Controller::sheetDidEnd, nullptr);
    platform::performAfterDelay(0.0, [&] { panel.reset(); });
    EXPECT_EQ(platform::runModalForWindow(sheet), 0);
    // sheet is now the address of a deleted dialog: isSheetActive() may compare it but must not
    // read through it.
    EXPECT_FALSE(platform::isSheetActive(sheet));
    EXPECT_TRUE(controller.endedWith.empty()); // nothing is called on a panel that is gone
}

TEST_F(PanelsTest, ResponderAnswersSheetsAndRecordsThem)
{
    // No clock and no delayed click in this test: the responder gives the answers, so the runs
    // return by themselves.
    platform::PanelResponder responder;
    NameSheet first(controller);
    // The hook gets the sheet before it is answered, which is the chance to fill in fields as a
    // person would.
    responder.setBeforeSheet(
        [](QWidget *sheet) { sheet->findChild<QLineEdit *>()->setText(QStringLiteral("Ann")); });
    EXPECT_EQ(runSheet(&first.panel), 1); // default: the first button
    EXPECT_EQ(first.name->text(), QStringLiteral("Ann"));

    NameSheet second(controller);
    // The queued number is the return code, here the tag of Cancel, and it takes the place of the
    // default answer.
    responder.queueSheetAnswer(0);
    EXPECT_EQ(runSheet(&second.panel), 0);

    // Checked with ASSERT because front() on an empty list is undefined. The front record belongs
    // to the first sheet.
    ASSERT_EQ(responder.shown().size(), 2u);
    const platform::PanelRecord &record = responder.shown().front();
    EXPECT_EQ(record.kind, platform::PanelRecord::Kind::Sheet);
    EXPECT_EQ(record.title, QStringLiteral("Hall of Fame"));
    EXPECT_EQ(record.message, QStringLiteral("Please enter your name:"));
    EXPECT_EQ(record.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
    EXPECT_EQ(record.tags, (QList<int>{1, 0}));
    // An answer from the responder still goes through the end handler, once per sheet.
    EXPECT_EQ(controller.endedWith, (std::vector<int>{1, 0}));
}

TEST_F(PanelsTest, AlertPanelAsSheetEndsThroughItsOwnButton)
{
    platform::PanelResponder responder;
    // The caller owns the alert. Its button is not wired to sheetButtonPressed(), so the alert has
    // to end its own sheet with AlertDefaultReturn.
    std::unique_ptr<QDialog> alert =
        platform::getAlertPanel(QStringLiteral("Could not find any music."),
                                QStringLiteral("Please verify."), QStringLiteral("OK"));
    EXPECT_EQ(runSheet(alert.get()), platform::AlertDefaultReturn);
    EXPECT_FALSE(alert->isVisible());
    ASSERT_EQ(responder.shown().size(), 1u);
    EXPECT_EQ(responder.shown()[0].kind, platform::PanelRecord::Kind::Alert);
    EXPECT_EQ(responder.shown()[0].title, QStringLiteral("Could not find any music."));
    EXPECT_EQ(responder.shown()[0].message, QStringLiteral("Please verify."));
    EXPECT_EQ(responder.shown()[0].buttons, QStringList{QStringLiteral("OK")});
}

// Alert panels made ahead: each one handed out is new, shows its own
// texts and button, and looks like the window it is shown on, even when
// that window's look changed since the panel was made, or it is another.
TEST_F(PanelsTest, PreparedAlertPanelsShowTheirOwnTextsAndTheirWindowsLook)
{
    using namespace Qt::StringLiterals;
    platform::PanelResponder responder;
    const QString look = QStringLiteral("QDialog { background: #102030; }");
    window.setStyleSheet(look);

    const QString otherLook = QStringLiteral("QDialog { background: #405060; }");
    QWidget otherWindow;
    otherWindow.setStyleSheet(QStringLiteral("QDialog { background: #708090; }"));
    otherWindow.show();
    // The first two cases differ only in texts and button, so a panel reused from the first would
    // show. The third restyles the window after the panel was made, and the fourth shows it on a
    // window with a third style.
    const struct
    {
        QString title, message, button;
        QWidget *shownOn;
        QString windowLook; // the window's look when the alert comes
    } alerts[] = {
        {u"Could not find any music."_s, u"Please verify."_s, u"OK"_s, &window, look},
        {u"Second alert"_s, u"Another message."_s, u"Quit"_s, &window, look},
        {u"Third alert"_s, u"Restyled."_s, u"OK"_s, &window, otherLook},
        {u"Fourth alert"_s, u"On another window."_s, u"Done"_s, &otherWindow, otherLook},
    };
    for (const auto &a : alerts) {
        SCOPED_TRACE(a.title.toStdString());
        platform::prepareAlertPanels();
        QCoreApplication::processEvents(); // the panel is made
        // Has to follow processEvents(): the panel is then made under the old look, and in the
        // third case the style changes from look to otherLook behind its back.
        window.setStyleSheet(a.windowLook);
        std::unique_ptr<QDialog> alert = platform::getAlertPanel(a.title, a.message, a.button);
        EXPECT_FALSE(alert->isVisible());
        EXPECT_EQ(alert->windowTitle(), QGuiApplication::applicationDisplayName())
            << "a short title: the alert's own stands inside";
        QStringList texts;
        for (const QLabel *label : alert->findChildren<QLabel *>())
            texts.append(label->text());
        // Compares the whole list, so an extra label or a swapped order fails as well.
        EXPECT_EQ(texts, (QStringList{a.title, a.message}));
        const QList<QPushButton *> buttons = alert->findChildren<QPushButton *>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->text(), a.button);
        EXPECT_TRUE(buttons[0]->isDefault());
        EXPECT_EQ(platform::tag(buttons[0]), platform::AlertDefaultReturn);

        platform::beginSheet(alert.get(), a.shownOn, &controller, &Controller::sheetDidEnd,
                             nullptr);
        // Checked only after beginSheet(), because getAlertPanel() is not told which window the
        // alert will be shown on.
        EXPECT_EQ(alert->styleSheet(), a.shownOn->styleSheet());
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        EXPECT_EQ(platform::runModalForWindow(alert.get()), platform::AlertDefaultReturn);
        platform::orderOut(alert.get());
        EXPECT_FALSE(alert->isVisible());
        ASSERT_FALSE(responder.shown().empty());
        // The newest record is the last one, so back() is the alert of this pass.
        const platform::PanelRecord &record = responder.shown().back();
        EXPECT_EQ(record.kind, platform::PanelRecord::Kind::Alert);
        EXPECT_EQ(record.title, a.title);
        EXPECT_EQ(record.message, a.message);
        EXPECT_EQ(record.buttons, QStringList{a.button});
    }
    EXPECT_EQ(responder.shown().size(), std::size(alerts));
    // Round brackets make four ones, one per alert; braces would make a list of the two numbers 4
    // and 1.
    EXPECT_EQ(controller.endedWith, (std::vector<int>(std::size(alerts), 1)));
}

TEST_F(PanelsTest, BlockingAlertIsAnsweredByTheResponder)
{
    platform::PanelResponder responder;
    // Nothing is begun or ended by the test here: the single call shows the alert, waits and
    // returns the code.
    EXPECT_EQ(platform::runAlertPanel(QStringLiteral("iTunes music library not found"),
                                      QStringLiteral("Tonrix was unable..."),
                                      QStringLiteral("Quit")),
              platform::AlertDefaultReturn);
    ASSERT_EQ(responder.shown().size(), 1u);
    EXPECT_EQ(responder.shown()[0].title, QStringLiteral("iTunes music library not found"));
    EXPECT_EQ(responder.shown()[0].buttons, QStringList{QStringLiteral("Quit")});
}

TEST_F(PanelsTest, OpenPanelConfirmsWithAbsolutePathsOrCancels)
{
    platform::PanelResponder responder;
    // Queued as a relative path on purpose, to show that filenames() gives an absolute one.
    responder.queueOpenPanelAnswer({QStringLiteral("relative/Library.xml")});
    platform::OpenPanel panel;
    panel.setTitle(QStringLiteral("Locate the library"));
    panel.setPrompt(QStringLiteral("Choose"));
    int endedWith = -1;
    panel.beginSheet(QStringLiteral("/tmp"), {}, {QStringLiteral("xml")}, &window,
                     [&](QWidget *, int code) { endedWith = code; });
    EXPECT_EQ(panel.runModal(), 1);
    EXPECT_EQ(endedWith, 1);
    ASSERT_EQ(panel.filenames().size(), 1);
    // Only the absolute form and the ending are checked, so the test does not depend on the folder
    // it runs in.
    EXPECT_TRUE(QFileInfo(panel.filenames().first()).isAbsolute());
    EXPECT_TRUE(panel.filenames().first().endsWith(QStringLiteral("/relative/Library.xml")));

    // The same panel runs again, and the file from the first run must not remain in filenames().
    // The cancelled run is recorded too, which makes two records.
    EXPECT_EQ(panel.runModal(), 0); // nothing queued: cancelled
    EXPECT_TRUE(panel.filenames().isEmpty());
    ASSERT_EQ(responder.shown().size(), 2u);
    EXPECT_EQ(responder.shown()[0].kind, platform::PanelRecord::Kind::OpenPanel);
    EXPECT_EQ(responder.shown()[0].title, QStringLiteral("Locate the library"));
}

// Without a responder the real dialogs run; a delayed message plays the person.
TEST_F(PanelsTest, RealAlertBlocksUntilItsButtonIsPressed)
{
    platform::RealClock clock;
    platform::ScopedClock scope(clock);
    QString shownTitle;
    QStringList shownButtons;
    platform::performAfterDelay(0.0, [&] {
        // The message is delivered inside the alert's own loop, so the alert is the active modal
        // widget at that moment.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        // Copied out here and compared after the call, when the box is no longer up. The alert's
        // title stands in the box's text, while the window title is the application's name.
        shownTitle = box->windowTitle();
        EXPECT_EQ(box->text(), QStringLiteral("Title"));
        for (QAbstractButton *button : box->buttons())
            shownButtons.append(button->text());
        box->buttons().first()->click();
    });
    EXPECT_EQ(platform::runAlertPanel(QStringLiteral("Title"), QStringLiteral("Message"),
                                      QStringLiteral("Quit")),
              platform::AlertDefaultReturn);
    EXPECT_EQ(shownTitle, QGuiApplication::applicationDisplayName());
    EXPECT_EQ(shownButtons, QStringList{QStringLiteral("Quit")});
}

TEST_F(PanelsTest, RealOpenPanelReturnsTheChosenFile)
{
    platform::RealClock clock;
    platform::ScopedClock scope(clock);
    QTemporaryDir folder;
    const QString library = folder.filePath(QStringLiteral("iTunes Music Library.xml"));
    // Creates an empty file, since the dialog is in ExistingFile mode and is asked to accept this
    // path. The temporary QFile closes itself at once.
    QFile(library).open(QIODevice::WriteOnly);

    // One pass accepts the file and expects 1 with its path; the other rejects and expects 0 with
    // an empty list.
    for (bool confirm : {true, false}) {
        QString prompt;
        QString title;
        platform::performAfterDelay(0.0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            prompt = dialog->labelText(QFileDialog::Accept);
            title = dialog->windowTitle();
            EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
            if (confirm) {
                dialog->selectFile(library);
                // QFileDialog declares accept() protected, while QDialog has it public. The cast
                // makes the call compile, and being virtual it still runs QFileDialog's version.
                static_cast<QDialog *>(dialog)->accept();
            } else {
                dialog->reject();
            }
        });
        platform::OpenPanel panel;
        panel.setPrompt(QStringLiteral("Choose"));
        panel.setTitle(QStringLiteral("Locate"));
        panel.beginSheet(folder.path(), {}, {QStringLiteral("xml")}, &window);
        EXPECT_EQ(panel.runModal(), confirm ? 1 : 0);
        EXPECT_EQ(panel.filenames(), confirm ? QStringList{library} : QStringList{});
        EXPECT_EQ(prompt, QStringLiteral("Choose"));
        EXPECT_EQ(title, QStringLiteral("Locate"));
    }
}

TEST(TerminateTest, InterceptorTurnsTerminateIntoAnException)
{
    // While this object exists, terminate() throws Terminated instead of ending the process, which
    // would take the test program with it.
    platform::TerminateInterceptor interceptor;
    bool after = false;
    try {
        platform::terminate(5);
        // Reached only if terminate() returns, which would let the caller carry on after it.
        after = true;
    } catch (const platform::Terminated &terminated) {
        EXPECT_EQ(terminated.status, 5);
    }
    EXPECT_FALSE(after);
    EXPECT_EQ(interceptor.calls(), 1);
}

// The program really ends: before the event loop runs, and from a timer
// inside a modal run; nothing after terminate() runs.
TEST(TerminateTest, EndsTheProcessBeforeAndInsideTheEventLoop)
{
    struct Case
    {
        const char *mode;
        int status;
        // The one key that the child is expected to leave in its preferences file.
        const char *reached;
    };
    const Case cases[] = {{"terminate-before-exec", 3, "BeforeTerminate"},
                          {"terminate-in-modal-run", 4, "InModalRun"}};
    for (const Case &c : cases) {
        QTemporaryDir folder;
        // Each case has its own folder, so the second child does not find the key stored by the
        // first.
        const QString path = folder.filePath(QStringLiteral("Preferences.plist"));
        QProcess child;
        child.start(QStringLiteral(PLATFORM_TEST_HELPER), {QLatin1String(c.mode), path});
        ASSERT_TRUE(child.waitForFinished(60000)) << c.mode << ": did not end";
        // A crash would make the exit code meaningless, so the normal exit is checked separately.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << c.mode;
        EXPECT_EQ(child.exitCode(), c.status)
            << c.mode << child.readAllStandardError().toStdString();
        // Read after the child has ended, so this is what really reached the disk. The list must
        // hold exactly one key: none means the data was lost on the way out, and a second one
        // means that code after terminate() ran.
        const QVariantMap stored = platform::UserDefaults(path).persistentDomain();
        EXPECT_EQ(stored.keys(), QStringList{QLatin1String(c.reached)}) << c.mode;
    }
}

} // namespace
