#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace platform {

// The return code of an alert's only button (NSAlertDefaultReturn).
inline constexpr int AlertDefaultReturn = 1;

// A blocking alert with a title, a message and one button; returns
// AlertDefaultReturn when the button is pressed (or the alert is closed).
// With a PanelResponder installed it is answered at once.
int runAlertPanel(const QString &title, const QString &message, const QString &defaultButton);

// An alert panel to show as a sheet (beginSheet / runModalForWindow /
// orderOut). Its one button has the tag AlertDefaultReturn and ends the
// sheet the panel is shown as, with that code. The caller owns the panel.
std::unique_ptr<QDialog> getAlertPanel(const QString &title, const QString &message,
                                       const QString &defaultButton);

} // namespace platform
