#pragma once

#include "engine/Currency.h"

namespace woning::calc {

// The stored inputs of the overview: the category totals of the totals record and, from the
// client's general record, the two further incomes and the two shares in percent. An empty field
// is handed over as 0.
struct OverviewInputs {
    engine::Currency WONINGFF_CAT1;
    engine::Currency WONINGFF_CAT2;
    engine::Currency KAPITAALVERZ;  // the general record's field, not the totals field of that name
    engine::Currency VERHUUR;
    engine::Currency WONINGKOSTEN_CAT1;
    engine::Currency WONINGKOSTEN_CAT2;
    engine::Currency AANDEELBELPL;
    engine::Currency AANDEELPARTNER;
};

// The calculated fields of the totals dataset.
struct OverviewFigures {
    engine::Currency CALC_SUB1;
    engine::Currency CALC_SUB2;
    engine::Currency CALC_EINDTOTAAL;
    engine::Currency CALC_AANDEELBELPL;
    engine::Currency CALC_AANDEELPARTNER;
    engine::Currency CALC_AFTREK_EWSCHULD_BPL;
    engine::Currency CALC_AFTREK_EWSCHULD_PAR;
};

// Income and costs, their balance, and its split between declarant and partner:
//   CALC_SUB1 = both notional rental values + KAPITAALVERZ + VERHUUR; CALC_SUB2 = both costs;
//   CALC_EINDTOTAAL = CALC_SUB1 - CALC_SUB2.
//   Each share = pct ÷ 100 × CALC_EINDTOTAAL rounded to four decimals (halves to even), then
//   rounded down to whole euros. When |declarant + partner| exceeds |CALC_EINDTOTAAL|, the
//   partner's share becomes CALC_EINDTOTAAL - the declarant's share.
//   Each deduction = pct ÷ 100 × (both notional rental values - CALC_SUB2), rounded to four
//   decimals, truncated to whole euros, 0 when negative; no cap.
// Throws ConversionError when a figure leaves the currency range.
OverviewFigures overviewFigures(const OverviewInputs& in);

}  // namespace woning::calc
