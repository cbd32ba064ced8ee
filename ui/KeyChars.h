#pragma once

#include <QChar>

namespace woning::ui::keychar {

// The control characters a key-press handler sees, by name. A handler discards a key by setting
// it to Null.
inline constexpr char16_t Null = 0;
inline constexpr char16_t Backspace = 8;
inline constexpr char16_t Tab = 9;
inline constexpr char16_t Enter = 13;
inline constexpr char16_t Paste = 22;  // Ctrl+V
inline constexpr char16_t Cut = 24;    // Ctrl+X
inline constexpr char16_t Escape = 27;
// The first printable character; every code below it is a control character.
inline constexpr char16_t Space = 32;

inline bool is(QChar ch, char16_t code) { return ch.unicode() == code; }

}  // namespace woning::ui::keychar
