// Typed and stored text read as the module's numbers and dates: every text reads or is refused
// with the engine's own error, and what reads comes back unchanged from the form it is shown in.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    applyDutchFormatSettings();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    readAmount(text);
    readNumber(text);
    readDate(text);
    readMaskedDate(text);
    coerce(text);
    return 0;
}
