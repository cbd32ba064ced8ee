#include "ui/OutageDialogs.h"

#include "engine/ServerOutage.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>

namespace woning::ui {

namespace {

// Ends the outage's action at the user's next key, click or close anywhere but in a message box
// (the one the user is answering): in the window, or in the host's once the window is gone.
class NextAction : public QObject {
public:
    NextAction() { qApp->installEventFilter(this); }
    ~NextAction() override {
        if (qApp) qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::Close: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && !qobject_cast<QMessageBox*>(widget->window())) engine::ServerOutage::instance().forget();
            break;
        }
        default: break;
        }
        return false;
    }
};

}  // namespace

OutageDialogs::OutageDialogs(data::Dialogs* inner) : inner_(inner) {}

OutageDialogs::~OutageDialogs() = default;

template <typename Show>
void OutageDialogs::show(const std::string& text, Show&& shower) {
    auto& outage = engine::ServerOutage::instance();
    const bool aboutTheOutage = !outage.text().empty() && text.find(outage.text()) != std::string::npos;
    if (aboutTheOutage && outage.failsEarly()) return;
    shower(text);
    if (!aboutTheOutage) return;
    // Marked once the message is closed: the keys and clicks that answered it are not the next
    // action.
    outage.shown();
    if (!nextAction_) nextAction_ = std::make_unique<NextAction>();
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
