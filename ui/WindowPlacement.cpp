/*
 * Fits a window into the available area by solving width and height separately with the same
 * one-dimensional rule, then joining the two spans.
 */
#include "ui/WindowPlacement.h"

#include <algorithm>

namespace woning::ui {

namespace {

// One direction of the fit: the start and length of the window along an edge of the area.
struct Span {
    int start;
    int length;
};

Span fitSpan(int wanted, int corner, int areaStart, int areaLength, int least) {
    const int areaEnd = areaStart + areaLength;
    // The last allowed start is areaEnd - 1, so at least one pixel is left.
    const int start = std::clamp(corner, areaStart, std::max(areaStart, areaEnd - 1));
    if (wanted <= areaEnd - start) return {start, wanted};
    const int left = areaEnd - start;
    if (left >= least) return {start, left};
    // With an area of 0 to 1024, corner 800 and 634 wanted, 224 remain: a least length of 200
    // gives {800, 224}, one of 400 gives {624, 400}.
    const int length = std::min(least, areaLength);
    return {areaEnd - length, length};
}

QMargins knownFrame;

}  // namespace

QRect fitOnScreen(QSize wanted, QPoint corner, const QRect& available, QSize least) {
    if (available.isEmpty()) return QRect(corner, wanted);
    const Span x = fitSpan(wanted.width(), corner.x(), available.x(), available.width(), least.width());
    const Span y = fitSpan(wanted.height(), corner.y(), available.y(), available.height(), least.height());
    return QRect(x.start, y.start, x.length, y.length);
}

QMargins lastKnownFrame() { return knownFrame; }

void rememberFrame(const QMargins& frame) { knownFrame = frame; }

}  // namespace woning::ui
