#pragma once

#include "engine/Currency.h"

#include <cstdint>

namespace woning::calc::test {

// Amounts as the worked examples write them: whole euros, or ten-thousandths where decimals matter.
inline engine::Currency eur(std::int64_t euros) { return engine::Currency::fromWhole(euros); }
inline engine::Currency ticks(std::int64_t tenThousandths) { return engine::Currency::fromRaw(tenThousandths); }

}  // namespace woning::calc::test
