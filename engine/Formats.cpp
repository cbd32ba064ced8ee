/*
 * Turns amounts and doubles into text and typed text back into numbers, with the separators taken
 * from one shared settings object. For output, a format string is read into digit counts, the
 * value is rounded to an integer scaled by that many decimals, and layOut turns the integer into
 * text; an empty format skips these steps. For input, normalised checks the shape and swaps the
 * decimal separator for '.', after which parseAmount builds an exact fixed-point amount and
 * parseNumber a double. Unreadable input ends in notAValue, which throws, while blank input gives
 * nullopt.
 */
#include "engine/Formats.h"

#include "engine/Errors.h"
#include "engine/Text.h"
#include "engine/WideInteger.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace woning::engine {

namespace {

// Created on first use, so code that formats during static initialisation still finds it
// constructed. The reference is mutable and stays local to this namespace; callers outside get the
// const view from formatSettings.
FormatSettings& settings() {
    static FormatSettings value;
    return value;
}

// The pieces of a numeric format that the module's formats use: "#,##", "#,0", "#", "#,##0.00".
// ',' anywhere before the decimal point asks for thousands separators (whatever character the
// settings use); the '0's are the digits always shown.
struct NumberFormat {
    bool thousands = false;
    int requiredWholeDigits = 0;
    int decimals = 0;
    int requiredDecimals = 0;
};

// "#,##0.00" gives thousands, one required whole digit, two decimals and two required decimals. A
// '#' before the point adds nothing, since whole digits are never cut off, and unknown characters
// are skipped.
NumberFormat readFormat(std::string_view format) {
    NumberFormat result;
    bool afterPoint = false;
    for (char c : format) {
        if (c == '.') {
            afterPoint = true;
        } else if (c == ',' && !afterPoint) {
            result.thousands = true;
        } else if (c == '0') {
            if (afterPoint) {
                ++result.decimals;
                ++result.requiredDecimals;
            } else {
                ++result.requiredWholeDigits;
            }
        } else if (c == '#' && afterPoint) {
            ++result.decimals;
        }
    }
    return result;
}

std::string groupThousands(const std::string& digits, char separator) {
    std::string grouped;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A separator goes in where a multiple of three digits remains: "1234567" gets one before
        // the 2 and the 5, giving 1.234.567. The test on i keeps "123456" from starting with one.
        if (i > 0 && (n - i) % 3 == 0) grouped += separator;
        grouped += digits[i];
    }
    return grouped;
}

// Lays out a non-negative number given as its digits scaled by 10^decimals.
std::string layOut(std::uint64_t scaled, const NumberFormat& format, bool negative) {
    // Callers cap decimals at four, so the divisor cannot overflow.
    std::uint64_t divisor = 1;
    for (int i = 0; i < format.decimals; ++i) divisor *= 10;
    const std::uint64_t whole = scaled / divisor;
    std::string fraction;
    if (format.decimals > 0) {
        // Adding the divisor preserves leading zeros: 1205 with two decimals leaves 5, which
        // becomes 105 and then "05".
        fraction = std::to_string(scaled % divisor + divisor).substr(1);
        while (static_cast<int>(fraction.size()) > format.requiredDecimals && fraction.back() == '0')
            fraction.pop_back();
    }
    // A zero whole part starts out empty, so the format's '0's alone decide whether it shows: 0.5
    // gives ",50" under "#.00" and "0,50" under "0.00".
    std::string wholeDigits = whole == 0 ? std::string() : std::to_string(whole);
    while (static_cast<int>(wholeDigits.size()) < format.requiredWholeDigits)
        wholeDigits.insert(wholeDigits.begin(), '0');
    // "#" and "#,##" show a zero as nothing at all.
    if (wholeDigits.empty() && fraction.empty()) return {};
    const FormatSettings& s = formatSettings();
    std::string text = format.thousands ? groupThousands(wholeDigits, s.thousandSeparator) : wholeDigits;
    if (!fraction.empty()) text += s.decimalSeparator + fraction;
    if (negative && scaled != 0) text.insert(text.begin(), '-');
    return text;
}

// Negating after the cast to unsigned keeps INT64_MIN defined; its magnitude, 2^63, does not fit
// in int64_t.
std::uint64_t magnitude(std::int64_t value) {
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

std::string plainNumber(Currency value) {
    std::string text = value.toString();
    for (char& c : text)
        if (c == '.') c = formatSettings().decimalSeparator;
    return text;
}

[[noreturn]] void notAValue(std::string_view text) {
    throw ConversionError("'" + std::string(text) + "' is geen geldige waarde");
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the shape [sign] digits [',' digits] with at least one digit; returns the text with
// '.' as decimal point for the number readers.
std::string normalised(std::string_view original, std::string_view text) {
    // A leading '+' is dropped because from_chars does not accept one. Either side of the
    // separator may be empty, so ",5" becomes ".5". With the Dutch settings a typed '.' is
    // refused, so "1.234" is an error and not 1234.
    std::string result;
    std::size_t i = 0;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        if (text[0] == '-') result += '-';
        i = 1;
    }
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            digits = true;
            result += c;
        } else if (c == formatSettings().decimalSeparator && !point) {
            point = true;
            result += '.';
        } else {
            notAValue(original);
        }
    }
    // Catches a lone sign or separator, such as "-" or ",". Callers rely on the result being
    // non-empty.
    if (!digits) notAValue(original);
    return result;
}

}  // namespace

const FormatSettings& formatSettings() { return settings(); }

