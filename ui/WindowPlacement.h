#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace woning::ui {

// Where the window goes on the screen, frame included. The window asks for an outer size and for
// its left and top at the host's corner; it never reaches past the screen's available area:
// - it keeps the corner where the window fits there at the size asked for (a corner outside the
//   area is first brought onto it);
// - otherwise its size is limited to what is left of the area to the right of and below the
//   corner, and where that is less than the least size, the window keeps the least size (or the
//   whole area, when that is smaller still) and moves left and up just enough to fit.
// An empty area (no screen) leaves the size and the corner as asked.
QRect fitOnScreen(QSize wanted, QPoint corner, const QRect& available, QSize least);

// A width or height asked for that can give a usable window: at least the least one (the window's
// design size). Anything smaller, zero and negative values included, counts as not asked for.
inline bool usableLength(int length, int least) { return length > 0 && length >= least; }

// The frame the window manager puts around the window, once a window has been framed in this
// process; the next window is placed with it before its own frame is known. Null before that.
QMargins lastKnownFrame();
void rememberFrame(const QMargins& frame);

}  // namespace woning::ui
