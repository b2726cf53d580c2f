#include "platform/Alerts.h"

#include "platform/PanelResponder.h"
#include "platform/Sheets.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace platform {

namespace {

// A title, a message and one button. Deliberately without Q_OBJECT: to
// style sheets and tests it is the QDialog it has always been.
class AlertPanel : public QDialog
{
public:
    AlertPanel()
    {
        setProperty("alertPanel", true);
        auto *layout = new QVBoxLayout(this);
        m_title = new QLabel;
        QFont bold = m_title->font();
        bold.setBold(true);
        m_title->setFont(bold);
        m_title->setWordWrap(true);
        m_message = new QLabel;
        m_message->setWordWrap(true);
        layout->addWidget(m_title);
        layout->addWidget(m_message);

        auto *buttons = new QDialogButtonBox;
        m_button = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
        m_button->setDefault(true);
        setTag(m_button, AlertDefaultReturn);
        layout->addWidget(buttons);
        QObject::connect(m_button, &QPushButton::clicked, this,
                         [this] { endSheet(this, AlertDefaultReturn); });
    }

    void setTexts(const QString &title, const QString &message, const QString &button)
    {
        // The title stands in the panel; its window is named after the
        // program, short enough for any title bar.
        setWindowTitle(QGuiApplication::applicationDisplayName());
        setProperty("alertTitle", title);
        setProperty("alertMessage", message);
        m_title->setText(title);
        m_message->setText(message);
        m_button->setText(button);
    }

private:
    QLabel *m_title;
    QLabel *m_message;
    QPushButton *m_button;
};

// The panel built ahead for the main window, owned by an object of that
// window, so that it goes with the window (and before the application).
class AlertPanelStock : public QObject
{
public:
    // After an alert is handed out, the next one waits a little: not in
    // the turns right after the alert's.
    static constexpr std::chrono::milliseconds kRefillDelay{100};

    explicit AlertPanelStock(QWidget *window) : QObject(window), m_window(window)
    {
        m_refill.setSingleShot(true);
        QObject::connect(&m_refill, &QTimer::timeout, this, [this] { refill(); });
    }

    static AlertPanelStock *ofMainWindow()
    {
        QWidget *window = mainWindow();
        return current() && current()->m_window == window ? current().data() : nullptr;
    }
    static void install(QWidget *window)
    {
        if (window && !ofMainWindow())
            current() = new AlertPanelStock(window);
    }

    // The panel made ahead, or null. Should the window's look have changed
    // since, showing it restyles it (kStyledLikeWindowProperty).
    std::unique_ptr<AlertPanel> take() { return std::move(m_spare); }

    // Makes the next panel after `delay`, in a turn of its own. On Qt's
    // own timers, not the game's clock: this is housekeeping, no event of
    // the game, and a game at rest has no timer pending.
    void refillAfter(std::chrono::milliseconds delay)
    {
        if (!m_spare && (!m_refill.isActive() || m_refill.remainingTimeAsDuration() > delay))
            m_refill.start(delay);
    }

private:
    static QPointer<AlertPanelStock> &current()
    {
        static QPointer<AlertPanelStock> stock;
        return stock;
    }

    void refill()
    {
        if (m_spare)
            return;
        auto panel = std::make_unique<AlertPanel>();
        // Styled and laid out once with texts of an alert's kind, so that
        // the sheet is parsed and the fonts are loaded now; the real texts
        // replace these before anyone sees the panel.
        panel->setStyleSheet(m_window->styleSheet());
        panel->setProperty(kStyledLikeWindowProperty, true);
        panel->setTexts(QStringLiteral("Title"), QStringLiteral("Message"), QStringLiteral("OK"));
        panel->ensurePolished();
        panel->layout()->activate();
        m_spare = std::move(panel);
    }

    QWidget *m_window;
    std::unique_ptr<AlertPanel> m_spare;
    QTimer m_refill;
};

} // namespace

int runAlertPanel(const QString &title, const QString &message, const QString &defaultButton)
{
    if (PanelResponder *responder = PanelResponder::current())
        return responder->answerAlert(title, message, defaultButton);
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), title,
                    QMessageBox::NoButton, mainWindow());
    box.setInformativeText(message);
    box.addButton(defaultButton, QMessageBox::AcceptRole);
    box.exec();
    return AlertDefaultReturn;
}

std::unique_ptr<QDialog> getAlertPanel(const QString &title, const QString &message,
                                       const QString &defaultButton)
{
    std::unique_ptr<AlertPanel> panel;
    if (AlertPanelStock *stock = AlertPanelStock::ofMainWindow()) {
        panel = stock->take();
        stock->refillAfter(AlertPanelStock::kRefillDelay);
    }
    if (!panel)
        panel = std::make_unique<AlertPanel>();
    panel->setTexts(title, message, defaultButton);
    return panel;
}

void runAlertSheet(const QString &title, const QString &message, const QString &defaultButton)
{
    const std::unique_ptr<QDialog> alert = getAlertPanel(title, message, defaultButton);
    beginSheet(alert.get(), mainWindow());
    runModalForWindow(alert.get());
    orderOut(alert.get());
}

void prepareAlertPanels()
{
    AlertPanelStock::install(mainWindow());
    if (AlertPanelStock *stock = AlertPanelStock::ofMainWindow())
        stock->refillAfter(std::chrono::milliseconds(0));
}

} // namespace platform