void applyDutchFormatSettings() { settings() = FormatSettings{}; }

std::string formatNumber(std::string_view format, Currency value) {
    if (format.empty()) return plainNumber(value);
    const NumberFormat f = readFormat(format);
    // Currency holds four decimals, so a longer format is cut to four; requiredDecimals must
    // follow, as it may not exceed decimals.
    const int decimals = f.decimals > 4 ? 4 : f.decimals;
    NumberFormat used = f;
    used.decimals = decimals;
    used.requiredDecimals = f.requiredDecimals > decimals ? decimals : f.requiredDecimals;
    std::int64_t scaled = 0;
    if (decimals == 0) {
        scaled = value.roundedWhole();
    } else {
        // Dividing drops the unwanted decimals with rounding: for two decimals the divisor is 100,
        // so 12.3456 with raw value 123456 becomes 1235, laid out as 12,35.
        std::int64_t divisor = 1;
        for (int i = decimals; i < 4; ++i) divisor *= 10;
        scaled = (value / divisor).raw();
    }
    // The sign is taken after rounding, so -0.4 under "#,0" shows "0" and not "-0".
    return layOut(magnitude(scaled), used, scaled < 0);
}

std::string formatNumber(std::string_view format, double value) {
    // Infinities and NaN have no digits to lay out and show as empty text.
    if (!std::isfinite(value)) return {};
    if (format.empty()) {
        // Fifteen significant digits, the precision the amounts were entered with; to_chars never
        // looks at the C locale.
        char buffer[64];
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
        if (error != std::errc()) return {};
        std::string text(buffer, end);
        for (char& c : text)
            if (c == '.') c = formatSettings().decimalSeparator;
        return text;
    }
    NumberFormat f = readFormat(format);
    f.decimals = std::min(f.decimals, 4);
    f.requiredDecimals = std::min(f.requiredDecimals, f.decimals);
    // Rounded once, on the double's exact value: through four decimals first 1.49999999 would
    // become 1.5000 and show as 2.
    const std::optional<std::int64_t> scaled = scaledHalfEven(value, f.decimals);
    if (!scaled) return formatNumber(format, Currency::fromDouble(value));  // throws: out of range
    return layOut(magnitude(*scaled), f, *scaled < 0);
}

std::string formatCurrencyDisplay(Currency value) {
    const std::int64_t cents = (value / 100).raw();  // two decimals, halves to even
    NumberFormat f;
    f.thousands = true;
    f.requiredWholeDigits = 1;
    f.decimals = 2;
    f.requiredDecimals = 2;
    // Laid out unsigned because the minus belongs before the symbol; it depends on the rounded
    // cents, so -0.004 shows without one.
    const std::string number = layOut(magnitude(cents), f, false);
    return (cents < 0 ? "-" : "") + formatSettings().currencySymbol + " " + number;
}

std::optional<Currency> parseAmount(std::string_view text) {
    const std::string_view core = engine::text::trimmed(text);
    if (core.empty()) return std::nullopt;
    const std::string plain = normalised(text, core);
    const bool negative = plain[0] == '-';
    const std::size_t start = negative ? 1 : 0;
    const std::size_t point = plain.find('.');
    const std::string wholePart = plain.substr(start, point == std::string::npos ? std::string::npos : point - start);
    const std::string fractionPart = point == std::string::npos ? std::string() : plain.substr(point + 1);
    // Exact decimal reading: the whole units, then the first four decimals, the rest only
    // decides the rounding (halves to even).
    Wide ticks = 0;
    for (char c : wholePart) {
        ticks = ticks * 10 + static_cast<unsigned>(c - '0');
        // Checked at every digit so that a very long input stops here instead of overflowing the
        // accumulator. The bound is loose; the exact range check follows once the sign is known.
        if (ticks > static_cast<Wide>(INT64_MAX) + 1) notAValue(text);
    }
    // Missing decimals count as zeros, so "1,5" gives 15000 ticks.
    for (int i = 0; i < 4; ++i)
        ticks = ticks * 10 +
                (i < static_cast<int>(fractionPart.size()) ? static_cast<unsigned>(fractionPart[i] - '0') : 0u);
    if (fractionPart.size() > 4) {
        const std::string rest = fractionPart.substr(4);
        const char first = rest[0];
        // Any nonzero digit after the 5 puts the rest past half. "0,00005" is an exact half on
        // even 0 and stays 0, "0,00015" goes from odd 1 to 2, and "0,000051" rounds up to 1.
        const bool beyondHalf = first > '5' || (first == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
        if (beyondHalf || (first == '5' && !beyondHalf && ticks % 2 == 1)) ++ticks;
    }
    const Wide signedTicks = negative ? -ticks : ticks;
    // Tested after the sign is applied, because the negative range reaches one tick further than
    // the positive.
    if (!fitsInt64(signedTicks)) notAValue(text);
    return Currency::fromRaw(static_cast<std::int64_t>(signedTicks));
}

std::optional<double> parseNumber(std::string_view text) {
    const std::string_view core = engine::text::trimmed(text);
    if (core.empty()) return std::nullopt;
    const std::string plain = normalised(text, core);
    double value = 0;
    // from_chars reads the C form ('.' point) without consulting the locale.
    auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // Both a value outside double's range and unread trailing characters are refused, with the
    // text as typed in the message. Exponents, "inf" and "nan" never get this far, since
    // normalised rejects letters.
    if (error != std::errc() || end != plain.data() + plain.size()) notAValue(text);
    return value;
}

}  // namespace woning::engine
