#pragma once

#include <string>

namespace woning::engine {

// What the process knows of an office server that stopped answering or whose link is gone. The
// window shows such a failure once per user action: after it has shown the message, the steps
// that follow in the same action (the totals run after the post that failed, the saves of a
// close) fail at once with the same cause instead of waiting for the server again, and their
// messages are left out. When the action is over the window forgets it, and the next action
// tries the server again. Without a window nothing fails early.
class ServerOutage {
public:
    static ServerOutage& instance();

    // The backend: a statement or a connect met the outage and throws text.
    void failed(const std::string& text);
    // The backend: the server answered.
    void answered();
    // The window: it has shown a message holding text(); forget() ends the early failing.
    void shown();
    void forget();

    // The cause of the latest failure not yet answered or forgotten; empty when none.
    const std::string& text() const { return text_; }
    // Whether the window has shown it in the action that goes on: the backend then fails at once.
    bool failsEarly() const { return shown_; }

private:
    std::string text_;
    bool shown_ = false;
};

}  // namespace woning::engine
