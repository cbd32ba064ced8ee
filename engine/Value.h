#pragma once

#include "engine/Currency.h"
#include "engine/Date.h"

#include <cstdint>
#include <string>
#include <variant>

namespace woning::engine {

// What a field holds: null (an empty field), an integer, a floating-point number, a currency
// amount, a text or a date.
using Value = std::variant<std::monostate, std::int64_t, double, Currency, std::string, Date>;

inline bool isNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

}  // namespace woning::engine
