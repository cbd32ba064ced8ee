#pragma once

#include "engine/Errors.h"

#include <QObject>
#include <QWidget>

#include <exception>
#include <utility>

namespace woning::ui {

// Where an error ends that escaped a handler called from Qt. The window implements it with its
// application error handler. Must not throw.
class ErrorSink {
public:
    virtual ~ErrorSink() = default;
    virtual void handleError(std::exception_ptr error) noexcept = 0;
    // An error met where nothing may be shown (a paint, a notification), and so met again at
    // every repaint: true when it is to be reported, once. Must not throw.
    virtual bool firstQuietError(std::exception_ptr error) noexcept {
        (void)error;
        return true;
    }
};

// The nearest ErrorSink among context and its parents, or null.
inline ErrorSink* findErrorSink(QObject* context) {
    for (QObject* o = context; o != nullptr; o = o->parent()) {
        if (auto* sink = dynamic_cast<ErrorSink*>(o)) return sink;
    }
    return nullptr;
}

// Shows an error that reached no window (a control outside any module window): the standard
// error display without a window of its own. Never throws.
void showUnhandledError(std::exception_ptr error) noexcept;

// Every entry from Qt into module code (slot, event override, timer, lambda) runs through here, so
// that no exception crosses Qt's event loop. A silent stop ends the operation without a message;
// any other error goes to the window's application error handler. Returns true when f ran to its
// end.
template <class F>
bool guarded(QObject* context, F&& f) noexcept {
    try {
        std::forward<F>(f)();
        return true;
    } catch (const engine::SilentStop&) {
        return false;
    } catch (...) {
        if (ErrorSink* sink = findErrorSink(context)) {
            sink->handleError(std::current_exception());
        } else {
            showUnhandledError(std::current_exception());
        }
        return false;
    }
}

// For a path that must not throw or show anything (a dataset notification, a paint): hands the
// error to the same place as guarded(), from the event loop once the current event is done, so
// that nothing is shown in the middle of the notification; the same error met again (at the next
// paint) is not reported again (ErrorSink::firstQuietError). Dropped when context is gone by then.
// Never throws.
void reportLater(QObject* context, std::exception_ptr error) noexcept;

}  // namespace woning::ui
