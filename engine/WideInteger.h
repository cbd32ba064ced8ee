#pragma once

#include "engine/Errors.h"

#include <cmath>
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

// Exact integer arithmetic wider than 64 bits: products of two tick counts, days and percentages
// are formed exactly and rounded once. Compilers with a 128-bit integer use it; the others (MSVC)
// use PortableInt128, which behaves the same. Defining WONING_PORTABLE_WIDE selects the portable
// type everywhere, so that its tests can run the currency arithmetic through it.
namespace woning::engine {

// A signed 128-bit two's-complement integer from two 64-bit words. +, - and * wrap as unsigned
// arithmetic does; / and % truncate toward zero like the built-in types, and a zero divisor is the
// caller's fault (the functions below check it).
class PortableInt128 {
public:
    constexpr PortableInt128() = default;
    template <std::integral T>
    constexpr PortableInt128(T value)  // NOLINT: converts implicitly, as the built-in type does
        : high_(std::is_signed_v<T> && value < 0 ? ~std::uint64_t{0} : 0), low_(static_cast<std::uint64_t>(value)) {}

    static constexpr PortableInt128 fromWords(std::uint64_t high, std::uint64_t low) {
        PortableInt128 result;
        result.high_ = high;
        result.low_ = low;
        return result;
    }
    static constexpr PortableInt128 max() { return fromWords(~std::uint64_t{0} >> 1, ~std::uint64_t{0}); }
    static constexpr PortableInt128 min() { return fromWords(std::uint64_t{1} << 63, 0); }

    // The low 64 bits, as a cast of the built-in type gives them.
    constexpr explicit operator std::int64_t() const { return static_cast<std::int64_t>(low_); }

    constexpr bool isNegative() const { return (high_ >> 63) != 0; }

    friend constexpr bool operator==(PortableInt128 a, PortableInt128 b) = default;
    friend constexpr std::strong_ordering operator<=>(PortableInt128 a, PortableInt128 b) {
        if (a.high_ != b.high_) return static_cast<std::int64_t>(a.high_) <=> static_cast<std::int64_t>(b.high_);
        return a.low_ <=> b.low_;
    }

    constexpr PortableInt128 operator-() const { return PortableInt128() - *this; }

    friend constexpr PortableInt128 operator+(PortableInt128 a, PortableInt128 b) {
        const std::uint64_t low = a.low_ + b.low_;
        return fromWords(a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low);
    }
    friend constexpr PortableInt128 operator-(PortableInt128 a, PortableInt128 b) {
        return fromWords(a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_);
    }
    friend constexpr PortableInt128 operator*(PortableInt128 a, PortableInt128 b) {
        PortableInt128 product = multiplyWords(a.low_, b.low_);
        product.high_ += a.high_ * b.low_ + a.low_ * b.high_;
        return product;
    }
    friend constexpr PortableInt128 operator/(PortableInt128 a, PortableInt128 b) {
        PortableInt128 quotient;
        PortableInt128 remainder;
        divideMagnitudes(a.magnitude(), b.magnitude(), quotient, remainder);
        return a.isNegative() != b.isNegative() ? -quotient : quotient;
    }
    friend constexpr PortableInt128 operator%(PortableInt128 a, PortableInt128 b) {
        PortableInt128 quotient;
        PortableInt128 remainder;
        divideMagnitudes(a.magnitude(), b.magnitude(), quotient, remainder);
        return a.isNegative() ? -remainder : remainder;
    }

    constexpr PortableInt128& operator+=(PortableInt128 other) { return *this = *this + other; }
    constexpr PortableInt128& operator-=(PortableInt128 other) { return *this = *this - other; }
    constexpr PortableInt128& operator++() { return *this += 1; }

private:
    // The absolute value as an unsigned bit pattern; the minimum's magnitude, 2^127, still fits.
    constexpr PortableInt128 magnitude() const { return isNegative() ? -*this : *this; }

    static constexpr PortableInt128 multiplyWords(std::uint64_t a, std::uint64_t b) {
        const std::uint64_t mask = 0xFFFFFFFFu;
        const std::uint64_t lowLow = (a & mask) * (b & mask);
        const std::uint64_t highLow = (a >> 32) * (b & mask);
        const std::uint64_t lowHigh = (a & mask) * (b >> 32);
        const std::uint64_t highHigh = (a >> 32) * (b >> 32);
        const std::uint64_t middle = (lowLow >> 32) + (highLow & mask) + (lowHigh & mask);
        return fromWords(highHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
                         (middle << 32) | (lowLow & mask));
    }

    static constexpr bool unsignedLess(PortableInt128 a, PortableInt128 b) {
        return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_;
    }

