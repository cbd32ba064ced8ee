#pragma once

#include "calc/TotalsStatements.h"
#include "engine/Database.h"
#include "host/recalc/RecalcWrites.h"

#include <cstdint>
#include <span>
#include <vector>

namespace woning::host {

// A group of clients recalculated with one statement per table and step instead of a client's
// dozen: on a server every statement is a round trip, which costs more than all of SQLite's work
// for a client, and on SQLite a statement's start costs more than reading the rows it finds.
// Reads every row of the group's clients per table, forms the figures with what ClientRecalc
// uses (RecalcFigures.h), and writes only what changed: FORFAITs, the totals record (once, with
// both runs' sums), the borrowing-rule results and the host's totals (RowWrites). What it writes
// is what ClientRecalc writes for each client of the group. The statements are prepared on
// construction, and the connection must outlive this object.
class GroupRecalc {
public:
    explicit GroupRecalc(engine::Database& db);

    // Whether the group is read in one piece on this connection. On SQLite a group's statements
    // read the range from its least to its greatest ID, so a group whose IDs lie scattered among
    // many other clients' (a list typed on the command line) is done client by client instead.
    bool readsAsOne(std::span<const std::int64_t> clientIds) const;

    // Recalculates the clients on the caller's transaction. Returns false as soon as any client
    // would fail (its data, a write the database refuses, a client that does not exist): part of
    // the group may then be written, and the caller rolls the group back and does it client by
    // client, which tells who failed and why. A failure of the database itself passes as thrown.
    bool recalc(std::span<const std::int64_t> clientIds);

private:
    class Members;
    struct RunStatements {
        calc::TotalsRun run;
        engine::Statement sums;  // ID, a breach flag, then every mapping's sum
        std::size_t firstField;  // where the run's fields start among the totals record's
    };
    RunStatements prepareRun(calc::TotalsRun run, std::size_t firstField);
    bool recalcAll(std::span<const std::int64_t> clientIds);
    void bind(engine::Statement& statement, const Members& members) const;

    engine::Database& db_;
    int fiscalYear_;
    bool server_;
    engine::Statement clients_;
    engine::Statement totalsRows_;
    RowWrites insertTotals_;
    engine::Statement dwellings_;
    RowWrites setForfait_;
    RunStatements dwellingRun_;
    RunStatements costRun_;
    RowWrites setTotals_;
    engine::Statement general_;
    RowWrites setBorrowing_;
    engine::Statement declarantRows_;
    RowWrites updateDeclarant_;
    RowWrites insertDeclarant_;
    engine::Statement partnerRows_;
    RowWrites updatePartner_;
    RowWrites insertPartner_;
    std::size_t fieldCount_ = 0;  // the totals record's run fields
    // Where the overview's four totals fields are among the totals record's.
    std::size_t overviewFields_[4];
};

}  // namespace woning::host
