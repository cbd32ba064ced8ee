#pragma once

#include <QChar>
#include <QWidget>
#include <Qt>

#include <functional>

namespace woning::ui {

// The event signatures of the window's controls, after the classic toolkit's: every handler gets
// the control that raised the event. A key-press handler may replace the typed character or
// discard it (set it to the null character); a key-down handler may clear the key code (0).
using NotifyEvent = std::function<void(QWidget* sender)>;
using KeyPressEvent = std::function<void(QWidget* sender, QChar& key)>;
using KeyDownEvent = std::function<void(QWidget* sender, int& key, Qt::KeyboardModifiers modifiers)>;

// Delivers a key event that a control makes of a key it already handled (a character it replaced,
// a key it passes on to its editor). The window's key preview has seen the original and lets it
// pass untouched.
void deliverInternalKey(QObject& receiver, class QKeyEvent& event);
// True while such a key is being delivered.
bool deliveringInternalKey();

// The character a key event types, as the toolkit's key-press event sees it: Enter is 13, Tab 9,
// Backspace 8, Escape 27; a null character for a key that types nothing.
QChar typedCharacter(int key, const QString& text);

}  // namespace woning::ui
