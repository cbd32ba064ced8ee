#pragma once

#include "engine/Currency.h"
#include "engine/WideInteger.h"

namespace woning::calc {

// The calculations form their products of tick counts, days and percentages as exact wide
// integers (engine/WideInteger.h) and round once at the end.
using engine::checkedMultiply;
using engine::divideRounded;
using engine::narrowToInt64;
using engine::Rounding;
using engine::Wide;

// A whole number of euros as a currency amount, or ConversionError when it leaves the range.
engine::Currency currencyFromWhole(Wide euros);

}  // namespace woning::calc
