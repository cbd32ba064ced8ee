/*
 * Judges a typed character in two steps, and the order matters: one the field cannot hold is
 * refused before link.edit() is reached, so it never starts an edit.
 */
#include "ui/TypedCharacter.h"

#include "engine/Field.h"
#include "ui/FieldLink.h"
#include "ui/FieldText.h"
#include "ui/KeyChars.h"

#include <QApplication>

namespace woning::ui {

bool acceptTypedCharacter(FieldLink& link, const engine::Field* field, QChar ch) {
    const char16_t code = ch.unicode();
    if (code >= keychar::Space && field && !isValidChar(*field, ch)) {
        QApplication::beep();
        return false;
    }
    const bool changesText =
        code == keychar::Backspace || code == keychar::Paste || code == keychar::Cut || code >= keychar::Space;
    // Other control characters short-circuit here and leave the dataset's state alone.
    return !changesText || link.edit();
}

}  // namespace woning::ui
