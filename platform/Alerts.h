#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace platform {

// The return code of an alert's only button (NSAlertDefaultReturn).
inline constexpr int AlertDefaultReturn = 1;

// Alerts show their title in bold above the message, in a window named
// after the program (QGuiApplication::applicationDisplayName()).

// A blocking alert with a title, a message and one button; returns
// AlertDefaultReturn when the button is pressed (or the alert is closed).
// With a PanelResponder installed it is answered at once.
int runAlertPanel(const QString &title, const QString &message, const QString &defaultButton);

// An alert panel to show as a sheet (beginSheet / runModalForWindow /
// orderOut). Its one button has the tag AlertDefaultReturn and ends the
// sheet the panel is shown as, with that code. The caller owns the panel.
std::unique_ptr<QDialog> getAlertPanel(const QString &title, const QString &message,
                                       const QString &defaultButton);

// An alert panel run as a sheet on the main window until its button ends it.
void runAlertSheet(const QString &title, const QString &message, const QString &defaultButton);

// Keeps one alert panel for the main window made ahead, styled like it,
// so that the turn that shows an alert does not pay for making the panel
// and parsing the window's style sheet: getAlertPanel hands it out (a new
// panel each time, never one shown before) and the next is made a little
// later. Call it once the main window is up; the panel is made at the
// next pass of the event loop when none is in stock. Without it
// getAlertPanel makes each panel itself.
void prepareAlertPanels();

} // namespace platform
