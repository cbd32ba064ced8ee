/*
 * Field reads and writes go to the key buffer in SetKey and to the record buffer in every other
 * state. An accepted edit passes conversion, length and validation checks, marks the row modified,
 * then recomputes calculated fields before data sources are told. Loading a row replaces the whole
 * record buffer and ends in the same recomputation.
 */
#include "engine/Dataset.h"
#include "engine/DatasetImpl.h"
#include "engine/Errors.h"
#include "engine/Text.h"

#include <algorithm>

namespace woning::engine {

namespace {}  // namespace

// False while onCalcFields runs, even for a changed row, because the state is then CalcFields.
bool Dataset::isModified() const { return isEditing() && impl_->modified; }

const Value& Dataset::bufferValue(int fieldIndex) const {
    static const Value empty;
    // Key values need no rows, so setting a key does not trigger a deferred read.
    if (state_ != DatasetState::SetKey) settle();
    const auto& values = state_ == DatasetState::SetKey ? impl_->keyBuffer : impl_->buffer;
    if (fieldIndex < 0 || static_cast<std::size_t>(fieldIndex) >= values.size()) return empty;
    return values[static_cast<std::size_t>(fieldIndex)];
}

void Dataset::assignFromField(Field& field, const Value& value) {
    std::size_t index = static_cast<std::size_t>(field.index());
    if (state_ == DatasetState::SetKey) {
        impl_->keyBuffer[index] = coerceToKind(value, field.kind());
        impl_->keyAssigned[index] = true;
        return;
    }
    // Returns before the modified flag and the recomputation below, so a calculation neither
    // dirties the row nor calls itself again.
    if (state_ == DatasetState::CalcFields) {
        if (!field.calculated())
            throw ModuleError(name_ + ": veld " + field.name() + " kan niet worden gewijzigd tijdens het berekenen");
        impl_->buffer[index] = coerceToKind(value, field.kind());
        return;
    }
    if (!isEditing()) throw ModuleError(name_ + ": dataset is niet in edit- of insert-modus");
    if (field.calculated()) throw ModuleError(name_ + ": berekend veld " + field.name() + " kan niet worden gewijzigd");
    // With size 10, ten characters pass and eleven throw; size 0 sets no limit.
    Value proposed = coerceToKind(value, field.kind());
    // A text longer than the column allows is refused, never cut off without a word.
    if (auto* text = std::get_if<std::string>(&proposed);
        text && field.def().size > 0 && text::utf8Length(*text) > static_cast<std::size_t>(field.def().size))
        throw ConversionError("Tekst '" + *text + "' is te lang voor veld " + field.name() + " (maximaal " +
                              std::to_string(field.def().size) + " tekens)");
    if (field.onValidate) {
        // The validate handler reads the proposed value through the field itself.
        Value previous = std::move(impl_->buffer[index]);
        impl_->buffer[index] = proposed;
        try {
            field.onValidate(field);
        } catch (...) {
            // A refused value leaves both the buffer and the modified flag as they were.
            impl_->buffer[index] = std::move(previous);
            throw;
        }
    } else {
        impl_->buffer[index] = std::move(proposed);
    }
    impl_->modified = true;
    if (field.onChange) field.onChange(field);
    computeCalcFields();
    notifyData(&field);
}

void Dataset::loadBuffer() {
    settle();  // rows not read yet: their read comes back here
    const detail::Row* row = impl_->cursor ? impl_->cursor->current() : nullptr;
    if (row)
        impl_->buffer = row->values;
    else
        impl_->buffer.assign(fields_.size(), Value());
    computeCalcFields();
}

void Dataset::computeCalcFields() {
    if (!onCalcFields) return;
    // Taken before the state switches, since isEditing() is false in CalcFields. A new row counts
    // even when the cursor has none.
    bool hasRecord = isEditing() || (impl_->cursor && impl_->cursor->current());
    // Cleared first, so a field the handler skips does not keep the previous row's result.
    for (const auto& field : fields_)
        if (field->calculated()) impl_->buffer[field->index()] = Value();
    if (!hasRecord) return;
    struct StateGuard {
        DatasetState& state;
        DatasetState saved;
        // Restores the state also when the handler throws.
        ~StateGuard() { state = saved; }
    } guard{state_, state_};
    state_ = DatasetState::CalcFields;
    onCalcFields(*this);
}

}  // namespace woning::engine
