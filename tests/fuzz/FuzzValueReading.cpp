// Typed and stored text read as the module's numbers and dates, by themselves and as the text of
// a field in its formats: every text reads or is refused with the engine's own error, and what
// reads comes back unchanged from the form it is shown in.
#include "engine/Dataset.h"
#include "engine/Date.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Formats.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace woning::engine;

namespace {

void readAmount(std::string_view text) {
    try {
        const std::optional<Currency> amount = parseAmount(text);
        if (!amount) return;
        // The plain number form is how an edited amount is shown again.
        const std::optional<Currency> again = parseAmount(formatNumber("", *amount));
        if (!again || *again != *amount) __builtin_trap();
    } catch (const ConversionError&) {
    }
}

void readNumber(std::string_view text) {
    try {
        (void)parseNumber(text);
    } catch (const ConversionError&) {
    }
}

void readDate(std::string_view text) {
    for (int pivot : {0, 2013}) {
        const std::optional<Date> date = Date::parseDutch(text, pivot);
        if (!date) continue;
        const std::optional<Date> stored = Date::parseIso(date->toIso());
        if (!stored || *stored != *date) __builtin_trap();
        const std::optional<Date> shown = Date::parseDutch(date->toLongText(), pivot);
        if (!shown || *shown != *date) __builtin_trap();
    }
    if (const std::optional<Date> iso = Date::parseIso(text)) {
        if (Date::parseIso(iso->toIso()) != iso) __builtin_trap();
    }
}

// A date typed into a masked control: the mask first, then the date reading.
void readMaskedDate(std::string_view text) {
    try {
        const std::string masked = EditMask("!90/90/00;1;_").apply(text);
        (void)Date::parseDutch(masked, 2013);
    } catch (const InputMaskError&) {
    }
}

void coerce(std::string_view text) {
    for (FieldKind kind : {FieldKind::Integer, FieldKind::Number, FieldKind::Money, FieldKind::Text, FieldKind::Date}) {
        try {
            (void)coerceToKind(Value(std::string(text)), kind);
        } catch (const ConversionError&) {
        }
    }
}

// Text typed into a field of each kind and format the module edits, the formats that group
// thousands among them: it reads, or is refused with the engine's own errors; a text without a
// digit never becomes a number (a lone separator is an empty field), and the text a field offers
// for editing a value reads back or is refused as a number.
void readFieldText(std::string_view text) {
    static Dataset owner("Fuzz");
    static const FieldDef defs[] = {
        {.name = "WOZ", .kind = FieldKind::Money, .displayFormat = "#,##"},
        {.name = "GEBR_VRIJ_KAPVERZ", .kind = FieldKind::Money, .displayFormat = "#,0"},
        {.name = "EW_SCHULD_OUD", .kind = FieldKind::Money, .displayFormat = "#,0", .editFormat = "#"},
        {.name = "AANDEELBELPL", .kind = FieldKind::Money},
        {.name = "EWR_VERLEDEN",
         .kind = FieldKind::Money,
         .displayFormat = "#,0",
         .editFormat = "#",
         .currencyDisplay = true},
        {.name = "CAT", .kind = FieldKind::Number},
        {.name = "WONING", .kind = FieldKind::Integer},
        {.name = "VAN", .kind = FieldKind::Date},
    };
    const bool digits = text.find_first_of("0123456789") != std::string_view::npos;
    for (const FieldDef& def : defs) {
        Value value;
        try {
            value = valueOfText(def, text);
        } catch (const EngineError&) {
            continue;
        } catch (const ConversionError&) {
            continue;
        }
        if (isNull(value)) continue;
        if (def.kind != FieldKind::Text && !digits) __builtin_trap();
        // At the edge of the range the whole units shown may lie beyond it and be refused.
        const Field field(owner, def, 0);
        try {
            (void)valueOfText(def, field.editTextOf(value));
        } catch (const EngineError&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    applyDutchFormatSettings();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    readAmount(text);
    readNumber(text);
    readDate(text);
    readMaskedDate(text);
    coerce(text);
    readFieldText(text);
    return 0;
}
