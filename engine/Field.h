#pragma once

#include "engine/Currency.h"
#include "engine/Date.h"
#include "engine/Value.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace woning::engine {

class Dataset;

enum class FieldKind { Integer, AutoIncrement, Number, Money, Text, Date };
enum class Alignment { Left, Right, Center };

// What the data module declares of a persistent field. Calculated fields are not stored: they
// are filled by the dataset's calculate-fields event.
struct FieldDef {
    std::string name;  // column name, upper case as in the tables
    FieldKind kind = FieldKind::Integer;
    int size = 0;  // text length limit
    std::string displayFormat;
    std::string editFormat;
    std::string editMask;
    Alignment alignment = Alignment::Left;  // Number, Money and Integer fields default Right
    bool currencyDisplay = false;
    bool calculated = false;
    bool readOnly = false;
};

// One field of a dataset, reading and writing the dataset's current record buffer.
// Reads: an empty field reads as 0, "" or the zero date. Assignment is allowed only while the
// dataset is being edited (or sets a key, or calculates fields); it raises validate (which sees
// the proposed value through this field and may refuse by throwing: the field keeps its old value
// and the error reaches the assigner), then stores, then raises change, recomputes the calculated
// fields and tells the data sources.
class Field {
public:
    using ValidateHandler = std::function<void(Field&)>;
    using ChangeHandler = std::function<void(Field&)>;

    Field(Dataset& owner, FieldDef def, int index);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    const std::string& name() const { return def_.name; }
    const FieldDef& def() const { return def_; }
    FieldKind kind() const { return def_.kind; }
    int index() const { return index_; }
    Dataset& dataset() const { return owner_; }
    bool calculated() const { return def_.calculated; }

    Value value() const;
    bool isNull() const;
    std::int64_t asInteger() const;  // Number and Money round halves to even
    Currency asCurrency() const;
    double asFloat() const;
    std::string asText() const;  // plain text: numbers with ',' decimals, dates "dd-mm-yyyy"
    Date asDate() const;
    // asInteger, asCurrency, asFloat and asDate throw StoredValueError (naming the value, table,
    // column and client) for a value read from storage that breaks the storage contract; asText,
    // displayText and editText show it as stored. requireReadable does that check for any value.
    void requireReadable(const Value& value) const;

    void setValue(const Value& value);
    void setInteger(std::int64_t value) { setValue(Value(value)); }
    void setCurrency(Currency value) { setValue(Value(value)); }
    void setDate(Date value) { setValue(Value(value)); }
    // Reads text as the field's kind (valueOfText) and assigns it; a text that reads as nothing
    // clears. Typed text passes the field's edit mask first (InputMaskError when it does not fit).
    void setText(std::string_view text);
    // The same without the edit mask: text that code assigns, such as a default "01-01-2013" for a
    // date whose mask has a two-digit year. The mask is a check of what is typed, not of the value.
    void assignText(std::string_view text);
    void clear() { setValue(Value()); }

    // The text a control shows in browse (display format) and while editing (edit format,
    // else display format; dates in "dd-mm-yy", masked fields through their mask).
    std::string displayText() const;
    std::string editText() const;
    // The same for any value, so a grid can show a loaded row without moving the cursor.
    std::string displayTextOf(const Value& value) const;
    std::string editTextOf(const Value& value) const;

    ValidateHandler onValidate;
    ChangeHandler onChange;

private:
    Dataset& owner_;
    FieldDef def_;
    int index_;
};

// The value a text assigned to a field of this definition gives, before the field's rules: ','
// decimals, Dutch dates, and in a field edited in a format that groups thousands ("#,##") the
// '.' separators wherever they stand. A text with nothing left once its blanks and those
// separators are gone ("", " . ") is the empty value. A number field (integer, number, money)
// refuses a text that is no number of its kind with EngineError, as the table engine does; a date
// that does not exist is a ConversionError. The edit mask is not applied here.
Value valueOfText(const FieldDef& def, std::string_view text);

// Converts a value to the form a field of the given kind holds (integers to currency for Money,
// text parsed for numbers, ...). Throws ConversionError when it cannot.
Value coerceToKind(const Value& value, FieldKind kind);

}  // namespace woning::engine
