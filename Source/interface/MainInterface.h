#pragma once

#include <QStringList>

#include <memory>

class AppController;
class QApplication;
class QDialog;
class QMainWindow;
class QObject;

namespace Ui {
class MainWindow;
class AboutPanel;
class HallOfFamePanel;
} // namespace Ui

// The loaded main interface: the main window with its pages, the about panel
// and the hall-of-fame name sheet, built from their Designer files, and the
// AppController that they are connected to.
//
// Loading does what a nib load does: it creates the controller, hands it its
// outlets (found by the names the interface files give them), connects every
// control that names an action (dynamic property "action") to the
// controller's slot of that name, copies each pop-up's "itemTags" into its
// items' data (the items' tags), and then calls the controller's
// awakeFromNib().
class MainInterface
{
public:
    MainInterface();
    ~MainInterface();
    MainInterface(const MainInterface &) = delete;
    MainInterface &operator=(const MainInterface &) = delete;

    QMainWindow &mainWindow() const { return *m_mainWindow; }
    QDialog &aboutBoxPanel() const { return *m_aboutBoxPanel; }
    QDialog &hallOfFamePanel() const { return *m_hallOfFamePanel; }
    AppController &controller() const { return *m_controller; }

    // Shows the main window and, once it is on screen, sends the controller
    // applicationDidFinishLaunching() from the event loop, so that the
    // welcome page is drawn before the library read blocks the loop.
    void showMainWindowAndLaunch();

    // Connects the controls below `root` that name an action to the slot
    // `action(QObject *sender)` of `target`; answers the names of actions
    // that `target` has no slot for.
    static QStringList connectActions(QObject *root, QObject *target);

private:
    std::unique_ptr<QMainWindow> m_mainWindow;
    std::unique_ptr<Ui::MainWindow> m_mainWindowUi;
    std::unique_ptr<Ui::AboutPanel> m_aboutPanelUi;
    std::unique_ptr<Ui::HallOfFamePanel> m_hallOfFamePanelUi;
    QDialog *m_aboutBoxPanel = nullptr;   // child of the main window
    QDialog *m_hallOfFamePanel = nullptr; // child of the main window
    // Declared last so it goes first: the controller never outlives the
    // interface objects it points at.
    std::unique_ptr<AppController> m_controller;
};

// The program's entry: makes the application and its translation, then
// runs the game in it.
int applicationMain(int argc, char *argv[]);

// Runs the game in `application`: installs the default preferences, loads the
// interface, makes the controller the application's delegate, shows the main
// window and launches; then runs the event loop until the program ends and
// answers its result.
int runApplication(QApplication &application);
