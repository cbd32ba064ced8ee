#pragma once

#include "engine/Currency.h"
#include "engine/Date.h"

#include <optional>
#include <string>
#include <string_view>

namespace woning::engine {

// The module's own format settings. They never follow the machine's locale: every formatting
// and parsing function of the engine reads them from here.
struct FormatSettings {
    std::string shortDateFormat = "dd-mm-yy";
    std::string longDateFormat = "dd-mm-yyyy";
    char decimalSeparator = ',';
    char thousandSeparator = '.';
    char dateSeparator = '-';
    char timeSeparator = ':';
    std::string currencySymbol = "\u20AC";  // the euro sign, UTF-8
};

const FormatSettings& formatSettings();
// Sets the seven Dutch values. Idempotent; nothing else ever changes them.
void applyDutchFormatSettings();

// Formats an amount with a numeric format of the module: "#,##" (whole units, '.' between
// thousands, zero as empty text), "#,0" (the same, zero as "0"), "#" (whole units without
// separators, zero as empty). Whole units are rounded halves to even. An empty format gives the
// plain number: ',' decimal separator, no thousands separators, no trailing zeros.
std::string formatNumber(std::string_view format, Currency value);
std::string formatNumber(std::string_view format, double value);
// Currency display: "€ 1.234,56" (two decimals, thousands separated, minus before the symbol).
std::string formatCurrencyDisplay(Currency value);

// Reads typed text as a number: ',' is the decimal separator, no thousands separators, an
// optional leading '-' or '+', surrounding blanks ignored. Empty text gives nullopt with
// isEmpty set; text that does not read throws ConversionError naming the text.
std::optional<Currency> parseAmount(std::string_view text);
std::optional<double> parseNumber(std::string_view text);

// Edit masks of the form "mask;save-literals;blank", e.g. "!90/90/00;1;_" and ">C;1;_".
// '9' optional digit, '0' required digit, 'C' any character, '>' upper case what follows,
// '!' leading blanks trimmed, '/' the date separator.
class EditMask {
public:
    explicit EditMask(std::string_view mask);
    bool empty() const { return pattern_.empty(); }
    char blank() const { return blank_; }
    // The text shown in an empty control ("__-__-__").
    std::string emptyText() const;
    // Applies the mask to a stored or typed text (upper-casing, literals). Throws InputMaskError
    // when a required position is missing; an all-blank text gives "".
    // The text is cut at the mask's literals (for the date separator also '/', '.' and '-');
    // text without any literal fills the positions in order. Blanks and the blank character mark
    // open places, which only optional positions may be; open optional positions are left out of
    // the result, so "_1-_2-13" gives "1-2-13". An empty mask returns the text unchanged.
    std::string apply(std::string_view text) const;
    const std::string& pattern() const { return pattern_; }

private:
    std::string pattern_;
    bool saveLiterals_ = true;
    char blank_ = '_';
};

}  // namespace woning::engine
