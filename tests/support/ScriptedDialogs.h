/*
 * Stands in for the dialogs a user would answer: a test queues answers, runs the code, then reads
 * the recorded messages. Recording and answering are independent, so a confirmation is logged
 * whichever way it is answered.
 */
#pragma once

#include "data/Dialogs.h"

#include <deque>
#include <string>
#include <vector>

namespace woning::testing {

// Answers confirmations from a script (OK when the script is empty) and records every message.
class ScriptedDialogs : public data::Dialogs {
public:
    enum class Kind { Confirm, Information, Warning, Error, SystemMessage };
    struct Message {
        Kind kind;
        std::string text;
    };

    // Answers are used up in the order queued: after answer(false) and answer(true), the first
    // confirm returns false, the second true, and a third finds the queue empty and returns true.
    void answer(bool ok) { answers_.push_back(ok); }

    bool confirm(const std::string& text) override {
        messages.push_back({Kind::Confirm, text});
        if (answers_.empty()) return true;
        bool ok = answers_.front();
        answers_.pop_front();
        return ok;
    }
    void information(const std::string& text) override { messages.push_back({Kind::Information, text}); }
    void warning(const std::string& text) override { messages.push_back({Kind::Warning, text}); }
    void error(const std::string& text) override { messages.push_back({Kind::Error, text}); }
    void systemMessage(const std::string& text) override { messages.push_back({Kind::SystemMessage, text}); }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& m : messages) out.push_back(m.text);
        return out;
    }
    // Forgets the recorded messages but keeps unused answers, which still apply to later
    // confirmations.
    void clear() { messages.clear(); }

    std::vector<Message> messages;

private:
    std::deque<bool> answers_;
};

}  // namespace woning::testing
