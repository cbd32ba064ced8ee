/*
 * Two callbacks decide in turn: the closing step runs only after the query has agreed.
 */
#include "ui/WindowClose.h"

#include "ui/Guard.h"

#include <QCloseEvent>
#include <QWidget>

namespace woning::ui {

bool answerClose(QWidget& window, QCloseEvent& close, const std::function<bool()>& query,
                 const std::function<bool()>& closing) {
    bool agreed = false;
    if (!guarded(&window, [&] { agreed = query(); }) || !agreed) {
        close.ignore();
        return false;
    }
    // Starts true, so a closing that fails before giving its answer still lets the window close.
    bool closes = true;
    guarded(&window, [&] { closes = closing(); });
    if (!closes) close.ignore();
    return closes;
}

}  // namespace woning::ui
