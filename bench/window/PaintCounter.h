#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <chrono>
#include <optional>

namespace woning::bench {

// Counts the paints of the widget it filters (a view's viewport), so that a keystroke is timed
// until the window has painted its answer. With painted kept, it also notes when the first paint
// since then ended: the window may go on with other work in the same turn of the event loop.
class PaintCounter : public QObject {
public:
    int paints = 0;
    std::optional<std::chrono::steady_clock::time_point> painted;
    bool keepTime = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        if (passing) return false;
        ++paints;
        if (!keepTime || painted) return false;
        // Painted here, so that the time is taken once the paint is done.
        passing = true;
        QCoreApplication::sendEvent(watched, event);
        passing = false;
        painted = std::chrono::steady_clock::now();
        return true;
    }

private:
    bool passing = false;
};

}  // namespace woning::bench
