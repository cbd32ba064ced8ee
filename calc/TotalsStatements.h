#pragma once

#include "calc/TotalsRun.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace woning::calc {

// One sum of a totals run: the column summed over the client's rows that the selector picks, and
// the field of the totals record it is written into. The selector of a dwelling mapping is the
// category ("1"); that of a cost mapping the literal row filter ("(CAT = "1" OR CAT = "3" ...)").
// Categories are compared as quoted strings although CAT is numeric; the engine's SQLite
// translation turns them into literals that CAT's numeric affinity compares as numbers.
struct TotalsMapping {
    std::string_view column;
    std::string_view selector;
    std::string_view totalsField;
};

// The mappings of a run, in the order they are run (3 for the dwelling run, 7 for the cost run).
std::span<const TotalsMapping> totalsMappings(TotalsRun run);

// The table a run sums over ("Woning", "Woningaftr") and every column of it that the run's
// statements read (the summed columns and the category).
std::string_view totalsTable(TotalsRun run);
std::span<const std::string_view> summedColumns(TotalsRun run);

// The two lines of the sum statement of a mapping; parameter :IDD is the client.
std::array<std::string, 2> sumStatement(TotalsRun run, const TotalsMapping& mapping);
// The two lines of the update statement of a mapping; parameters :Temp (the sum) and :IDD.
std::array<std::string, 2> updateStatement(const TotalsMapping& mapping);

// A whole run at once, for a pass over many clients. The sums read the rows once and form every
// mapping's sum at the same time, in the order of totalsMappings, as
// SUM(CASE WHEN filter THEN column END), which is the mapping's own sum statement (SUM skips the
// NULLs of the rows the filter leaves out, and is NULL over no rows):
// "SUM (CASE WHEN ...), ... FROM <table>", for the caller to add which clients' rows. The update
// writes them all for one client, the sums as :T1, :T2 ... and the client as :IDD.
std::string combinedSums(TotalsRun run);
std::string combinedUpdateStatement(TotalsRun run);

}  // namespace woning::calc
