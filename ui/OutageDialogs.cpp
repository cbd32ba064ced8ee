#include "ui/OutageDialogs.h"

#include "engine/ServerOutage.h"

#include <QApplication>
#include <QEvent>

namespace woning::ui {

namespace {

// Ends the outage's action at the user's next key, click or close of the window itself (not of
// the message box the user is answering).
class NextAction : public QObject {
public:
    explicit NextAction(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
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
            if (widget && window_ && widget->window() == window_) engine::ServerOutage::instance().forget();
            break;
        }
        default: break;
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
};

}  // namespace

OutageDialogs::OutageDialogs(data::Dialogs* inner, QWidget* window) : inner_(inner), window_(window) {}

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
    if (!nextAction_ && window_) nextAction_ = std::make_unique<NextAction>(window_);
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
