/*
 * Converts field values between storage, typed text and display, and refuses what does not suit
 * the field's kind. Typed text passes the edit mask, then valueOfText, and reaches the record
 * through the dataset's assignFromField, which calls coerceToKind. Reading goes the other way: the
 * typed readers check the buffer value with requireReadable before converting it, while the text
 * methods show an unreadable value as it is. Null runs through all of this as the empty field.
 */
#include "engine/Field.h"

#include "engine/Dataset.h"
#include "engine/Errors.h"
#include "engine/Formats.h"
#include "engine/StoredValueCheck.h"
#include "engine/Text.h"

#include <cmath>
#include <limits>

namespace woning::engine {

namespace {

// A field edited in a format that groups thousands ("#,##" without edit format) offers its
// value as "300.000"; the user types into that text, so its '.' separators are read back as
// grouping, wherever they now stand ("300.0001" after appending a digit is 3.000.001), rather
// than refused and the typed value lost.
std::string withoutGrouping(const FieldDef& def, const std::string& text) {
    // The same choice of format as in editTextOf, so the separators removed are those the user was
    // offered. Without a ',' in the format the text goes to the parser unchanged.
    const std::string& format = def.editFormat.empty() ? def.displayFormat : def.editFormat;
    if (format.find(',') == std::string::npos) return text;
    std::string out;
    for (char c : text)
        if (c != formatSettings().thousandSeparator) out += c;
    return out;
}

// Nearest whole number, halves to the even neighbour (the default rounding mode).
std::int64_t roundHalfEven(double value) {
    // The limit lies just below the largest 64-bit integer, about 9.22e18, because casting a
    // double beyond the range is undefined. NaN is stopped by isfinite.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        throw ConversionError("Waarde " + std::to_string(value) + " is geen geldig geheel getal");
    // With the default mode 2.5 becomes 2 and 3.5 becomes 4.
    return static_cast<std::int64_t>(std::nearbyint(value));
}

std::optional<std::int64_t> parseWhole(std::string_view text) {
    std::string t(engine::text::trimmed(text));
    if (t.empty()) return std::nullopt;
    std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    // A sign without digits is an error, unlike blank text, which gives nullopt.
    if (i == t.size()) throw ConversionError("'" + t + "' is geen geldige gehele waarde");
    std::int64_t value = 0;
    for (; i < t.size(); ++i) {
        // Tested before the multiplication, so value * 10 + 9 always fits and no overflow can
        // occur. This refuses a few numbers at the very top of the range.
        if (!text::isDigit(t[i]) || value > (std::numeric_limits<std::int64_t>::max() - 9) / 10)
            throw ConversionError("'" + t + "' is geen geldige gehele waarde");
        value = value * 10 + (t[i] - '0');
    }
    return t[0] == '-' ? -value : value;
}

std::int64_t toWhole(const Value& v) {
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) return roundHalfEven(*d);
    if (auto* c = std::get_if<Currency>(&v)) return c->roundedWhole();
    // Blank text counts as 0 here; coerceToKind tests for it first and makes it null.
    if (auto* s = std::get_if<std::string>(&v)) return parseWhole(*s).value_or(0);
    // The only kind left is a date, provided the caller has excluded null; std::get throws for
    // anything else.
    return std::get<Date>(v).serial();
}

double toFloat(const Value& v) {
    if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* c = std::get_if<Currency>(&v)) return c->toDouble();
    if (auto* s = std::get_if<std::string>(&v)) return parseNumber(*s).value_or(0.0);
    return static_cast<double>(std::get<Date>(v).serial());
}

Currency toCurrency(const Value& v) {
    if (auto* i = std::get_if<std::int64_t>(&v)) {
        // Compared with the range divided by Scale, so the whole number still fits once it is
        // expressed in the units of an amount.
        if (*i > std::numeric_limits<std::int64_t>::max() / Currency::Scale ||
            *i < std::numeric_limits<std::int64_t>::min() / Currency::Scale)
            throw ConversionError("Bedrag " + std::to_string(*i) + " is te groot");
        return Currency::fromWhole(*i);
    }
    if (auto* d = std::get_if<double>(&v)) return Currency::fromDouble(*d);
    if (auto* c = std::get_if<Currency>(&v)) return *c;
    if (auto* s = std::get_if<std::string>(&v)) return parseAmount(*s).value_or(Currency());
    throw ConversionError("Een datum is geen bedrag");
}

