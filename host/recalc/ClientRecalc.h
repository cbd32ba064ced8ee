#pragma once

#include "calc/OverviewFigures.h"
#include "calc/TotalsStatements.h"
#include "engine/Currency.h"
#include "engine/Database.h"
#include "host/recalc/RecalcFigures.h"

#include <cstdint>
#include <optional>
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
// dwelling row and every input of the borrowing rule, without the window and its datasets:
//   1. the client's TotWoning row is created with only ID when it is missing;
//   2. every Woning row gets FORFAIT by the current rule (calc::notionalRentalValue, empty VAN
//      and TOT as 1 January and 31 December of the fiscal year); a row whose FORFAIT already holds
//      that value is not written, so nothing else of a row ever changes. A row whose period gives
//      no notional rental value (TOT before VAN, a date outside the fiscal year) fails the client;
//   3. both category totals runs write their ten sums into TotWoning (calc's mappings; per run
//      one statement forms every sum over the client's rows and one writes them, 0 over no rows),
//      unless the row already holds every one of the run's sums;
//   4. EW_RESERVE_EINDJAAR, BOX1_SCHULD and BOX3_SCHULD of the client's Woningalg row get what
//      calc::borrowingRule forms from the row's twelve inputs, as the window's change handler
//      writes them (a reserve typed over the result is replaced, as any change of an input there
//      replaces it); written only when they differ from what is stored; no row, nothing written;
//      a second row fails the client;
//   5. the overview figures are computed by calc::overviewFigures from the re-read totals record
//      and the client's Woningalg row (no row: every input 0);
//   6. WONING and Aftrek_EWschuld of B_Totalen (declarant) and P_Totalen (partner) get the shares
//      and the deductions, unless the row already holds both; a missing row is created with only
//      ID and those two fields. The host's
//      other fields, the rest of Woningalg and every other client's rows are never written.
// Stored values are read by the storage contract: an amount is a number, a date the text
// YYYY-MM-DD, NULL an empty field; anything else (an amount as text, also among rows that SQL
// would sum, a date in another form, a non-finite number) fails the client with
// engine::StoredValueError naming the value, the table, the column and the client. Every statement is prepared once, on
// construction, and reused for every client; the connection must outlive this object.
class ClientRecalc {
public:
    explicit ClientRecalc(engine::Database& db);

    // Runs the six steps for one client on the caller's transaction; opens none of its own. Throws
    // ClientFailure when the client does not exist in Belplichtige or a step fails on the client's
    // data (a stored value that breaks the contract, a reversed period, a statement refused by a
    // constraint); a failure of the database itself (RecalcFailure.h) passes as it was thrown.
    // What was written before the failure stays in the transaction, so the caller rolls the
    // client back. Every statement is reset when it returns.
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
    void writeHostTotals(engine::Statement& stored, engine::Statement& update, engine::Statement& insert,
                         std::int64_t clientId, engine::Currency woning, engine::Currency aftrekEwSchuld);
    std::optional<GeneralRecord> readGeneral(std::int64_t clientId);
    void applyBorrowingRule(const GeneralRecord& record);
    calc::OverviewFigures overview(std::int64_t clientId, const std::optional<GeneralRecord>& general);

    static TotalsRunStatements prepareRun(engine::Database& db, calc::TotalsRun run);

    engine::Database& db_;
    int fiscalYear_;
    engine::Statement client_;
    engine::Statement storedTotalsRow_;
    engine::Statement insertTotals_;
    engine::Statement dwellings_;
    engine::Statement setForfait_;
    TotalsRunStatements dwellingRun_;
    TotalsRunStatements costRun_;
    engine::Statement totalsRecord_;
    engine::Statement general_;
    engine::Statement setBorrowing_;
    engine::Statement declarantStored_;
    engine::Statement updateDeclarant_;
    engine::Statement insertDeclarant_;
    engine::Statement partnerStored_;
    engine::Statement updatePartner_;
    engine::Statement insertPartner_;
    // The client's totals fields as read before the runs (empty when its row was just created).
    std::vector<engine::Value> storedTotals_;
};

}  // namespace woning::host
