#pragma once

#include "data/Dialogs.h"

#include <string>

namespace woning::ui {

// The window's messages with an office server's outage shown once per user action (see
// engine::ServerOutage): a message that holds the outage's cause is shown the first time; once it
// is closed, the steps that follow fail at once and their messages holding the same cause are
// left out, until the window's next action (entry::ShownErrors::newAction). Questions are always
// asked.
class OutageDialogs : public data::Dialogs {
public:
    explicit OutageDialogs(data::Dialogs* inner) : inner_(inner) {}
    void wrap(data::Dialogs* inner) { inner_ = inner; }
    data::Dialogs* inner() const { return inner_; }

    bool confirm(const std::string& text) override { return inner_->confirm(text); }
    void information(const std::string& text) override;
    void warning(const std::string& text) override;
    void error(const std::string& text) override;
    void systemMessage(const std::string& text) override;

private:
    template <typename Show>
    void show(const std::string& text, Show&& shower);
    data::Dialogs* inner_;
};

}  // namespace woning::ui
