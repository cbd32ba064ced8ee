#include "calc/OverviewFigures.h"

#include "calc/ExactArithmetic.h"

namespace woning::calc {

namespace {

using engine::Currency;

// pct ÷ 100 × amount on the currency scale: the exact product of two tick counts over
// 100 × 10,000, rounded once to whole ticks, halves to even.
Currency percentOf(Currency pct, Currency amount) {
    Wide product = static_cast<Wide>(pct.raw()) * amount.raw();
    return Currency::fromRaw(narrowToInt64(divideRounded(product, 100 * Currency::Scale, Rounding::HalfEven)));
}

// A share of the balance loses its cents when it is an income and grows to the next euro when it
// is a deduction: truncation at zero or more, rounding away from zero below.
Currency shareOfBalance(Currency pct, Currency balance) {
    Currency share = percentOf(pct, balance);
    return currencyFromWhole(share.raw() >= 0 ? share.truncated() : share.roundedAwayFromZero());
}

Currency deduction(Currency pct, Currency base) {
    Currency share = percentOf(pct, base);
    return share.raw() >= 0 ? currencyFromWhole(share.truncated()) : Currency();
}

Currency absolute(Currency value) { return value.raw() < 0 ? Currency() - value : value; }

}  // namespace

OverviewFigures overviewFigures(const OverviewInputs& in) {
    OverviewFigures out;
    out.CALC_SUB1 = in.WONINGFF_CAT1 + in.WONINGFF_CAT2 + in.KAPITAALVERZ + in.VERHUUR;
    out.CALC_SUB2 = in.WONINGKOSTEN_CAT1 + in.WONINGKOSTEN_CAT2;
    out.CALC_EINDTOTAAL = out.CALC_SUB1 - out.CALC_SUB2;

    out.CALC_AANDEELBELPL = shareOfBalance(in.AANDEELBELPL, out.CALC_EINDTOTAAL);
    out.CALC_AANDEELPARTNER = shareOfBalance(in.AANDEELPARTNER, out.CALC_EINDTOTAAL);
    // Only the partner's share gives way, so the two never exceed the balance they split.
    if (absolute(out.CALC_AANDEELBELPL + out.CALC_AANDEELPARTNER) > absolute(out.CALC_EINDTOTAAL))
        out.CALC_AANDEELPARTNER = out.CALC_EINDTOTAAL - out.CALC_AANDEELBELPL;

    // KAPITAALVERZ and VERHUUR stay out of the deduction base.
    Currency base = in.WONINGFF_CAT1 + in.WONINGFF_CAT2 - out.CALC_SUB2;
    out.CALC_AFTREK_EWSCHULD_BPL = deduction(in.AANDEELBELPL, base);
    out.CALC_AFTREK_EWSCHULD_PAR = deduction(in.AANDEELPARTNER, base);
    return out;
}

}  // namespace woning::calc
