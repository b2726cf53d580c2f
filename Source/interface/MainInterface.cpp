#include "Source/interface/MainInterface.h"

#include "Source/AppController.h"
#include "Source/startup/AlreadyRunningAlert.h"
#include "Source/startup/SingleInstance.h"
#include "ui_AboutPanel.h"
#include "ui_HallOfFamePanel.h"
#include "ui_MainWindow.h"

#include "library/importers/ReadOnlyDatabase.h"
#include "media/Movie.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/DelayedMessage.h"
#include "platform/FreedMemory.h"
#include "platform/PopUpButtons.h"
#include "platform/Sheets.h"
#include "platform/UserDefaults.h"
#include "platform/WindowPlacement.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QIcon>
#include <QMainWindow>
#include <QMetaMethod>
#include <QPointer>
#include <QWindow>

#include <memory>

namespace {

// The game's look, the style sheet "Tonrix.qss" among the resources; the
// panels and sheets are children of the main window and take it too.
// Without the file the platform's own look remains.
// Images that the sheet names are found through "@resources@", the
// resources' folder.
void applyStyleSheet(QMainWindow &window)
{
    const platform::Bundle &bundle = platform::Bundle::mainBundle();
    QFile file(bundle.pathForResource(QStringLiteral("Tonrix"), QStringLiteral("qss")));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QString sheet = QString::fromUtf8(file.readAll());
    sheet.replace(QLatin1String("@resources@"), bundle.resourcePath());
    window.setStyleSheet(sheet);
    // A pop-up's open list is a window of its own, which takes the rules
    // of this sheet only once it has a sheet of its own, however empty;
    // without one its frame keeps the desktop's colours.
    for (QComboBox *popup : window.findChildren<QComboBox *>())
        popup->view()->window()->setStyleSheet(QStringLiteral("/* the main window's */"));
}

// The pictures among the resources; the icon theme's "tonrix" if they are gone.
QIcon applicationIcon()
{
    QIcon own;
    const platform::Bundle &bundle = platform::Bundle::mainBundle();
    for (const char *size : {"48", "128", "256"}) {
        const QString path = bundle.pathForResource(
            QStringLiteral("icons/tonrix-%1").arg(QLatin1String(size)), QStringLiteral("png"));
        if (!path.isEmpty())
            own.addFile(path);
    }
    return own.isNull() ? QIcon::fromTheme(QStringLiteral("tonrix")) : own;
}

// Sends applicationDidFinishLaunching() from the event loop once the main
// window is exposed, so that its first paint has happened; a window that is
// never exposed (started minimised) launches after a second all the same.
class LaunchWhenExposed : public QObject
{
public:
    LaunchWhenExposed(QWindow *window, AppController *controller)
        : QObject(window), m_controller(controller)
    {
        window->installEventFilter(this);
        if (window->isExposed())
            launchSoon(0.0);
        platform::performAfterDelay(1.0, [self = QPointer<LaunchWhenExposed>(this)] {
            if (self)
                self->launchSoon(0.0);
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed())
            launchSoon(0.0);
        return false;
    }

private:
    void launchSoon(double delay)
    {
        if (m_scheduled)
            return;
        m_scheduled = true;
        platform::performAfterDelay(delay, [controller = m_controller] {
            // Reading the icon's pictures has Qt load every image plugin:
            // after the first frame, not before it.
            QApplication::setWindowIcon(applicationIcon());
            if (controller)
                controller->applicationDidFinishLaunching(qApp);
        });
    }

    QPointer<AppController> m_controller;
    bool m_scheduled = false;
};

} // namespace

MainInterface::MainInterface()
    : m_mainWindow(std::make_unique<QMainWindow>()),
      m_mainWindowUi(std::make_unique<Ui::MainWindow>()),
      m_aboutPanelUi(std::make_unique<Ui::AboutPanel>()),
      m_hallOfFamePanelUi(std::make_unique<Ui::HallOfFamePanel>())
{
    m_mainWindowUi->setupUi(m_mainWindow.get());
    // The panels are windows of their own, owned by the main window.
    m_aboutBoxPanel = new QDialog(m_mainWindow.get());
    m_aboutPanelUi->setupUi(m_aboutBoxPanel);
    m_hallOfFamePanel = new QDialog(m_mainWindow.get());
    m_hallOfFamePanelUi->setupUi(m_hallOfFamePanel);
    // The movie view shows nothing: it is the interface's player of samples,
    // an object of the main window like its widgets.
    auto *movieView = new media::MovieView(m_mainWindow.get());
    movieView->setObjectName(QStringLiteral("movieView"));
    applyStyleSheet(*m_mainWindow);
    platform::installItemTags(*m_mainWindow);
    platform::setMainWindow(m_mainWindow.get());

    m_controller = std::make_unique<AppController>();
    m_controller->connectOutlets(*m_mainWindow, *m_aboutBoxPanel, *m_hallOfFamePanel);
    // The panels are children of the main window, so this reaches them too.
    connectActions(m_mainWindow.get(), m_controller.get());
    m_controller->awakeFromNib();
}

MainInterface::~MainInterface()
{
    m_controller.reset();
    if (platform::mainWindow() == m_mainWindow.get())
        platform::setMainWindow(nullptr);
}

void MainInterface::showMainWindowAndLaunch()
{
    // Designed for 100 %: at 200 % on a small screen it would be taller
    // than the screen, its countdown row out of sight.
    platform::constrainFrameToScreen(*m_mainWindow);
    m_mainWindow->show();
    new LaunchWhenExposed(m_mainWindow->windowHandle(), m_controller.get());
}

QStringList MainInterface::connectActions(QObject *root, QObject *target)
{
    QStringList missing;
    QList<QObject *> objects = root->findChildren<QObject *>();
    objects.prepend(root);
    for (QObject *control : objects) {
        const QByteArray action = control->property("action").toByteArray();
        if (action.isEmpty())
            continue;
        const QMetaObject *meta = target->metaObject();
        const int index =
            meta->indexOfMethod(QMetaObject::normalizedSignature(action + "(QObject*)"));
        if (index < 0) {
            // As for a missing outlet: a fault of the interface file, said
            // at once rather than found as a button that does nothing.
            qWarning("The interface's action \"%s\" of \"%s\" has no slot", action.constData(),
                     qPrintable(control->objectName()));
            missing.append(QString::fromLatin1(action));
            continue;
        }
        const QMetaMethod method = meta->method(index);
        const auto send = [target, method, control] {
            method.invoke(target, Qt::DirectConnection, Q_ARG(QObject *, control));
        };
        // A pop-up reports only the player's choice (`activated`), never a
        // change made by code, so filling a menu sends nothing.
        if (auto *popup = qobject_cast<QComboBox *>(control))
            QObject::connect(popup, &QComboBox::activated, target, send);
        else if (auto *button = qobject_cast<QAbstractButton *>(control))
            QObject::connect(button, &QAbstractButton::clicked, target, send);
        else if (auto *menuItem = qobject_cast<QAction *>(control))
            QObject::connect(menuItem, &QAction::triggered, target, send);
        else {
            qWarning("The interface's action \"%s\" of \"%s\" has no control that sends it",
                     action.constData(), qPrintable(control->objectName()));
            missing.append(QString::fromLatin1(action));
        }
    }
    return missing;
}

int applicationMain(int argc, char *argv[])
{
    platform::keepFreedMemoryReturnable();
    letSqliteReadOnManyThreads();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tonrix"));
    // The desktop matches the window to its menu entry by this name, and
    // takes the icon from there; the window carries the same icon for
    // desktops that do not, from the launch on.
    QApplication::setDesktopFileName(QStringLiteral("org.tonrix.Tonrix"));
    platform::Bundle::mainBundle().installTranslator();
    // Ended from outside (a session closing, Ctrl+C in a terminal) as by
    // Quit: the preferences are on disk already.
    platform::onTerminationSignal([](int) { platform::terminate(0); });
    // One game per user: a second start brings the first one forward.
    SingleInstance instance(platform::UserDefaults::standardPath());
    bool told = false;
    if (!instance.claim(&told)) {
        if (!told) {
            QApplication::setWindowIcon(applicationIcon());
            AlreadyRunningAlert::run(instance);
        }
        return 0;
    }
    QObject::connect(&instance, &SingleInstance::activationRequested, &bringMainWindowForward);
    return runApplication(application);
}

int runApplication(QApplication &application)
{
    AppController::initialize();
    MainInterface interface;
    QApplication::setQuitOnLastWindowClosed(
        interface.controller().applicationShouldTerminateAfterLastWindowClosed(&application));
    interface.showMainWindowAndLaunch();
    return application.exec();
}
