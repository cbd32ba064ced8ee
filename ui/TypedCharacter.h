#pragma once

#include <QChar>

namespace woning::engine {
class Field;
}

namespace woning::ui {

class FieldLink;

// Whether a data-aware control takes a character typed for its field, after its key-press event
// had its say (a data edit and a grid's cell editor alike). A printable character the field cannot
// hold is refused with a beep; a character that changes the text (printable, backspace, paste,
// cut) needs the dataset in an edit, which is started here when the data source allows it, and is
// refused when it does not. Control characters that change nothing pass. Errors of starting the
// edit reach the caller.
// field is the field the character is for (a grid's link is to the whole record).
bool acceptTypedCharacter(FieldLink& link, const engine::Field* field, QChar ch);

}  // namespace woning::ui
