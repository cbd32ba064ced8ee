#include "ui/WindowClose.h"

#include <QCloseEvent>
#include <QWidget>

#include "ui/Guard.h"

namespace woning::ui {

bool answerClose(QWidget& window, QCloseEvent& close, const std::function<bool()>& query,
                 const std::function<void()>& closing) {
    bool agreed = false;
    if (!guarded(&window, [&] { agreed = query(); }) || !agreed) {
        close.ignore();
        return false;
    }
    guarded(&window, closing);
    return true;
}

}  // namespace woning::ui
