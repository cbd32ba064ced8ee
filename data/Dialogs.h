#pragma once

#include <string>

namespace woning::data {

// The messages the module shows. The window implements it with message boxes; tests use a
// scripted implementation that answers and records every message.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Confirmation with OK and Cancel; true for OK.
    virtual bool confirm(const std::string& text) = 0;
    // Information, warning and error dialogs of the window toolkit, each with one OK button.
    virtual void information(const std::string& text) = 0;
    virtual void warning(const std::string& text) = 0;
    virtual void error(const std::string& text) = 0;
    // A plain system message box owned by the window: no title of its own, an OK button.
    virtual void systemMessage(const std::string& text) = 0;
};

}  // namespace woning::data
