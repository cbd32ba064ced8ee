/*
 * Scales whole euros to ticks (3 becomes 30,000), multiplying wide before narrowing to 64 bits.
 */
#include "calc/ExactArithmetic.h"

namespace woning::calc {

engine::Currency currencyFromWhole(Wide euros) {
    return engine::Currency::fromRaw(narrowToInt64(checkedMultiply(euros, engine::Currency::Scale)));
}

}  // namespace woning::calc
