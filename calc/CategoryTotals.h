#pragma once

#include "calc/TotalsProgress.h"
#include "calc/TotalsStatements.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace woning::engine {
class Query;
}

namespace woning::calc {

// The two category totals runs: each sums the client's rows per mapping (TotalsStatements.h)
// through the query and writes every sum (0 over no rows) into the client's TotWoning row.
//
// `current` is the run's mark (InkomstenTotalsCurrent, AftrekTotalsCurrent). When it is true the
// run does nothing at all: no statement, no progress. Otherwise progress starts with the number of
// mappings, steps once per mapping and finishes.
//
// Before it commits, a run checks that the client's rows hold numbers where it sums and compares
// (engine::requireStoredNumbers): a stored text there fails the run with StoredValueError.
// A run is all or nothing: its statements run in one engine::Transaction on query.database(), or
// inside the one the caller has open there (the caller's rollback then undoes them).
// When a statement fails (a locked or missing table, a failing statement, a sum out of range) the
// transaction is rolled back so that no total of this run is written, progress still finishes,
// the mark stays false so that the next trigger tries again, and the error is rethrown unchanged
// (usually engine::EngineError). The caller shows totalsFailureMessage(run, error).
//
// The query must have its alias set; its statement text and the parameters IDD and TEMP are left
// as the last statement set them. The query is closed when the run returns or throws.
void runDwellingTotals(engine::Query& query, std::int32_t clientId, bool& current, TotalsProgress& progress);
void runCostTotals(engine::Query& query, std::int32_t clientId, bool& current, TotalsProgress& progress);
// rowsCheck, when given, runs first inside the run (after progress started) and fails it as a
// failing statement does: the caller's refusal of rows that no figure may be formed from.
void runTotals(TotalsRun run, engine::Query& query, std::int32_t clientId, bool& current, TotalsProgress& progress,
               const std::function<void()>& rowsCheck = {});

// True when the run would store a total other than the one the client's TotWoning row holds (a
// missing row included); false when every stored total is its sum already (an empty total counts
// as the 0 it reads as), so the run has nothing to write. Reads only. Throws as the run's sums do.
bool totalsWouldChange(TotalsRun run, engine::Query& query, std::int32_t clientId);

// The fixed text of a failed run's message box.
inline constexpr std::string_view dwellingTotalsFailureText = "Probleem met Query inkomsten ()";
inline constexpr std::string_view costTotalsFailureText = "Fout: Berekening aftrekposten";

// The whole message for a failed run: its fixed text, a line feed and the error's own text.
std::string totalsFailureMessage(TotalsRun run, const std::exception& error);

}  // namespace woning::calc