    // Unsigned long division of two bit patterns, one bit at a time: only the portable build pays.
    static constexpr void divideMagnitudes(PortableInt128 dividend, PortableInt128 divisor, PortableInt128& quotient,
                                           PortableInt128& remainder) {
        if (dividend.high_ == 0 && divisor.high_ == 0) {
            quotient = fromWords(0, dividend.low_ / divisor.low_);
            remainder = fromWords(0, dividend.low_ % divisor.low_);
            return;
        }
        quotient = PortableInt128();
        remainder = PortableInt128();
        for (int bit = 127; bit >= 0; --bit) {
            remainder = fromWords((remainder.high_ << 1) | (remainder.low_ >> 63), remainder.low_ << 1);
            const std::uint64_t word = bit >= 64 ? dividend.high_ : dividend.low_;
            remainder.low_ |= (word >> (bit % 64)) & 1;
            if (!unsignedLess(remainder, divisor)) {
                remainder = remainder - divisor;
                if (bit >= 64)
                    quotient.high_ |= std::uint64_t{1} << (bit - 64);
                else
                    quotient.low_ |= std::uint64_t{1} << bit;
            }
        }
    }

    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

#if defined(__SIZEOF_INT128__) && !defined(WONING_PORTABLE_WIDE)
__extension__ typedef __int128 Wide;
inline constexpr bool wideIsPortable = false;
#else
using Wide = PortableInt128;
inline constexpr bool wideIsPortable = true;
#endif

enum class Rounding {
    TowardZero,  // truncate
    Down,        // toward minus infinity
    Up,          // toward plus infinity
    HalfEven,    // nearest, an exact half to the even neighbour
};

// numerator ÷ denominator rounded as asked. A zero denominator throws ConversionError.
inline Wide divideRounded(Wide numerator, Wide denominator, Rounding rounding) {
    if (denominator == 0) throw ConversionError("Deling door nul");
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const Wide quotient = numerator / denominator;   // truncated toward zero
    const Wide remainder = numerator % denominator;  // carries the sign of the numerator
    if (remainder == 0) return quotient;
    switch (rounding) {
    case Rounding::TowardZero: return quotient;
    case Rounding::Down: return remainder < 0 ? quotient - 1 : quotient;
    case Rounding::Up: return remainder > 0 ? quotient + 1 : quotient;
    case Rounding::HalfEven: {
        // Compared as rest against denominator - rest, so that no doubling can overflow.
        const Wide rest = remainder < 0 ? -remainder : remainder;
        const Wide other = denominator - rest;
        if (rest > other || (rest == other && quotient % 2 != 0)) return remainder < 0 ? quotient - 1 : quotient + 1;
        return quotient;
    }
    }
    return quotient;
}

inline Wide divideHalfEven(Wide numerator, Wide denominator) {
    return divideRounded(numerator, denominator, Rounding::HalfEven);
}

// The product, or ConversionError when it does not fit the wide type.
inline Wide checkedMultiply(Wide a, Wide b) {
#if defined(__SIZEOF_INT128__) && !defined(WONING_PORTABLE_WIDE)
    Wide product = 0;
    if (__builtin_mul_overflow(a, b, &product)) throw ConversionError("Bedrag buiten bereik bij vermenigvuldigen");
    return product;
#else
    // The wrapped product is the true one exactly when dividing it back returns the factor; -1
    // times the minimum wraps to itself and passes that test, so it is caught first.
    const Wide product = a * b;
    const bool overflow =
        (a == -1 && b == Wide::min()) || (b == -1 && a == Wide::min()) || (a != 0 && product / a != b);
    if (overflow) throw ConversionError("Bedrag buiten bereik bij vermenigvuldigen");
    return product;
#endif
}

inline bool fitsInt64(Wide value) {
    return value >= std::numeric_limits<std::int64_t>::min() && value <= std::numeric_limits<std::int64_t>::max();
}

// A finite double times 10^decimals (0 to 4), rounded halves to even on the double's exact binary
// value, or nullopt when the result lies outside the 64-bit range. The double is taken apart into
// its 53-bit integer mantissa and its power of two, and 10^d into 5^d × 2^d, so the product is
// a whole number times a power of two in 64 bits: no floating-point type rounds it, whatever
// width the compiler gives long double.
inline std::optional<std::int64_t> scaledHalfEven(double value, int decimals) {
    if (value == 0) return 0;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);  // |value| = fraction × 2^exponent
    auto magnitude = static_cast<std::uint64_t>(std::ldexp(fraction, 53));  // exact: 53 bits
    exponent -= 53;
    for (int i = 0; i < decimals; ++i) magnitude *= 5;  // below 2^53 × 5^4 < 2^63
    exponent += decimals;
    constexpr std::uint64_t signBit = std::uint64_t{1} << 63;
    std::uint64_t result = 0;
    if (exponent >= 0) {
        if (exponent >= 63 || magnitude > (signBit >> exponent)) return std::nullopt;
        result = magnitude << exponent;
    } else if (-exponent <= 63) {
        const int shift = -exponent;
        const std::uint64_t rest = magnitude & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        result = magnitude >> shift;
        if (rest > half || (rest == half && (result & 1) != 0)) ++result;
    }
    // Shifted further right the magnitude (below 2^63) is less than half of one: it rounds to 0.
    if (value < 0) {
        if (result > signBit) return std::nullopt;
        return static_cast<std::int64_t>(0 - result);
    }
    if (result >= signBit) return std::nullopt;
    return static_cast<std::int64_t>(result);
}

// The value as a 64-bit integer, or ConversionError ("Bedrag buiten bereik", followed by " bij "
// and the operation when one is named) when it lies outside that range.
inline std::int64_t narrowToInt64(Wide value, std::string_view operation = {}) {
    if (!fitsInt64(value)) {
        std::string message = "Bedrag buiten bereik";
        if (!operation.empty()) message += " bij " + std::string(operation);
        throw ConversionError(message);
    }
    return static_cast<std::int64_t>(value);
}

}  // namespace woning::engine
