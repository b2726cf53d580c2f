#pragma once

class QString;
class QWidget;

namespace platform {
class Bundle;
} // namespace platform

// Opens the help page of `bundle` in the player's language where there is
// one ("TonrixHelp_de"), else the English one, in the desktop's viewer, or
// in the game's own help window when the desktop has none.
void showHelpPage(const platform::Bundle &bundle, QWidget *owner);

// Shows the help page `path` in a window of the game's own, for a desktop
// with no program to open it; one window, brought forward when shown again.
void showHelpWindow(const QString &path, QWidget *owner);
