#pragma once

#include "data/engine/Currency.h"

#include <cstdint>

namespace woning::calc {

// The calculations form their products of tick counts, days and percentages as exact integers
// and round once at the end; 128 bits hold the product of two 64-bit values without overflow.
__extension__ typedef __int128 Wide;

enum class Rounding {
    TowardZero,  // truncate
    Down,        // toward minus infinity
    Up,          // toward plus infinity
    HalfEven,    // nearest, an exact half to the even neighbour
};

// numerator ÷ denominator rounded as asked. The denominator must not be 0 (throws
// ConversionError).
Wide divideRounded(Wide numerator, Wide denominator, Rounding rounding);

// The product, or ConversionError when it does not fit 128 bits.
Wide checkedMultiply(Wide a, Wide b);

// The value as a 64-bit integer, or ConversionError when it lies outside that range.
std::int64_t narrowToInt64(Wide value);

// A whole number of euros as a currency amount, or ConversionError when it leaves the range.
engine::Currency currencyFromWhole(Wide euros);

}  // namespace woning::calc
