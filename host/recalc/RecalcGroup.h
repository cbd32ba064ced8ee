#pragma once

#include "engine/Database.h"
#include "host/recalc/RecalcFigures.h"
#include "host/recalc/RecalcWrites.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace woning::host {

// The one recalculation of a group of clients; a single client is a group of one. Reads every
// row of the group's clients per table with one statement each (on a server every statement is
// a round trip, which costs more than all of SQLite's work for a client), forms each client's
// figures purely (RecalcFigures.h), and only then writes what changed: FORFAITs, the totals
// record, BOX1_SCHULD and BOX3_SCHULD, and the host's totals. What is to be written lives in
// the call, so nothing of one group can be written by another. The statements are prepared on
// construction, and the connection must outlive this object.
//
// What a client gets written is what opening and closing the module would write after the user
// re-entered every dwelling row and every input of the borrowing rule, without the window:
//   1. the totals record is created when it is missing;
//   2. every dwelling gets FORFAIT by the current rule (empty VAN and TOT as 1 January and 31
//      December of the fiscal year); a row that already holds it is not written;
//   3. both category totals runs' sums go into the totals record (0 over no rows);
//   4. BOX1_SCHULD and BOX3_SCHULD of the general record get the borrowing rule's figures; a
//      stored reserve is left as it is, since a value typed over the rule's stays until an input
//      changes, and only an empty one gets the rule's; no record, nothing written;
//   5. WONING and Aftrek_EWschuld of B_Totalen (declarant) and P_Totalen (partner) get the
//      overview's shares and deductions; a missing row is created with only ID and those two.
// The host's other fields, the rest of Woningalg and every other client's rows are never written.
class GroupRecalc {
public:
    explicit GroupRecalc(engine::Database& db);

    // Whether the group is read in one piece on this connection. On SQLite a group's statements
    // read the range from its least to its greatest ID, so a group whose IDs lie scattered among
    // many other clients' (a list typed on the command line) is done client by client instead.
    bool readsAsOne(std::span<const std::int64_t> clientIds) const;

    // Every row of the clients, in the group's order, on the caller's transaction (on a server
    // after RecalcLocks took them, so that a client deleted meanwhile reads as gone). A row whose
    // ID is no whole number (1.5, stored by another program) is its whole part's, whose figures
    // it then fails. Writes nothing.
    std::vector<ClientRows> read(std::span<const std::int64_t> clientIds);

    struct Outcome {
        std::vector<std::pair<std::int64_t, std::string>> failed;  // client, reason; nothing written
    };
    // Recalculates the clients on the caller's transaction. A client whose data fails, or that
    // does not exist, is listed with its reason and nothing of it is written; the others are
    // written. A write the database refuses throws ClientFailure after part of the group may be
    // written, so the caller rolls the group back and does it client by client, which tells
    // whose write it was. A failure of the database itself
    // passes as thrown.
    void recalc(std::span<const std::int64_t> clientIds, Outcome& outcome);

private:
    void bind(engine::Statement& statement, std::span<const std::int64_t> clientIds) const;

    engine::Database& db_;
    int fiscalYear_;
    bool server_;
    engine::Statement clients_;
    engine::Statement totalsRows_;
    engine::Statement dwellings_;
    engine::Statement costs_;
    engine::Statement general_;
    engine::Statement declarantRows_;
    engine::Statement partnerRows_;
    RowWrites insertTotals_;
    RowWrites setTotals_;
    RowWrites setForfait_;
    RowWrites setBorrowing_;
    RowWrites updateDeclarant_;
    RowWrites insertDeclarant_;
    RowWrites updatePartner_;
    RowWrites insertPartner_;
};

}  // namespace woning::host
