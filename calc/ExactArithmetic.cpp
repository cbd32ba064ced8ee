#include "calc/ExactArithmetic.h"

#include "data/engine/Errors.h"

#include <limits>

namespace woning::calc {

Wide divideRounded(Wide numerator, Wide denominator, Rounding rounding) {
    if (denominator == 0)
        throw engine::ConversionError("Deling door nul");
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    Wide quotient = numerator / denominator;  // C++ division truncates toward zero
    Wide remainder = numerator % denominator;  // carries the sign of the numerator
    if (remainder == 0)
        return quotient;
    switch (rounding) {
    case Rounding::TowardZero:
        return quotient;
    case Rounding::Down:
        return remainder < 0 ? quotient - 1 : quotient;
    case Rounding::Up:
        return remainder > 0 ? quotient + 1 : quotient;
    case Rounding::HalfEven: {
        // Compared as rest against denominator - rest, so that no doubling can overflow.
        Wide rest = remainder < 0 ? -remainder : remainder;
        Wide other = denominator - rest;
        if (rest > other || (rest == other && quotient % 2 != 0))
            return remainder < 0 ? quotient - 1 : quotient + 1;
        return quotient;
    }
    }
    return quotient;
}

Wide checkedMultiply(Wide a, Wide b) {
    Wide product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        throw engine::ConversionError("Bedrag buiten bereik bij vermenigvuldigen");
    return product;
}

std::int64_t narrowToInt64(Wide value) {
    if (value < std::numeric_limits<std::int64_t>::min() || value > std::numeric_limits<std::int64_t>::max())
        throw engine::ConversionError("Bedrag buiten bereik");
    return static_cast<std::int64_t>(value);
}

engine::Currency currencyFromWhole(Wide euros) {
    return engine::Currency::fromRaw(narrowToInt64(checkedMultiply(euros, engine::Currency::Scale)));
}

}  // namespace woning::calc
