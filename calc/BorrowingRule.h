#pragma once

#include "engine/Currency.h"

namespace woning::calc {

// The twelve inputs of the borrowing rule, fields of the client's general record; an empty field
// is handed over as 0. The two shares are percentages with their decimals.
struct BorrowingInputs {
    engine::Currency OPBRENGST_EW_OUD;
    engine::Currency VERKOOPKOSTEN_EW_OUD;
    engine::Currency EW_SCHULD_OUD;
    engine::Currency AANDEEL_EW_OUD;
    engine::Currency EWR_VERLEDEN;
    engine::Currency AANKOOPPRIJS_EW_NIEUW;
    engine::Currency AANKOOPKOSTEN_EW_NIEUW;
    engine::Currency EW_SCHULD_NIEUW;
    engine::Currency KOSTEN_VERB_EW_NIEUW;
    engine::Currency SCHULD_VERB_EW_NIEUW;
    engine::Currency AFLOS_EW_SCHULD_NIEUW;
    engine::Currency AANDEEL_EW_NIEUW;
};

// The three results, written into the same record, with the intermediate figures they come from
// (shown on the tab's worked examples and useful when a result is questioned).
struct BorrowingFigures {
    engine::Currency EW_RESERVE_EINDJAAR;
    engine::Currency BOX1_SCHULD;
    engine::Currency BOX3_SCHULD;

    engine::Currency surplus;        // S: sale price - selling costs - old debt
    engine::Currency ownersSurplus;  // OV: S × old share ÷ 100, truncated toward zero to euros
    engine::Currency acquisition;    // K: new price + costs + improvement costs, owner's part, rounded up
    engine::Currency newDebt;        // D: new debt + improvement debts, owner's part, rounded up
    engine::Currency financed;       // X: min(D, K)
    engine::Currency paidOwnMoney;   // E: K - X, at least 0
    engine::Currency reserve;        // R: earlier reserves + OV - E, may be negative
    engine::Currency roomInBox1;     // Z: X - R, at least 0
};

// The borrowing rule ("bijleenregeling"): BOX1 = min(X, Z, K); BOX3 = D - BOX1, at least 0;
// EW_RESERVE_EINDJAAR = R - repayment, raised to 0 when negative only if the sale had a positive
// surplus. The owner's parts are exact quotients of 64-bit amounts, so parts above 2^31 euros
// come out right; ConversionError only when a figure leaves the currency range.
BorrowingFigures borrowingRule(const BorrowingInputs& in);

}  // namespace woning::calc
