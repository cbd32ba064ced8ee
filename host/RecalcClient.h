#pragma once

#include "calc/OverviewFigures.h"
#include "calc/TotalsStatements.h"
#include "data/engine/Currency.h"
#include "data/engine/Database.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace woning::host {

// Why one client could not be recalculated, as the command prints it: "klant 7 bestaat niet",
// "klant 7: B_Totalen: <the engine's text>".
class ClientFailure : public std::runtime_error {
public:
    explicit ClientFailure(const std::string& reason) : std::runtime_error(reason) {}
};

// For one client, what opening and closing the module does after the user re-entered every
// dwelling row, without the window and without its datasets:
//   1. the client's TotWoning row is created with only ID when it is missing;
//   2. every Woning row gets FORFAIT by the current rule (calc::notionalRentalValue, empty VAN
//      and TOT as 1 January and 31 December of the fiscal year); a row whose FORFAIT already holds
//      that value is not written, so nothing else of a row ever changes;
//   3. both category totals runs write their ten sums into TotWoning (calc's mappings; per run
//      one statement forms every sum over the client's rows and one writes them, 0 over no rows);
//   4. the overview figures are computed by calc::overviewFigures from the re-read totals record
//      and the client's Woningalg row (no row: every input 0);
//   5. WONING and Aftrek_EWschuld of B_Totalen (declarant) and P_Totalen (partner) get the shares
//      and the deductions; a missing row is created with only ID and those two fields. The host's
//      other fields, Woningalg (the borrowing rule's results included) and every other client's
//      rows are never written.
// Stored values are read as the module's fields read them (engine::coerceToKind). Every statement
// is prepared once, on construction, and reused for every client; the connection must outlive
// this object.
class ClientRecalc {
public:
    explicit ClientRecalc(engine::Database& db);

    // Runs the five steps for one client on the caller's transaction; opens none of its own. Throws
    // ClientFailure when the client does not exist in Belplichtige or a step fails (a statement
    // refused, a stored value that is no date); what was written before the failure stays in the
    // transaction, so the caller rolls the client back. Every statement is reset when it returns.
    void recalc(std::int64_t clientId);

private:
    struct TotalsRunStatements {
        calc::TotalsRun run;
        engine::Statement sums;    // every mapping's sum, one column each, in the mappings' order
        engine::Statement update;  // every totals field of the run, :T1 ... in the same order
        int mappings;
    };
    bool clientExists(std::int64_t clientId);
    void ensureTotalsRow(std::int64_t clientId);
    void postDwellings(std::int64_t clientId);
    void runTotals(TotalsRunStatements& statements, std::int64_t clientId);
    void writeHostTotals(engine::Statement& update, engine::Statement& insert, std::int64_t clientId,
                         engine::Currency woning, engine::Currency aftrekEwSchuld);
    calc::OverviewFigures overview(std::int64_t clientId);

    static TotalsRunStatements prepareRun(engine::Database& db, calc::TotalsRun run);

    engine::Database& db_;
    int fiscalYear_;
    engine::Statement client_;
    engine::Statement hasTotals_;
    engine::Statement insertTotals_;
    engine::Statement dwellings_;
    engine::Statement setForfait_;
    TotalsRunStatements dwellingRun_;
    TotalsRunStatements costRun_;
    engine::Statement totalsRecord_;
    engine::Statement general_;
    engine::Statement updateDeclarant_;
    engine::Statement insertDeclarant_;
    engine::Statement updatePartner_;
    engine::Statement insertPartner_;
};

}  // namespace woning::host