Date toDate(const Value& v) {
    if (auto* date = std::get_if<Date>(&v)) return *date;
    if (auto* i = std::get_if<std::int64_t>(&v)) {
        // A number is taken as a day number: 2 is 1 January 1900. One that does not fit 32 bits
        // would be cut to another date by the cast.
        if (*i < std::numeric_limits<std::int32_t>::min() || *i > std::numeric_limits<std::int32_t>::max())
            throw ConversionError(std::to_string(*i) + " is geen geldige datum");
        return Date::fromSerial(static_cast<std::int32_t>(*i));
    }
    if (auto* d = std::get_if<double>(&v)) {
        // Day 2958465 is 31 December 9999, so the limit lies just beyond the calendar and well
        // within 32 bits.
        if (!std::isfinite(*d) || std::fabs(*d) > 3.0e6) throw ConversionError("Waarde is geen geldige datum");
        // Drops the part of a day, downwards for negatives too: 2.75 becomes 2 and -0.5 becomes
        // -1.
        return Date::fromSerial(static_cast<std::int32_t>(std::floor(*d)));
    }
    if (auto* s = std::get_if<std::string>(&v)) {
        std::string t(engine::text::trimmed(*s));
        if (t.empty()) return Date();
        // The storage form first (YYYY-MM-DD), then what a user types (dd-mm-yy).
        if (auto iso = Date::parseIso(t)) return *iso;
        if (auto dutch = Date::parseDutch(t)) return *dutch;
        throw ConversionError("'" + t + "' is geen geldige datum");
    }
    throw ConversionError("Een bedrag is geen datum");
}

// False for a value that the field could not read from storage: it is kept as stored.
bool readsAsKind(const Value& v, FieldKind kind) {
    // The value must already be held in the field's own type. Text "12" in an Integer field is
    // unreadable here, although coerceToKind would convert it.
    switch (kind) {
    case FieldKind::Integer:
    case FieldKind::AutoIncrement: return std::holds_alternative<std::int64_t>(v);
    // A number beyond what an amount holds, infinity and NaN are no value the module can read
    // (a category of 9e999 is neither 1 nor 2, and every figure formed from it would be).
    case FieldKind::Number: {
        const auto* number = std::get_if<double>(&v);
        return number && withinStoredNumberLimit(*number);
    }
    case FieldKind::Money: return std::holds_alternative<Currency>(v);
    case FieldKind::Text: return std::holds_alternative<std::string>(v);
    case FieldKind::Date: return std::holds_alternative<Date>(v);
    }
    return false;
}

// Gives text for a value of any type without checking the field's kind, so error messages and the
// display can show a value the field itself cannot read.
std::string plainText(const Value& v) {
    if (isNull(v)) return "";
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v)) return formatNumber("", *d);
    if (auto* c = std::get_if<Currency>(&v)) return formatNumber("", *c);
    return std::get<Date>(v).toLongText();
}

bool isBlankText(const Value& v) {
    auto* s = std::get_if<std::string>(&v);
    return s && engine::text::trimmed(*s).empty();
}

}  // namespace

