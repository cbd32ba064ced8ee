#include "ui/Guard.h"

#include "ui/ErrorText.h"
#include "ui/QtDialogs.h"

namespace woning::ui {

void showUnhandledError(std::exception_ptr error) noexcept {
    try {
        QtDialogs dialogs;
        dialogs.error(standardErrorText(error));
    } catch (...) {
        // Nothing is left to show an error with.
    }
}

}  // namespace woning::ui
