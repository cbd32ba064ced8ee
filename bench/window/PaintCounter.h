#pragma once

#include <QEvent>
#include <QObject>

namespace woning::bench {

// Counts the paints of the widget it filters (a view's viewport), so that a keystroke is timed
// until the window has painted its answer.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace woning::bench
