#include "calc/BorrowingRule.h"

#include "calc/ExactArithmetic.h"

#include <algorithm>

namespace woning::calc {

namespace {

using engine::Currency;

// amount × pct ÷ 100 in whole euros: both are tick counts, so the exact quotient has
// 100 × 10,000 × 10,000 below it, and it is rounded once.
Currency ownersPart(Wide amountTicks, Currency pct, Rounding rounding) {
    Wide product = checkedMultiply(amountTicks, pct.raw());
    return currencyFromWhole(divideRounded(product, Wide(100) * Currency::Scale * Currency::Scale, rounding));
}

}  // namespace

BorrowingFigures borrowingRule(const BorrowingInputs& in) {
    BorrowingFigures f;
    f.surplus = in.OPBRENGST_EW_OUD - in.VERKOOPKOSTEN_EW_OUD - in.EW_SCHULD_OUD;
    // A loss on the sale stays negative: nothing clamps the owner's part of it.
    f.ownersSurplus = ownersPart(f.surplus.raw(), in.AANDEEL_EW_OUD, Rounding::TowardZero);

    // The sums are formed in 128 bits, so three large amounts cannot overflow before the share.
    Wide costs = Wide(in.AANKOOPPRIJS_EW_NIEUW.raw()) + in.AANKOOPKOSTEN_EW_NIEUW.raw() + in.KOSTEN_VERB_EW_NIEUW.raw();
    Wide debts = Wide(in.EW_SCHULD_NIEUW.raw()) + in.SCHULD_VERB_EW_NIEUW.raw();
    f.acquisition = ownersPart(costs, in.AANDEEL_EW_NIEUW, Rounding::Up);
    f.newDebt = ownersPart(debts, in.AANDEEL_EW_NIEUW, Rounding::Up);

    f.financed = std::min(f.newDebt, f.acquisition);
    f.paidOwnMoney = std::max(f.acquisition - f.financed, Currency());
    f.reserve = in.EWR_VERLEDEN + f.ownersSurplus - f.paidOwnMoney;
    f.roomInBox1 = std::max(f.financed - f.reserve, Currency());

    f.BOX1_SCHULD = std::min(std::min(f.financed, f.roomInBox1), f.acquisition);
    f.BOX3_SCHULD = std::max(f.newDebt - f.BOX1_SCHULD, Currency());

    // Only a sale with a surplus can exhaust the reserve to zero; without one (a first home, a
    // loss) the shortfall stays visible as a negative reserve.
    f.EW_RESERVE_EINDJAAR = f.reserve - in.AFLOS_EW_SCHULD_NIEUW;
    if (f.EW_RESERVE_EINDJAAR < Currency() && f.surplus > Currency()) f.EW_RESERVE_EINDJAAR = Currency();
    return f;
}

}  // namespace woning::calc
