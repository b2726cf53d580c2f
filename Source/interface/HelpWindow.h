#pragma once

class QString;
class QWidget;

// Shows the help page `path` in a window of the game's own, for a desktop
// with no program to open it; one window, brought forward when shown again.
void showHelpWindow(const QString &path, QWidget *owner);
