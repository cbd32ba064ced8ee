#pragma once

#include "engine/Database.h"
#include "host/recalc/RecalcFigures.h"
#include "host/recalc/RecalcRead.h"
#include "host/recalc/RecalcWrites.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace woning::host {

// The one recalculation of a group of clients; a single client is a group of one. Reads every
// row of the group's clients (RecalcRead.h), forms each client's figures purely
// (RecalcFigures.h), and only then writes what changed: FORFAITs, the totals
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
    ~GroupRecalc();

    bool readsAsOne(std::span<const std::int64_t> clientIds) const { return reader_.readsAsOne(clientIds); }

    // Each client that failed and why; nothing of it was written.
    using Failures = std::vector<std::pair<std::int64_t, std::string>>;

    // Recalculates the clients on the caller's transaction. A client whose data fails, or that
    // does not exist, is returned with its reason and nothing of it is written; the others are
    // written. A write the database refuses throws ClientFailure after part of the group may be
    // written, so the caller rolls the group back and does it client by client, which tells
    // whose write it was. A failure of the database itself passes as thrown. The clients' rows are
    // read ClientsInHand at a time and let go of once their figures are formed, so that what a
    // group holds does not grow with the group; the writes of the whole group follow.
    Failures recalc(std::span<const std::int64_t> clientIds);

    // Clients whose rows are held at once by recalc(clientIds): the rows of a client take some
    // kilobytes, their writes some dozens of bytes.
    static constexpr std::size_t ClientsInHand = 100;

    // The same in two steps, for a server's group, which takes its locks as it reads: the group's
    // rows, on a server locked as they are read (a row another connection holds past the wait
    // throws engine::EngineError), and the recalculation from them on the same transaction. The
    // rows stay until the next read.
    const std::vector<ClientRows>& read(std::span<const std::int64_t> clientIds) {
        reader_.read(clientIds, rows_);
        return rows_;
    }
    Failures recalc(std::span<const std::int64_t> clientIds, const std::vector<ClientRows>& rows);

    // The rows handed to the database to write since construction, refused or not: a caller's
    // transaction in which this stayed the same wrote nothing.
    std::uint64_t rowsWritten() const { return rowsWritten_; }

private:
    struct Writes;
    // Forms the figures of the rows' clients and adds what is to be written to writes; a client
    // whose data fails goes into failed instead.
    void collect(const std::vector<ClientRows>& rows, Writes& writes, Failures& failed);
    void write(std::span<const std::int64_t> clientIds, Writes& writes);
    // The writes of no client yet, in the room the groups before took: a run of many groups
    // then does not take and give back the same memory for each, which among the page cache's
    // pages would leave holes that the process keeps.
    Writes& noWrites();

    int fiscalYear_;
    RecalcRead reader_;
    // On a server the dwellings and the general record are written by their places (rowPlace in
    // RecalcWrites.h), which the group's locking read gives.
    bool byPlace_;
    RowWrites insertTotals_;
    RowWrites setTotals_;
    RowWrites setForfait_;
    RowWrites setBorrowing_;
    RowWrites updateDeclarant_;
    RowWrites insertDeclarant_;
    RowWrites updatePartner_;
    RowWrites insertPartner_;
    std::unique_ptr<Writes> writes_;
    // The rows of the group in hand, read anew by every read; only their room is kept between
    // groups. What is written is formed in the call and never kept.
    std::vector<ClientRows> rows_;
    std::uint64_t rowsWritten_ = 0;
};

}  // namespace woning::host
