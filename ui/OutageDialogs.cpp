/*
 * Passes each message on to the wrapped dialogs unless it repeats the text of an outage while
 * failsEarly is true. The four message methods differ only in the inner call they hand to show,
 * which decides whether that call runs.
 */
#include "ui/OutageDialogs.h"

#include "engine/ServerOutage.h"

namespace woning::ui {

template <typename Show>
void OutageDialogs::show(const std::string& text, Show&& shower) {
    auto& outage = engine::ServerOutage::instance();
    // An empty outage text would be found in every message, so it is ruled out first.
    const bool aboutTheOutage = !outage.text().empty() && text.find(outage.text()) != std::string::npos;
    if (aboutTheOutage && outage.failsEarly()) return;
    shower(text);
    if (!aboutTheOutage) return;
    // Marked once the message is closed; the window's next action forgets it (ShownErrors).
    outage.shown();
}

void OutageDialogs::information(const std::string& text) {
    show(text, [this](const std::string& t) { inner_->information(t); });
}
void OutageDialogs::warning(const std::string& text) {
    show(text, [this](const std::string& t) { inner_->warning(t); });
}
void OutageDialogs::error(const std::string& text) {
    show(text, [this](const std::string& t) { inner_->error(t); });
}
void OutageDialogs::systemMessage(const std::string& text) {
    show(text, [this](const std::string& t) { inner_->systemMessage(t); });
}

}  // namespace woning::ui
