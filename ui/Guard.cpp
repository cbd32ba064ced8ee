#include "ui/Guard.h"

#include "ui/ErrorText.h"
#include "ui/QtDialogs.h"

#include <QMetaObject>

namespace woning::ui {

void showUnhandledError(std::exception_ptr error) noexcept {
    try {
        QtDialogs dialogs;
        dialogs.error(standardErrorText(error));
    } catch (...) {
        // Nothing is left to show an error with.
    }
}

void reportLater(QObject* context, std::exception_ptr error) noexcept {
    if (!context || !error) return;
    if (ErrorSink* sink = findErrorSink(context); sink && !sink->firstQuietError(error)) return;
    try {
        QMetaObject::invokeMethod(
            context, [context, error] { guarded(context, [&] { std::rethrow_exception(error); }); },
            Qt::QueuedConnection);
    } catch (...) {
        // No memory left to queue the report with; showing it now would throw in the same way.
    }
}

}  // namespace woning::ui
