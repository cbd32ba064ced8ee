#pragma once

#include <QObject>

#include <functional>

namespace woning::ui {

// A step run from the event loop once the current event is done (a notification, a paint), once
// however often it is asked for before then. Dropped when its context goes first. The step runs
// through the guard of its context, so that an error it meets is reported, not thrown into Qt.
class QueuedOnce {
public:
    QueuedOnce(QObject& context, std::function<void()> step) : context_(context), step_(std::move(step)) {}
    QueuedOnce(const QueuedOnce&) = delete;
    QueuedOnce& operator=(const QueuedOnce&) = delete;

    void request();
    bool pending() const { return pending_; }

private:
    QObject& context_;
    std::function<void()> step_;
    bool pending_ = false;
};

}  // namespace woning::ui
