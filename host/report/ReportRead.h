#pragma once

#include "engine/Database.h"
#include "host/OrphanRows.h"
#include "host/recalc/RecalcRead.h"
#include "host/report/ReportData.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <vector>

namespace woning::host {

// One client's report data, or why none could be formed from its rows.
struct ReportOutcome {
    std::int64_t id = 0;
    std::optional<ReportData> data;
    std::exception_ptr failure;  // as readReportData would throw it (UnknownClientError, StoredValueError)
    // Of a client that is not in Belplichtige: its rows left in each table, as orphanRows(db, id)
    // gives them.
    std::vector<OrphanRows> orphans;
    // False when the client's rows could not be read at all (failure says why): then whether it
    // left rows is not known either.
    bool rowsRead = true;
};

// Reads the report's data of a group of clients as recalc reads a group, one statement per table
// for the whole group, so that `check` over every client costs about what a recalc does rather
// than a few dozen statements per client. The statements are prepared on construction, and the
// connection must outlive this object.
class ReportRead {
public:
    explicit ReportRead(engine::Database& db);

    bool readsAsOne(std::span<const std::int64_t> clientIds) const { return reader_.readsAsOne(clientIds); }

    // Each client's data or failure, in the group's order, from one read transaction, so that a
    // client's rows, totals and host totals are one moment of the database. A client's own data
    // fails only that client; a failure of the read itself (a table that cannot be read) throws.
    std::vector<ReportOutcome> read(std::span<const std::int64_t> clientIds);

    // The same for a group read as a stretch of IDs (RecalcRead::readStretch), with the rows in
    // the stretch whose ID no client read with them has added to orphans, by table (in the order
    // of orphanRows) and ID, as orphanRows would give those of the stretch.
    std::vector<ReportOutcome> readStretch(std::span<const std::int64_t> clientIds, std::optional<std::int64_t> before,
                                           std::vector<OrphanRows>& orphans);

private:
    std::vector<ReportOutcome> readRows(std::span<const std::int64_t> clientIds,
                                        const std::optional<std::int64_t>* before);

    engine::Database& db_;
    int fiscalYear_;
    RecalcRead reader_;
    engine::Statement begin_;
    engine::Statement commit_;
    engine::Statement rollBack_;
    // Kept from group to group for their room.
    std::vector<ClientRows> rows_;
    std::vector<RecalcRead::OtherRow> others_;
};

}  // namespace woning::host
