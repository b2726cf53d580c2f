#pragma once

class QWidget;

namespace platform {

// `constrainFrameRect:toScreen:` for a window about to be shown: makes it no
// larger than the visible area of its screen (the screen less its panels and
// docks), title bar included, so that a window designed for 100 % still fits
// a screen at 200 %. A window that fits keeps its size, and none is made
// smaller than its layout needs. Call it before the window is first shown.
void constrainFrameToScreen(QWidget &window);

} // namespace platform
