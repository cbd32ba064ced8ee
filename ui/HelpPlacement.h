#pragma once

#include <QRect>
#include <QSize>

#include <vector>

namespace woning::ui {

// Where the help window of the given outer size stands: inside the available area, beside the
// main window's frame where there is room, else at the side of the area where it hides least of
// the fields the user works in (global rectangles: input edits, grid columns). A field counts by
// the share of it that is hidden, so that two narrow amount columns weigh more than the same width
// of one wide description. Ties go to the right, where the help stood before, then to the left;
// vertically it is centred in the area.
QRect helpPlace(QSize help, const QRect& windowFrame, const QRect& area, const std::vector<QRect>& fields);

}  // namespace woning::ui
