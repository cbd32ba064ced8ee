/*
 * Turns the application's focus changes into enter and exit calls on one window's FocusControl
 * widgets. A focused child counts as its nearest FocusControl ancestor within the window, so
 * moving between the parts of such a control calls nothing.
 */
#include "ui/FocusDispatcher.h"

#include <QApplication>

namespace woning::ui {

namespace {

QWidget* controlOf(QWidget* focus) {
    for (QWidget* w = focus; w != nullptr; w = w->parentWidget()) {
        if (dynamic_cast<FocusControl*>(w)) return w;
        if (w->isWindow()) break;
    }
    return focus;
}

}  // namespace

FocusDispatcher::FocusDispatcher(QWidget& window) : QObject(&window), window_(window) {
    setObjectName(QStringLiteral("FocusDispatcher"));
    connect(qApp, &QApplication::focusChanged, this, &FocusDispatcher::focusChanged);
}

FocusDispatcher& FocusDispatcher::of(QWidget& control) {
    QWidget* window = control.window();
    if (auto* existing = window->findChild<FocusDispatcher*>(QString(), Qt::FindDirectChildrenOnly)) return *existing;
    return *new FocusDispatcher(*window);
}

void FocusDispatcher::focusChanged(QWidget*, QWidget* now) {
    // Focus that goes to nothing or to another window leaves active_ as it was, so coming back to
    // the same control calls neither handler.
    if (now == nullptr || now->window() != &window_) return;
    QWidget* target = controlOf(now);
    if (target == active_) return;
    QPointer<QWidget> left = active_;
    // Set before controlExited runs, so a focus change made inside that handler starts from the
    // new target.
    active_ = target;
    if (left) {
        if (auto* control = dynamic_cast<FocusControl*>(left.data())) control->controlExited();
    }
    // A handler of the exit may have moved the focus on already; then that move has been told.
    if (active_ != target) return;
    if (auto* control = dynamic_cast<FocusControl*>(target)) control->controlEntered();
}

}  // namespace woning::ui
