#pragma once

#include "calc/TotalsStatements.h"
#include "engine/Database.h"

#include <cstdint>
#include <span>

namespace woning::host {

// A group of clients recalculated with one statement per table and step instead of a client's
// twenty: on a server every statement is a round trip, which costs more than all of SQLite's
// work for a client. Reads every row of the group's clients per table (by ID), forms the figures
// with what ClientRecalc uses (RecalcFigures.h), and writes only the changed FORFAITs and
// borrowing-rule results and the totals, one statement per table. What it writes is what
// ClientRecalc writes for each client of the group. The server's SQL only; the statements are
// prepared on construction, and the connection must outlive this object.
class GroupRecalc {
public:
    explicit GroupRecalc(engine::Database& db);

    // Recalculates the clients on the caller's transaction. Returns false as soon as any client
    // would fail (its data, a write the database refuses, a client that does not exist): part of
    // the group may then be written, and the caller rolls the group back and does it client by
    // client, which tells who failed and why. A failure of the database itself passes as thrown.
    bool recalc(std::span<const std::int64_t> clientIds);

private:
    struct TotalsRunStatements {
        calc::TotalsRun run;
        engine::Statement check;   // a row back: a stored value that SQL would sum wrongly
        engine::Statement sums;    // ID, then every mapping's sum
        engine::Statement update;  // ID array, then one array per totals field
    };
    static TotalsRunStatements prepareRun(engine::Database& db, calc::TotalsRun run);
    bool recalcAll(std::span<const std::int64_t> clientIds);

    engine::Database& db_;
    int fiscalYear_;
    engine::Statement clients_;
    engine::Statement totalsRows_;
    engine::Statement insertTotals_;
    engine::Statement dwellings_;
    engine::Statement setForfait_;
    TotalsRunStatements dwellingRun_;
    TotalsRunStatements costRun_;
    engine::Statement general_;
    engine::Statement setBorrowing_;
    engine::Statement totalsRecord_;
    engine::Statement updateDeclarant_;
    engine::Statement insertDeclarant_;
    engine::Statement updatePartner_;
    engine::Statement insertPartner_;
};

}  // namespace woning::host
