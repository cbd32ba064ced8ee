#pragma once

#include <QObject>

#include <functional>

namespace woning::ui {

// Sees the events of the whole application before their receivers, but only while it is switched
// on (a window switches it on while it is shown, so that a hidden one costs other windows nothing
// per event). The handler answers true to swallow an event. Switched off when it goes.
class ApplicationWatch : public QObject {
public:
    using Handler = std::function<bool(QObject* receiver, QEvent* event)>;

    explicit ApplicationWatch(Handler handler) : handler_(std::move(handler)) {}
    ~ApplicationWatch() override { setWatching(false); }

    void setWatching(bool on);
    bool watching() const { return watching_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return handler_(watched, event); }

private:
    Handler handler_;
    bool watching_ = false;
};

}  // namespace woning::ui
