#pragma once

#include "engine/ServerOutage.h"

#include <exception>
#include <string>
#include <vector>

namespace woning::entry {

// The errors shown to the user during one call of the module, and during the user's current
// action in it (a key, a click, a menu command, a system command). Several steps of one action can
// meet the same refusal: save all posts a row, save current posts it again, the close query's
// refresh and the grid's exit post it once more. The user is told once; the later steps end as
// they would, without a message. The next action starts with nothing shown.
// An error met where nothing may be shown at once (a paint, a notification) is met again at every
// repaint: it is reported once in the call, and not at all when the call has shown it already.
// An error without a text of its own (not a std::exception) is always first.
class ShownErrors {
public:
    // A new action also tries an office server again that the last one found away (see
    // engine::ServerOutage).
    void newCall() {
        action_.clear();
        call_.clear();
        engine::ServerOutage::instance().forget();
    }
    void newAction() {
        action_.clear();
        engine::ServerOutage::instance().forget();
    }
    // True the first time an error with this text is met in the action; from then on it counts as
    // shown, in the action and in the call.
    bool first(const std::exception& error);
    bool first(std::exception_ptr error);
    // True the first time an error with this text is met in the call (shown by first() or met by
    // firstInCall() before); from then on it counts as met in the call.
    bool firstInCall(std::exception_ptr error);

private:
    std::vector<std::string> action_;
    std::vector<std::string> call_;
};

}  // namespace woning::entry
