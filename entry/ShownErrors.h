#pragma once

#include <exception>
#include <string>
#include <vector>

namespace woning::entry {

// The errors shown to the user during one action of the user (a key, a click, a menu command, a
// system command). Several steps of one action can meet the same refusal: save all posts a row,
// save current posts it again, the close query's refresh and the grid's exit post it once more.
// The user is told once; the later steps end as they would, without a message. The next action
// starts with nothing shown.
class ShownErrors {
public:
    void newAction() { shown_.clear(); }
    // True the first time an error with this text is met in the action, and from then on it
    // counts as shown. An error without a text of its own (not a std::exception) is always first.
    bool first(const std::exception& error);
    bool first(std::exception_ptr error);

private:
    std::vector<std::string> shown_;
};

}  // namespace woning::entry
