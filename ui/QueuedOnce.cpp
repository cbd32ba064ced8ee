/*
 * Posts a step to the event loop and merges repeated requests through one pending flag.
 */
#include "ui/QueuedOnce.h"

#include "ui/Guard.h"

#include <QMetaObject>

namespace woning::ui {

void QueuedOnce::request() {
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(
        &context_,
        [this] {
            // Cleared before the step runs, so a request made inside the step queues another run.
            pending_ = false;
            guarded(&context_, step_);
        },
        Qt::QueuedConnection);
}

}  // namespace woning::ui
