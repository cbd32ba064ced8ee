#pragma once

#include "host/report/ReportData.h"

#include <string>
#include <vector>

namespace woning::host {

// What a preparer wants to look at before filing a client's return. A check refuses nothing and
// changes no figure: it names the dwelling or line and says in Dutch what to look at.
enum class CheckKind {
    OverlappingMainHomes,  // two category 1 dwellings whose periods overlap
    CostsWithoutMainHome,  // interest or costs in category 1, no category 1 dwelling in the year
    DwellingWithoutWoz,    // a dwelling without a WOZ value: its notional rental value is 0
    SharesNotWhole,        // with a fiscal partner, shares that do not add up to 100 %
    DebtBeyondBoxOne,      // borrowing rule: box 3 debt while the category 1 loans at the year's end exceed box 1
    ReserveNotTheRules,    // a reserve at the year's end typed over the borrowing rule's
    StoredFiguresStale,    // stored figures (the host's totals among them) that a recalc would change
};

struct CheckFinding {
    CheckKind kind;
    std::string text;
};

// The findings for one client's rows as the report reads them, in the order of the kinds above.
// An empty start or end of a period counts as the first or last day of the fiscal year, as the
// notional rental value reads it. The shares are only looked at when there is something to
// split: a dwelling or a cost line.
std::vector<CheckFinding> filingChecks(const ReportData& data);

}  // namespace woning::host
