#include "host/recalc/RecalcRead.h"

#include "engine/StoredValueCheck.h"
#include "host/recalc/RecalcWrites.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <variant>

namespace woning::host {

namespace {

using engine::Statement;
using engine::Value;

// How the group's statements name its clients: on a server the group's IDs as one array
// parameter (its text form), so that one statement serves every group whatever its size; on
// SQLite the range of its IDs, which the ID indexes read in one sweep, the rows of any other
// client in it left out as they are read.
// The range is open above, so that a row stored with an ID of 7.5 is read with client 7's.
const char* groupCondition(bool server) { return server ? "= ANY(CAST(?1 AS bigint[]))" : ">= ?1 AND ID < ?2"; }

// A group is read as a range while the range holds at most this many IDs per client of the
// group, and some to spare for a small group.
constexpr std::uint64_t RangePerClient = 4;
constexpr std::uint64_t RangeSpare = 64;

std::uint64_t rangeWidth(std::int64_t least, std::int64_t greatest) {
    return static_cast<std::uint64_t>(greatest) - static_cast<std::uint64_t>(least);
}

bool denseRange(std::int64_t least, std::int64_t greatest, std::size_t clients) {
    return rangeWidth(least, greatest) < RangePerClient * clients + RangeSpare;
}

std::string selectFrom(const std::string& columns, const char* table, bool server, const char* order = "") {
    return "SELECT ID, " + columns + " FROM " + table + " WHERE ID " + groupCondition(server) + order;
}

// The report's order within each client. On SQLite the ID index of each table gives it without a
// sort.
constexpr const char* DwellingOrder = " ORDER BY ID, CAT, VAN, rowid";
constexpr const char* CostOrder = " ORDER BY ID, CAT, rowid";

// Where a row's client stands in the group, found with one lookup per row read.
class Members {
public:
    static constexpr std::size_t None = std::numeric_limits<std::size_t>::max();

    explicit Members(std::span<const std::int64_t> ids) : ids_(ids) {
        const auto [least, greatest] = std::minmax_element(ids.begin(), ids.end());
        least_ = *least;
        greatest_ = *greatest;
        if (denseRange(least_, greatest_, ids.size())) {
            slots_.assign(rangeWidth(least_, greatest_) + 1, None);
            for (std::size_t i = 0; i < ids.size(); ++i) slots_[rangeWidth(least_, ids[i])] = i;
        } else {
            for (std::size_t i = 0; i < ids.size(); ++i) positions_.emplace(ids[i], i);
        }
    }

    std::size_t position(std::int64_t id) const {
        if (!slots_.empty()) return id < least_ || id > greatest_ ? None : slots_[rangeWidth(least_, id)];
        const auto at = positions_.find(id);
        return at == positions_.end() ? None : at->second;
    }

