#pragma once

#include "ui/ApplicationWatch.h"

#include <QObject>
#include <QWidget>

#include <functional>

class QKeyEvent;

namespace woning::ui {

// The window's events in the form kit's own names, and its key preview:
//   - the window's show, activation, close query and close as onShow, onActivate, onCloseQuery
//     (which may refuse) and onClose;
//   - key preview: while the window is shown, every key pressed in it is first given to onKeyDown
//     (which may clear the key) and, when it types a character, to onKeyPress (which may replace
//     the character or discard it with the null character), before the focused control sees it.
//     Menu shortcuts fire before the preview and never reach it. An error in a preview handler
//     ends the key's handling. The preview watches the whole application only while the window
//     is shown: a hidden window (one kept after its call) costs other windows nothing per event;
//   - onUserAction: a key (also one whose menu shortcut fires, Insert or F12), a click or a wheel
//     turn in the window begins, before anything in the window hears of it; once per key or click,
//     however far it travels up the parents.
// Each of the window's own events raises its kit event once.
class FormEvents : public QObject {
    Q_OBJECT
public:
    struct Events {
        std::function<void()> onShow;
        std::function<void()> onActivate;
        std::function<void(int& key, Qt::KeyboardModifiers modifiers)> onKeyDown;
        std::function<void(QChar& key)> onKeyPress;
        std::function<void(bool& canClose)> onCloseQuery;
        std::function<void()> onClose;
        std::function<void()> onUserAction;
    };

    explicit FormEvents(QWidget& window);
    ~FormEvents() override;

    // True while the key preview watches the application's events (the window is shown).
    bool keyPreviewInstalled() const { return preview_.watching(); }

    Events events;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool previewKey(QObject* receiver, QKeyEvent* event);
    // True when the receiver is the first of the window's controls to hear the key: the focused
    // control, or the window itself when nothing has the focus.
    bool firstReceiverOfKey(QObject* receiver) const;
    void seeUserAction(QObject* receiver, QEvent* event);

    QWidget& window_;
    // Kept apart from the filter on the window so that the window's own events (show, activation,
    // close) reach the kit once, through that filter, and not a second time through this one.
    ApplicationWatch preview_;
};

}  // namespace woning::ui
