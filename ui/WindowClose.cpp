/*
 * Turns the outcome of two guarded callbacks into the answer to a close event; closing runs only
 * after query has completed and agreed.
 */
#include "ui/WindowClose.h"

#include "ui/Guard.h"

#include <QCloseEvent>
#include <QWidget>

namespace woning::ui {

bool answerClose(QWidget& window, QCloseEvent& close, const std::function<bool()>& query,
                 const std::function<void()>& closing) {
    bool agreed = false;
    if (!guarded(&window, [&] { agreed = query(); }) || !agreed) {
        close.ignore();
        return false;
    }
    // The guard's result is not used: once the query agrees, the answer stays true.
    guarded(&window, closing);
    return true;
}

}  // namespace woning::ui