Value coerceToKind(const Value& value, FieldKind kind) {
    // Null is valid for every kind and skips all the checks below.
    if (isNull(value)) return value;
    switch (kind) {
    case FieldKind::Integer:
    case FieldKind::AutoIncrement: {
        // Blank text empties the field; without this test toWhole would turn it into 0.
        if (isBlankText(value)) return Value();
        if (std::holds_alternative<Date>(value)) throw ConversionError("Een datum is geen geheel getal");
        std::int64_t whole = toWhole(value);
        // The value is held in 64 bits, but the field has the range of 32: 3000000000 is refused.
        if (whole < std::numeric_limits<std::int32_t>::min() || whole > std::numeric_limits<std::int32_t>::max())
            throw ConversionError(std::to_string(whole) + " valt buiten het bereik van een geheel getal");
        return Value(whole);
    }
    case FieldKind::Number: {
        if (isBlankText(value)) return Value();
        if (std::holds_alternative<Date>(value)) throw ConversionError("Een datum is geen getal");
        // Beyond this no stored number is read (readsAsKind), so none is taken in either.
        const double number = toFloat(value);
        if (!withinStoredNumberLimit(number))
            throw ConversionError("Getal " + plainText(Value(number)) + " valt buiten het bereik");
        return Value(number);
    }
    case FieldKind::Money:
        if (isBlankText(value)) return Value();
        return Value(toCurrency(value));
    case FieldKind::Text: {
        // An empty text is an empty field, as the classic engine stores it.
        std::string text = plainText(value);
        // Only a text without any character becomes null; one of three spaces is kept.
        return text.empty() ? Value() : Value(std::move(text));
    }
    case FieldKind::Date:
        if (isBlankText(value)) return Value();
        return Value(toDate(value));
    }
    return value;
}

Value valueOfText(const FieldDef& def, std::string_view text) {
    const std::string_view t = engine::text::trimmed(text);
    // Typed blanks empty a field of any kind, Text included.
    if (t.empty()) return Value();
    switch (def.kind) {
    // Takes the text as typed, not the trimmed copy, so blanks around the words are kept.
    case FieldKind::Text: return Value(std::string(text));
    case FieldKind::Date: {
        const std::string typed(t);
        // Only the Dutch order is read here: "2013-01-02" fails, since a day has at most two
        // digits. This error is thrown outside the try block below, so it stays a ConversionError.
        auto date = Date::parseDutch(typed);
        if (!date) throw ConversionError("'" + typed + "' is geen geldige datum");
        return Value(*date);
    }
    default: break;
    }
    // What is left may be nothing at all: a lone thousands separator, whose digits were deleted.
    const std::string number = withoutGrouping(def, std::string(t));
    // Carries the parser's "nothing there" over as null, so an emptied number field does not
    // become 0.
    const auto valueOr = [](const auto& read) { return read ? Value(*read) : Value(); };
    try {
        switch (def.kind) {
        case FieldKind::Integer:
        // coerceToKind adds the 32-bit range check that parseWhole lacks. Its error is caught
        // below as well and gets the field's name.
        case FieldKind::AutoIncrement: return coerceToKind(valueOr(parseWhole(number)), def.kind);
        case FieldKind::Number: return valueOr(parseNumber(number));
        default: return valueOr(parseAmount(number));
        }
    } catch (const ConversionError& e) {
        // The window absorbs a conversion error as a typing slip; a number the field refuses is
        // the table engine's error, which the user is shown.
        throw EngineError("Veld " + def.name + ": " + e.what());
    }
}

// Keeps a reference to the dataset, which must outlive the field. The index is the field's place
// in every row and buffer.
Field::Field(Dataset& owner, FieldDef def, int index) : owner_(owner), def_(std::move(def)), index_(index) {}

// Reads through the dataset, so in SetKey state this is the key value, and otherwise the record
// buffer.
Value Field::value() const { return owner_.bufferValue(index_); }

bool Field::isNull() const { return engine::isNull(value()); }

void Field::requireReadable(const Value& v) const {
    if (engine::isNull(v) || readsAsKind(v, def_.kind)) return;
    const std::string_view table = engine::text::withoutDbExtension(owner_.tableName());
    std::string client;
    // The ID of the current record names the client in the message. When the ID itself is
    // unreadable, or there is no such field, that part stays empty.
    if (const Field* id = owner_.findField("ID"); id != nullptr && id != this)
        client = plainText(owner_.bufferValue(id->index()));
    throw storedValueError(v, table, name(), client, def_.kind == FieldKind::Date);
}

