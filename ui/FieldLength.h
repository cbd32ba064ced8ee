#pragma once

class QLineEdit;

namespace woning::engine {
class Field;
}

namespace woning::ui {

// Lets an edit take no more characters than its field can store, as a data-aware editor does: a
// text typed past the length stops there, and a pasted longer text keeps its first characters.
// Without the limit the field would refuse the whole text when it is handed over, and the user
// would lose what was typed. Fields that are not text (and text fields of no declared length)
// leave the edit unlimited.
void limitToField(QLineEdit& edit, const engine::Field* field);

}  // namespace woning::ui
