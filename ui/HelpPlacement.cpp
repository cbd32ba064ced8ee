#include "ui/HelpPlacement.h"

#include <algorithm>
#include <limits>

namespace woning::ui {

namespace {

double hiddenShare(const QRect& place, const std::vector<QRect>& fields) {
    double hidden = 0;
    for (const QRect& field : fields) {
        if (field.isEmpty()) continue;
        const QRect covered = place.intersected(field);
        if (covered.isEmpty()) continue;
        hidden += static_cast<double>(covered.width()) * covered.height() / (static_cast<double>(field.width()) * field.height());
    }
    return hidden;
}

}  // namespace

QRect helpPlace(QSize help, const QRect& windowFrame, const QRect& area, const std::vector<QRect>& fields) {
    const QSize size = help.boundedTo(area.size());
    const int top = area.top() + (area.height() - size.height()) / 2;
    const auto inside = [&](int left) { return std::clamp(left, area.left(), area.right() + 1 - size.width()); };
    const int candidates[] = {
        inside(windowFrame.right() + 1),           // beside the window, to its right
        inside(windowFrame.left() - size.width()), // beside it, to its left
        inside(area.right() + 1 - size.width()),   // the area's right edge
        inside(area.left()),                       // its left edge
    };
    QRect best;
    double least = std::numeric_limits<double>::max();
    for (int left : candidates) {
        const QRect place(QPoint(left, top), size);
        const double hidden = hiddenShare(place, fields);
        if (hidden < least) {
            least = hidden;
            best = place;
        }
    }
    return best;
}

}  // namespace woning::ui
