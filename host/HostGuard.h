#pragma once

#include <QMessageBox>
#include <QString>
#include <QWidget>

#include <exception>

namespace woning::host {

// No exception may cross Qt's event loop: every entry of the host's window from a signal runs its
// step through here, and an error ends the step with a message box.
template <typename F>
void guarded(QWidget* window, F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        QMessageBox::critical(window, QStringLiteral("zurv-host"), QString::fromStdString(e.what()));
    }
}

}  // namespace woning::host
