#include "engine/Currency.h"

#include "engine/Errors.h"
#include "engine/WideInteger.h"

#include <cmath>
#include <optional>

namespace woning::engine {

Currency Currency::fromDouble(double value) {
    if (!std::isfinite(value)) throw ConversionError("Geen geldig bedrag (geen eindig getal)");
    // value * 10000 in double is itself rounded and can turn a value just below a half into an
    // exact half (or the other way); the product is formed exactly on the double's binary value.
    const std::optional<std::int64_t> ticks = scaledHalfEven(value, 4);
    if (!ticks) throw ConversionError("Bedrag buiten bereik");
    return Currency(*ticks);
}

Currency Currency::fromWhole(std::int64_t units) {
    return Currency(narrowToInt64(static_cast<Wide>(units) * Scale, "omzetting"));
}

double Currency::toDouble() const {
    // Integer part and fraction separately, so that whole amounts convert exactly.
    auto whole = ticks_ / Scale;
    auto fraction = ticks_ % Scale;
    return static_cast<double>(whole) + static_cast<double>(fraction) / Scale;
}

std::int64_t Currency::roundedWhole() const { return static_cast<std::int64_t>(divideHalfEven(ticks_, Scale)); }

std::int64_t Currency::truncated() const { return ticks_ / Scale; }

std::int64_t Currency::roundedAwayFromZero() const {
    std::int64_t whole = ticks_ / Scale;
    if (!hasFraction()) return whole;
    return ticks_ >= 0 ? whole + 1 : whole - 1;
}

std::int64_t Currency::roundedUp() const {
    std::int64_t whole = ticks_ / Scale;
    return (hasFraction() && ticks_ > 0) ? whole + 1 : whole;
}

Currency Currency::operator+(Currency other) const {
    return Currency(narrowToInt64(static_cast<Wide>(ticks_) + other.ticks_, "optellen"));
}

Currency Currency::operator-(Currency other) const {
    return Currency(narrowToInt64(static_cast<Wide>(ticks_) - other.ticks_, "aftrekken"));
}

Currency Currency::operator*(Currency other) const {
    Wide product = static_cast<Wide>(ticks_) * other.ticks_;  // at most 2^126: no overflow
    return Currency(narrowToInt64(divideHalfEven(product, Scale), "vermenigvuldigen"));
}

Currency Currency::operator/(Currency other) const {
    if (other.ticks_ == 0) throw ConversionError("Deling door nul");
    return Currency(narrowToInt64(divideHalfEven(static_cast<Wide>(ticks_) * Scale, other.ticks_), "delen"));
}

Currency Currency::operator*(std::int64_t factor) const {
    return Currency(narrowToInt64(static_cast<Wide>(ticks_) * factor, "vermenigvuldigen"));
}

Currency Currency::operator/(std::int64_t divisor) const {
    if (divisor == 0) throw ConversionError("Deling door nul");
    return Currency(narrowToInt64(divideHalfEven(ticks_, divisor), "delen"));
}

std::string Currency::toString() const {
    const bool negative = ticks_ < 0;
    // The magnitude in unsigned arithmetic, which also holds that of the 64-bit minimum.
    const std::uint64_t ticks = negative ? 0 - static_cast<std::uint64_t>(ticks_) : static_cast<std::uint64_t>(ticks_);
    const std::uint64_t whole = ticks / Scale;
    const auto fraction = static_cast<unsigned>(ticks % Scale);
    std::string text = negative ? "-" : "";
    text += std::to_string(whole);
    if (fraction != 0) {
        std::string digits = std::to_string(fraction + Scale).substr(1);  // four digits, leading zeros
        while (digits.back() == '0') digits.pop_back();
        text += '.' + digits;
    }
    return text;
}

}  // namespace woning::engine
