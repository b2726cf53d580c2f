/*
 * Offers a one-button alert in two forms: runAlertPanel() blocks until it is answered, while
 * getAlertPanel() only builds a dialog that the caller owns and shows, and whose button ends it as
 * a sheet.
 */
#include "platform/Alerts.h"

#include "platform/PanelResponder.h"
#include "platform/Sheets.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

int runAlertPanel(const QString &title, const QString &message, const QString &defaultButton)
{
    // A current responder answers in place of the user, and no window is created.
    if (PanelResponder *responder = PanelResponder::current())
        return responder->answerAlert(title, message, defaultButton);
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::NoButton, mainWindow());
    box.setInformativeText(message);
    box.addButton(defaultButton, QMessageBox::AcceptRole);
    box.exec();
    // The result of exec() is not needed: with a single button, closing the box counts as the same
    // answer.
    return AlertDefaultReturn;
}

std::unique_ptr<QDialog> getAlertPanel(const QString &title, const QString &message,
                                       const QString &defaultButton)
{
    auto panel = std::make_unique<QDialog>();
    panel->setWindowTitle(title);
    // These properties let other code recognise the panel and read its texts without searching the
    // labels.
    panel->setProperty("alertPanel", true);
    panel->setProperty("alertTitle", title);
    panel->setProperty("alertMessage", message);

    // The layout belongs to the panel, and widgets added to it become the panel's children,
    // deleted along with it.
    auto *layout = new QVBoxLayout(panel.get());
    auto *titleLabel = new QLabel(title);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    titleLabel->setWordWrap(true);
    auto *messageLabel = new QLabel(message);
    messageLabel->setWordWrap(true);
    layout->addWidget(titleLabel);
    layout->addWidget(messageLabel);

    auto *buttons = new QDialogButtonBox;
    QPushButton *button = buttons->addButton(defaultButton, QDialogButtonBox::AcceptRole);
    button->setDefault(true);
    setTag(button, AlertDefaultReturn);
    layout->addWidget(buttons);

    QDialog *dialog = panel.get();
    // The raw pointer stays valid when the unique_ptr is moved to the caller, and the connection
    // ends with the dialog.
    QObject::connect(button, &QPushButton::clicked, dialog,
                     [dialog] { endSheet(dialog, AlertDefaultReturn); });
    return panel;
}

} // namespace platform
