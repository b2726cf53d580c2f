#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <type_traits>

namespace platform {

// Buttons carry an integer tag (the dynamic property "tag"); a sheet ends
// with the tag of the button that ended it as its return code.
void setTag(QObject *object, int tag);
int tag(const QObject *object); // 0 when none is set

// The window that holds `sender` (a button on a sheet), or null.
QWidget *windowOf(QObject *sender);

// A panel of no window's own takes the style sheet of the window it is
// shown on. One given a window's style sheet ahead of time carries this
// property (true), and takes the sheet again only when it is shown on a
// window of another look.
inline constexpr char kStyledLikeWindowProperty[] = "styledLikeWindow";

// The application's current main window, the parent of its sheets.
void setMainWindow(QWidget *window);
QWidget *mainWindow();

// Called when a sheet ends, with the sheet and the return code.
using SheetDidEnd = std::function<void(QWidget *sheet, int returnCode)>;

// The sheet pattern:
//   beginSheet(panel, mainWindow, this, &AppController::sheetDidEnd, nullptr);
//   int code = runModalForWindow(panel);   // returns once the sheet ends
//   orderOut(panel);
// with the panel's buttons connected to an action that calls
// endSheet(windowOf(sender), tag(sender)).
//
// beginSheet shows `sheet` window-modal on `window` (without taking
// ownership or reparenting it), as a dialog of that window sized by its
// contents, with no maximise or minimise button. endSheet(sheet, code) calls the end handler
// once, with the code, and then stops the sheet's modal run, which returns
// that code; an end handler may itself call endSheet for the same sheet
// (that only stops the run). A sheet ended before its modal run begins
// makes runModalForWindow return at once. Timers and delayed messages go
// on firing inside the modal run. A sheet closed by the window manager, or
// a dialog closed by Escape, ends with return code 0; a sheet destroyed
// during its run ends the run with 0 and calls no end handler.
void beginSheet(QWidget *sheet, QWidget *window, SheetDidEnd didEnd = {});

// With an end handler that is a member function
// `void sheetDidEnd(QWidget *sheet, int returnCode, void *contextInfo)`.
// A QObject delegate is watched: nothing is called once it is gone.
template <typename Delegate>
void beginSheet(QWidget *sheet, QWidget *window, Delegate *delegate,
                void (Delegate::*didEnd)(QWidget *, int, void *), void *contextInfo)
{
    if constexpr (std::is_base_of_v<QObject, Delegate>) {
        QPointer<Delegate> guard(delegate);
        beginSheet(sheet, window, [guard, didEnd, contextInfo](QWidget *s, int code) {
            if (guard)
                (guard.data()->*didEnd)(s, code, contextInfo);
        });
    } else {
        beginSheet(sheet, window, [delegate, didEnd, contextInfo](QWidget *s, int code) {
            (delegate->*didEnd)(s, code, contextInfo);
        });
    }
}

// Runs a nested event loop until `sheet` ends and returns its return code.
// A sheet that was not begun is shown application-modal for the run.
// With a PanelResponder installed, the responder answers at once.
int runModalForWindow(QWidget *sheet);

// Ends the sheet; see beginSheet. Unknown or already ended sheets are
// ignored apart from stopping a modal run still going on them.
void endSheet(QWidget *sheet, int returnCode);

// Hides the panel.
void orderOut(QWidget *panel);

// True between beginSheet and the end of the sheet.
bool isSheetActive(const QWidget *sheet);

} // namespace platform
