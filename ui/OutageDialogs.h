#pragma once

#include "data/Dialogs.h"

#include <memory>
#include <string>

class QObject;

namespace woning::ui {

// The window's messages with an office server's outage shown once per user action (see
// engine::ServerOutage): a message that holds the outage's cause is shown the first time; once it
// is closed, the steps that follow fail at once and their messages holding the same cause are
// left out, until the user's next key or click outside a message box. Questions are always asked.
class OutageDialogs : public data::Dialogs {
public:
    explicit OutageDialogs(data::Dialogs* inner);
    ~OutageDialogs() override;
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
    std::unique_ptr<QObject> nextAction_;
};

}  // namespace woning::ui
