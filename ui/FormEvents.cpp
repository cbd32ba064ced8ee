/*
 * Turns Qt events of one window into the callbacks in events, along two paths. The application
 * watch preview_ reports user actions and runs each key press through onKeyDown and then
 * onKeyPress before the control gets it. The event filter on the window handles show, hide,
 * activation and close, and switches the watch on and off with the window's visibility. Callbacks
 * for keys, user actions, show and activation run through guarded, and a key whose handler fails
 * there goes no further.
 */
#include "ui/FormEvents.h"

#include "ui/ControlEvents.h"
#include "ui/Guard.h"
#include "ui/WindowClose.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

namespace woning::ui {

namespace {

// Gives a replaced character the key code a control expects: 13 becomes Key_Return, while a
// character such as '.' gets 0 and is carried by its text alone.
int keyOfCharacter(QChar ch) {
    switch (ch.unicode()) {
    case 13: return Qt::Key_Return;
    case 9: return Qt::Key_Tab;
    case 8: return Qt::Key_Backspace;
    case 27: return Qt::Key_Escape;
    default: return 0;
    }
}

}  // namespace

FormEvents::FormEvents(QWidget& window)
    : QObject(&window), window_(window), preview_([this](QObject* receiver, QEvent* event) {
          // A replaced key is itself a key press, so without this test previewKey would hand the
          // handlers their own result again.
          if (deliveringInternalKey()) return false;
          seeUserAction(receiver, event);
          if (event->type() != QEvent::KeyPress) return false;
          return previewKey(receiver, static_cast<QKeyEvent*>(event));
      }) {
    window_.installEventFilter(this);
}

FormEvents::~FormEvents() = default;

bool FormEvents::firstReceiverOfKey(QObject* receiver) const {
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || widget->window() != &window_) return false;
    // A key travels up the parents when a control leaves it; only its first receiver counts.
    QWidget* focus = QApplication::focusWidget();
    return focus ? widget == focus : widget == &window_;
}

void FormEvents::seeUserAction(QObject* receiver, QEvent* event) {
    if (!events.onUserAction) return;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        if (firstReceiverOfKey(receiver)) guarded(&window_, events.onUserAction);
        return;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel: {
        auto* widget = qobject_cast<QWidget*>(receiver);
        if (widget && widget->window() == &window_) guarded(&window_, events.onUserAction);
        return;
    }
    default: return;
    }
}

bool FormEvents::previewKey(QObject* receiver, QKeyEvent* event) {
    if (!firstReceiverOfKey(receiver)) return false;

    int key = event->key();
    if (events.onKeyDown && key != 0) {
        if (!guarded(&window_, [&] { events.onKeyDown(key, event->modifiers()); })) return true;
        if (key == 0) return true;
    }
    // Taken from the event, not from the key the handler may have altered: of its changes only 0
    // has an effect.
    const QChar typed = typedCharacter(event->key(), event->text());
    if (typed.isNull() || !events.onKeyPress) return false;
    QChar ch = typed;
    if (!guarded(&window_, [&] { events.onKeyPress(ch); })) return true;
    if (ch.isNull()) return true;
    if (ch == typed) return false;
    // The control sees the character the preview made of it.
    QKeyEvent replaced(QEvent::KeyPress, keyOfCharacter(ch), event->modifiers(), QString(ch));
    // The original press is swallowed after this, so the control gets one character: a ',' turned
    // into '.' arrives as '.' only.
    deliverInternalKey(*receiver, replaced);
    return true;
}

bool FormEvents::eventFilter(QObject* watched, QEvent* event) {
    // Keys, the window's own included, are the preview's.
    if (watched != &window_ || event->type() == QEvent::KeyPress) return false;
    switch (event->type()) {
    case QEvent::Show:
        preview_.setWatching(true);
        // A spontaneous show comes from the window system, such as a restore after minimising; it
        // resumes the watch without raising onShow again.
        if (!event->spontaneous() && events.onShow) guarded(&window_, events.onShow);
        break;
    case QEvent::Hide: preview_.setWatching(false); break;
    case QEvent::WindowActivate:
        if (events.onActivate) guarded(&window_, events.onActivate);
        break;
    case QEvent::Close:
        if (!events.onCloseQuery && !events.onClose) break;
        return !answerClose(
            window_, *static_cast<QCloseEvent*>(event),
            [this] {
                // Stays true when only onClose is set, so a missing query refuses nothing.
                bool canClose = true;
                if (events.onCloseQuery) events.onCloseQuery(canClose);
                return canClose;
            },
            [this] {
                if (events.onClose) events.onClose();
                return true;
            });
    default: break;
    }
    return false;
}

}  // namespace woning::ui
