#pragma once

#include <QAbstractButton>
#include <QMessageBox>
#include <QString>
#include <QWidget>

#include <exception>

namespace woning::host {

// A message box whose text is shown as the characters it holds: the texts name clients and quote
// stored values, which another program may have filled with markup (an image that would be
// loaded, figures drawn over the real ones).
inline void showPlainMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// A question with the buttons "Ja" and "Nee" whatever translations of Qt are installed; its text
// is shown as plain characters, since it names clients and files as stored.
enum class DefaultAnswer { Yes, No };

inline bool askYesNo(QWidget* parent, const QString& title, const QString& text,
                     DefaultAnswer answer = DefaultAnswer::Yes) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QMessageBox::tr("Ja"));
    box.button(QMessageBox::No)->setText(QMessageBox::tr("Nee"));
    box.setDefaultButton(answer == DefaultAnswer::Yes ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// No exception may cross Qt's event loop: every entry of the host's window from a signal runs its
// step through here, and an error ends the step with a message box.
template <typename F>
void guarded(QWidget* window, F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        showPlainMessage(window, QMessageBox::Critical, QStringLiteral("zurv-host"), QString::fromStdString(e.what()));
    }
}

}  // namespace woning::host
