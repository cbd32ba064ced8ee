#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace woning::ui {

// A control that the toolkit tells when the focus enters and leaves it as a whole (the focus
// moving inside the control, such as into a grid's cell editor, does not count).
class FocusControl {
public:
    virtual ~FocusControl() = default;
    virtual void controlEntered() = 0;
    virtual void controlExited() = 0;
};

// Turns Qt's focus changes inside one window into the enter and exit events of its controls, in
// the toolkit's order: the control left hears it before the control entered. Focus moving to
// another window (a message box, a popup) and back is no change: the window's active control
// stays the same. Handlers may move the focus again; that change is dispatched in its turn.
class FocusDispatcher : public QObject {
    Q_OBJECT
public:
    explicit FocusDispatcher(QWidget& window);

    // The dispatcher of the control's window, created on first use.
    static FocusDispatcher& of(QWidget& control);

    // The control that has the focus as the window sees it: a FocusControl or a plain widget.
    QWidget* activeControl() const { return active_; }

private:
    void focusChanged(QWidget* old, QWidget* now);

    QWidget& window_;
    QPointer<QWidget> active_;
};

}  // namespace woning::ui
