/*
 * Hides or restores a window given by its native handle. A widget of this process goes through Qt;
 * otherwise, on Windows, the window system is asked.
 */
#include "ui/HoofdViewBindingPlatform.h"

#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace woning::ui {

namespace {

QWidget* hostWidget(void* hostWindow) {
    if (hostWindow == nullptr) return nullptr;
    QWidget* widget = QWidget::find(reinterpret_cast<WId>(hostWindow));
    // The handle may be a child widget's, so the top-level window around it is taken.
    return widget ? widget->window() : nullptr;
}

}  // namespace

void QtHostPlatform::hideHostWindow(void* hostWindow) {
    if (QWidget* widget = hostWidget(hostWindow)) {
        widget->hide();
        return;
    }
#ifdef Q_OS_WIN
    // IsWindow keeps a handle whose window is gone from reaching ShowWindow.
    if (hostWindow != nullptr && IsWindow(static_cast<HWND>(hostWindow))) ShowWindow(static_cast<HWND>(hostWindow), SW_HIDE);
#endif
}

void QtHostPlatform::restoreHostWindow(void* hostWindow) {
    if (QWidget* widget = hostWidget(hostWindow)) {
        widget->showNormal();
        return;
    }
#ifdef Q_OS_WIN
    if (hostWindow != nullptr && IsWindow(static_cast<HWND>(hostWindow)))
        ShowWindow(static_cast<HWND>(hostWindow), SW_RESTORE);
#endif
}

}  // namespace woning::ui
