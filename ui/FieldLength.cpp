#include "ui/FieldLength.h"

#include "engine/Field.h"

#include <QLineEdit>

namespace woning::ui {

namespace {
// QLineEdit's own default: no limit worth the name.
constexpr int unlimited = 32767;
}  // namespace

void limitToField(QLineEdit& edit, const engine::Field* field) {
    const bool limited = field && field->kind() == engine::FieldKind::Text && field->def().size > 0;
    const int length = limited ? field->def().size : unlimited;
    if (edit.maxLength() != length) edit.setMaxLength(length);
}

}  // namespace woning::ui
