#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace woning::engine {

// A money amount as a signed 64-bit count of ten-thousandths (four decimals), as the tables'
// money fields are read and written. Sums and differences are exact; products and quotients are
// rounded to four decimals, halves to the even neighbour. Formatting lives in Formats.h.
class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;

    static constexpr Currency fromRaw(std::int64_t tenThousandths) { return Currency(tenThousandths); }
    // Throws ConversionError ("Bedrag buiten bereik ...") beyond ±922,337,203,685,477 units.
    static Currency fromWhole(std::int64_t units);
    // Rounded to four decimals, halves to even. Throws ConversionError for NaN, infinities and
    // values outside the 64-bit range.
    static Currency fromDouble(double value);

    constexpr std::int64_t raw() const { return ticks_; }
    double toDouble() const;

    // Whole-number readings. roundedWhole: nearest, halves to even. truncated: toward zero.
    // roundedAwayFromZero: a value without fraction unchanged, otherwise integer part plus one
    // (zero or more) or minus one (negative). roundedUp: toward plus infinity.
    std::int64_t roundedWhole() const;
    std::int64_t truncated() const;
    std::int64_t roundedAwayFromZero() const;
    std::int64_t roundedUp() const;
    bool hasFraction() const { return ticks_ % Scale != 0; }

    constexpr Currency operator-() const { return Currency(-ticks_); }
    Currency operator+(Currency other) const;  // throws ConversionError on overflow
    Currency operator-(Currency other) const;
    Currency& operator+=(Currency other) { return *this = *this + other; }
    Currency& operator-=(Currency other) { return *this = *this - other; }
    // Product and quotient rounded to four decimals, halves to even; quotient by zero and
    // overflow throw ConversionError.
    Currency operator*(Currency other) const;
    Currency operator/(Currency other) const;
    Currency operator*(std::int64_t factor) const;
    Currency operator/(std::int64_t divisor) const;

    constexpr auto operator<=>(const Currency&) const = default;

    // Plain text with '.' as decimal point and no trailing zeros ("1234.5"); for diagnostics and tests.
    std::string toString() const;

private:
    constexpr explicit Currency(std::int64_t ticks) : ticks_(ticks) {}
    std::int64_t ticks_ = 0;
};

}  // namespace woning::engine