    std::span<const std::int64_t> ids() const { return ids_; }
    std::int64_t least() const { return least_; }
    std::int64_t greatest() const { return greatest_; }

private:
    std::span<const std::int64_t> ids_;
    std::int64_t least_ = 0;
    std::int64_t greatest_ = 0;
    std::vector<std::size_t> slots_;
    std::unordered_map<std::int64_t, std::size_t> positions_;
};

}  // namespace

RecalcRead::RecalcRead(engine::Database& db, Reading reading)
    : server_(db.onServer()),
      clients_(db.prepare(reading == Reading::Report
                              ? selectFrom("CORRESP_NAAM, P_NAAM, FISCAAL_PARTNER", "Belplichtige", server_)
                              : std::string("SELECT ID FROM Belplichtige WHERE ID ") + groupCondition(server_))),
      totalsRows_(db.prepare(selectFrom(totalsRunColumns(), "TotWoning", server_))),
      // SQLite hands a date stored as a BLOB over as its bytes, which would read as the date they
      // spell; the server's date column holds none.
      dwellings_(db.prepare(selectFrom(std::string("rowid, ") + DwellingColumns +
                                           (server_ ? ", 0, 0" : ", typeof(VAN) = 'blob', typeof(TOT) = 'blob'"),
                                       "Woning", server_, reading == Reading::Report ? DwellingOrder : ""))),
      costs_(db.prepare(reading == Reading::Report
                            ? selectFrom(std::string(CostColumns) + ", OMSCHRIJVING", "Woningaftr", server_, CostOrder)
                            : selectFrom(CostColumns, "Woningaftr", server_))),
      general_(db.prepare(selectFrom("rowid, " + generalColumns(), "Woningalg", server_))),
      declarantRows_(db.prepare(selectFrom("WONING, Aftrek_EWschuld", "B_Totalen", server_))),
      partnerRows_(db.prepare(selectFrom("WONING, Aftrek_EWschuld", "P_Totalen", server_))) {}

bool RecalcRead::readsAsOne(std::span<const std::int64_t> clientIds) const {
    if (server_ || clientIds.empty()) return true;
    const auto [least, greatest] = std::minmax_element(clientIds.begin(), clientIds.end());
    return denseRange(*least, *greatest, clientIds.size());
}

void RecalcRead::bind(Statement& statement, std::span<const std::int64_t> clientIds) const {
    if (!server_) {
        const auto [least, greatest] = std::minmax_element(clientIds.begin(), clientIds.end());
        statement.bind(1, Value(*least));
        // Past the greatest ID a whole number cannot say it; a REAL compares with any INTEGER.
        statement.bind(2, *greatest == std::numeric_limits<std::int64_t>::max() ? Value(std::ldexp(1.0, 63))
                                                                                : Value(*greatest + 1));
        return;
    }
    statement.bind(1, Value(idArrayText(clientIds)));
}

std::vector<ClientRows> RecalcRead::read(std::span<const std::int64_t> clientIds) {
    std::vector<ClientRows> out;
    read(clientIds, out);
    return out;
}

void RecalcRead::read(std::span<const std::int64_t> clientIds, std::vector<ClientRows>& out) {
    out.resize(clientIds.size());
    for (std::size_t i = 0; i < clientIds.size(); ++i) {
        ClientRows& rows = out[i];
        rows.id = clientIds[i];
        rows.exists = false;
        rows.totalsRecords = 0;
        rows.storedTotals.clear();
        rows.dwellings.clear();
        rows.costs.clear();
        rows.general.clear();
        rows.declarantRows = 0;
        rows.declarant = {};
        rows.partnerRows = 0;
        rows.partner = {};
        rows.brokenIds.clear();
    }
    if (clientIds.empty()) return;
    const Members members(clientIds);

    // Calls each(client, statement) for every row of the group's clients.
    const auto forEachRow = [&](Statement& statement, const char* table, auto&& each) {
        Statement::ResetGuard use(statement);
        bind(statement, clientIds);
        while (statement.step()) {
            const Value id = statement.column(0);
            if (const auto* whole = std::get_if<std::int64_t>(&id)) {
                if (const std::size_t at = members.position(*whole); at != Members::None) each(out[at], statement);
                continue;
            }
            const auto* real = std::get_if<double>(&id);
            if (!real) continue;
            const std::size_t at = members.position(static_cast<std::int64_t>(std::floor(*real)));
            if (at != Members::None) out[at].brokenIds.emplace_back(table, *real);
        }
    };
    const auto column = [](const Statement& row, int i) { return row.column(i); };

    forEachRow(clients_, "Belplichtige", [](ClientRows& client, Statement& row) {
        client.exists = true;
        if (row.columnCount() > 1) client.client = readClientRow(row);
    });
    forEachRow(totalsRows_, "TotWoning", [&](ClientRows& client, Statement& row) {
        if (client.totalsRecords++ > 0) return;
        for (int i = 1; i < row.columnCount(); ++i) client.storedTotals.push_back(column(row, i));
    });
    forEachRow(dwellings_, "Woning", [&](ClientRows& client, Statement& row) {
        DwellingRow dwelling{std::get<std::int64_t>(row.column(1)), row.column(2), row.column(3), row.column(4),
                             row.column(5), row.column(6), row.column(7), row.column(8)};
        const auto isBlob = [&](int column) {
            const Value flag = row.column(column);
            const auto* whole = std::get_if<std::int64_t>(&flag);
            return whole && *whole != 0;
        };
        dwelling.vanIsBlob = isBlob(9);
        dwelling.totIsBlob = isBlob(10);
        client.dwellings.push_back(std::move(dwelling));
    });
    forEachRow(costs_, "Woningaftr", [&](ClientRows& client, Statement& row) {
        client.costs.push_back(
            {row.column(1), row.column(2), row.column(3), row.columnCount() > 4 ? row.column(4) : Value()});
    });
    forEachRow(general_, "Woningalg", [&](ClientRows& client, Statement& row) {
        StoredGeneral record;
        record.rowid = std::get<std::int64_t>(row.column(1));
        for (std::size_t i = 0; i < GeneralColumnCount; ++i) record.values[i] = row.column(static_cast<int>(i) + 2);
        client.general.push_back(std::move(record));
    });
    const auto hostRows = [&](Statement& statement, const char* table, StoredHostRow ClientRows::*stored,
                              int ClientRows::*count) {
        forEachRow(statement, table, [&](ClientRows& client, Statement& row) {
            if ((client.*count)++ > 0) return;
            client.*stored = {row.column(1), row.column(2)};
        });
    };
    hostRows(declarantRows_, "B_Totalen", &ClientRows::declarant, &ClientRows::declarantRows);
    hostRows(partnerRows_, "P_Totalen", &ClientRows::partner, &ClientRows::partnerRows);
}

}  // namespace woning::host
