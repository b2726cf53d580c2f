#include "platform/WindowPlacement.h"

#include <QScreen>
#include <QWidget>

namespace platform {

namespace {

// Before a window is shown its frame is not known: a title bar as high as
// the tallest desktops draw one (40 units) stands for it.
constexpr int kTitleBarAllowance = 40;

// What the frame adds around the window's contents.
QMargins frameOf(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    const QRect contents = window.geometry();
    if (window.isVisible() && frame != contents) {
        return {contents.left() - frame.left(), contents.top() - frame.top(),
                frame.right() - contents.right(), frame.bottom() - contents.bottom()};
    }
    return {0, kTitleBarAllowance, 0, 0};
}

} // namespace

void constrainFrameToScreen(QWidget &window)
{
    const QScreen *screen = window.screen();
    if (!screen)
        return;
    const QSize room = screen->availableGeometry().size().shrunkBy(frameOf(window));
    const QSize size = window.size().boundedTo(room).expandedTo(window.minimumSizeHint());
    if (size != window.size())
        window.resize(size);
}

} // namespace platform
