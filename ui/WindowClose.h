#pragma once

#include <functional>

class QCloseEvent;
class QWidget;

namespace woning::ui {

// The one way a close event of the window is answered, for every part that hears it: the close
// query, and when it agrees the close itself. A query that refuses or fails ignores the event, so
// the window stays open; each step runs through the guard. The closing itself may still keep the
// window open (false: a write failed and the user chose to stay), and ignores the event then.
// True when the window closes.
bool answerClose(QWidget& window, QCloseEvent& close, const std::function<bool()>& query,
                 const std::function<bool()>& closing);

}  // namespace woning::ui