std::int64_t Field::asInteger() const {
    // One copy is checked and converted, so both steps see the same value. Null passes the check
    // and reads as 0; an unreadable value throws instead of becoming a figure.
    Value v = value();
    requireReadable(v);
    return engine::isNull(v) ? 0 : toWhole(v);
}

Currency Field::asCurrency() const {
    Value v = value();
    requireReadable(v);
    return engine::isNull(v) ? Currency() : toCurrency(v);
}

double Field::asFloat() const {
    Value v = value();
    requireReadable(v);
    return engine::isNull(v) ? 0.0 : toFloat(v);
}

// No readability check here: an unreadable value is returned as text and null as "".
std::string Field::asText() const { return plainText(value()); }

Date Field::asDate() const {
    Value v = value();
    requireReadable(v);
    return engine::isNull(v) ? Date() : toDate(v);
}

void Field::setValue(const Value& value) { owner_.assignFromField(*this, value); }

void Field::setText(std::string_view text) {
    if (def_.editMask.empty()) {
        assignText(text);
        return;
    }
    // The mask is applied first. Text that does not complete it throws here, before the record is
    // touched, and an entry left wholly open comes back empty and so clears the field.
    assignText(EditMask(def_.editMask).apply(text));
}

void Field::assignText(std::string_view text) { setValue(valueOfText(def_, text)); }

std::string Field::displayText() const { return displayTextOf(value()); }

std::string Field::editText() const { return editTextOf(value()); }

namespace {

// The std::get calls need a value in the kind's own type; both callers make sure of that with
// readsAsKind and leave out null.
std::string formatNumeric(const FieldDef& def, const Value& v, const std::string& format, bool editing) {
    switch (def.kind) {
    case FieldKind::Integer:
    case FieldKind::AutoIncrement: {
        auto whole = std::get<std::int64_t>(v);
        return format.empty() ? std::to_string(whole) : formatNumber(format, Currency::fromWhole(whole));
    }
    case FieldKind::Number: return formatNumber(format, std::get<double>(v));
    default: {
        Currency amount = std::get<Currency>(v);
        // The currency form is for display only. An explicit format goes before it, and an edit
        // text never gets it.
        if (format.empty() && def.currencyDisplay && !editing) return formatCurrencyDisplay(amount);
        return formatNumber(format, amount);
    }
    }
}

std::string masked(const FieldDef& def, const std::string& text) {
    if (def.editMask.empty()) return text;
    try {
        // A postcode-like pattern "0000 LL" whose literals are not saved turns the stored "1234AB"
        // into "1234AB" again, with the case and blanks the mask prescribes.
        return EditMask(def.editMask).apply(text);
    } catch (const ModuleError&) {
        return text;  // a stored text that does not fit the mask is shown as it is
    }
}

}  // namespace

std::string Field::displayTextOf(const Value& v) const {
    if (engine::isNull(v)) return "";
    // Shows a value that breaks the storage contract as it is stored, where formatNumeric would
    // fail on its type.
    if (!readsAsKind(v, def_.kind)) return plainText(v);
    switch (def_.kind) {
    case FieldKind::Text: return masked(def_, std::get<std::string>(v));
    case FieldKind::Date: return std::get<Date>(v).toShortText();
    default: return formatNumeric(def_, v, def_.displayFormat, false);
    }
}

std::string Field::editTextOf(const Value& v) const {
    if (engine::isNull(v)) return "";
    if (!readsAsKind(v, def_.kind)) return plainText(v);
    switch (def_.kind) {
    case FieldKind::Text: return masked(def_, std::get<std::string>(v));
    // The date takes the same mask that setText applies when the text comes back.
    case FieldKind::Date: return masked(def_, std::get<Date>(v).toShortText());
    default:
        // Without an edit format a field is edited in its display format.
        return formatNumeric(def_, v, def_.editFormat.empty() ? def_.displayFormat : def_.editFormat, true);
    }
}

}  // namespace woning::engine
