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

// How the group's statements name its clients. On SQLite the range of its IDs, which the ID
// indexes read in one sweep, the rows of any other client in it left out as they are read; the
// range is open above, so that a row stored with an ID of 7.5 is read with client 7's. On a
// server the range too when the group holds every ID in it (a run over every client): one
// descent of each ID index, where the list as one array parameter (its text form), which any
// other group takes, costs a descent per client. Other clients' rows would be locked with the
// group's, so a range with others in it is never read on a server.
enum class Naming { Range, List };

const char* groupCondition(bool server, Naming naming) {
    if (!server) return ">= ?1 AND ID < ?2";
    return naming == Naming::Range ? "BETWEEN ?1 AND ?2" : "= ANY(CAST(?1 AS bigint[]))";
}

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

std::string selectFrom(const std::string& columns, const char* table, const char* condition, const char* order = "") {
    return "SELECT ID, " + columns + " FROM " + table + " WHERE ID " + condition + order;
}

// Whether the group's IDs are every ID from its least to its greatest, each once.
bool everyIdInRange(std::span<const std::int64_t> ids) {
    if (ids.empty()) return false;
    for (std::size_t i = 1; i < ids.size(); ++i)
        if (ids[i] != ids[i - 1] + 1) return false;
    return true;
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

namespace {

RecalcRead::Statements prepareReads(engine::Database& db, RecalcRead::Reading reading, Naming naming) {
    using Reading = RecalcRead::Reading;
    const bool server = db.onServer();
    const char* condition = groupCondition(server, naming);
    const bool report = reading == Reading::Report;
    const bool locking = reading == Reading::Locking && server;
    // Locked in the order RecalcLocks takes every lock; rows wait for the wait's length at most.
    const char* locked = locking ? " ORDER BY rowid FOR UPDATE" : "";
    // A locked row stays where it was read, so that the group's writes find it by its place.
    const char* place = locking ? ", ctid" : "";
    return {
        db.prepare(report ? selectFrom("CORRESP_NAAM, P_NAAM, FISCAAL_PARTNER", "Belplichtige", condition)
                          : std::string("SELECT ID FROM Belplichtige WHERE ID ") + condition +
                                (locking ? " ORDER BY ID FOR KEY SHARE" : "")),
        db.prepare(selectFrom(std::string("rowid, ") + DwellingColumns + place, "Woning", condition,
                              report ? DwellingOrder : locked)),
        db.prepare(report ? selectFrom(std::string(CostColumns) + ", OMSCHRIJVING", "Woningaftr", condition, CostOrder)
                          : selectFrom(CostColumns, "Woningaftr", condition, locked)),
        db.prepare(selectFrom("rowid, " + generalColumns() + place, "Woningalg", condition, locked)),
        db.prepare(selectFrom(totalsRunColumns(), "TotWoning", condition, locked)),
        db.prepare(selectFrom("WONING, Aftrek_EWschuld", "B_Totalen", condition, locked)),
        db.prepare(selectFrom("WONING, Aftrek_EWschuld", "P_Totalen", condition, locked)),
    };
}

}  // namespace

RecalcRead::RecalcRead(engine::Database& db, Reading reading)
    : server_(db.onServer()),
      places_(server_ && reading == Reading::Locking),
      range_(prepareReads(db, reading, Naming::Range)) {
    if (server_) list_.emplace(prepareReads(db, reading, Naming::List));
}

bool RecalcRead::readsAsOne(std::span<const std::int64_t> clientIds) const {
    if (server_ || clientIds.empty()) return true;
    const auto [least, greatest] = std::minmax_element(clientIds.begin(), clientIds.end());
    return denseRange(*least, *greatest, clientIds.size());
}

std::vector<ClientRows> RecalcRead::read(std::span<const std::int64_t> clientIds) {
    std::vector<ClientRows> out;
    read(clientIds, out);
    return out;
}

void RecalcRead::read(std::span<const std::int64_t> clientIds, std::vector<ClientRows>& out) {
    readInto(clientIds, out, nullptr, nullptr);
}

void RecalcRead::readStretch(std::span<const std::int64_t> clientIds, std::optional<std::int64_t> before,
                             std::vector<ClientRows>& rows, std::vector<OtherRow>& others) {
    readInto(clientIds, rows, &before, &others);
}

Value idsPast(std::int64_t greatest) {
    return greatest == std::numeric_limits<std::int64_t>::max() ? Value(std::ldexp(1.0, 63)) : Value(greatest + 1);
}

void RecalcRead::readInto(std::span<const std::int64_t> clientIds, std::vector<ClientRows>& out,
                          const std::optional<std::int64_t>* before, std::vector<OtherRow>* others) {
    out.resize(clientIds.size());
    for (std::size_t i = 0; i < clientIds.size(); ++i) {
        ClientRows& rows = out[i];
        rows.id = clientIds[i];
        rows.exists = false;
        rows.client = {};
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
    // A stretch is read by its range on a server too: the report's reading locks nothing.
    const bool byList = server_ && !before && !everyIdInRange(clientIds);
    const bool until = before && before->has_value();
    Statements& reads = byList ? *list_ : range_;
    const std::string list = byList ? idArrayText(clientIds) : std::string();
    const auto bind = [&](Statement& statement) {
        if (byList) {
            statement.bind(1, Value(list));
            return;
        }
        statement.bind(1, Value(members.least()));
        if (server_) {
            statement.bind(2, Value(until ? **before - 1 : members.greatest()));
            return;
        }
        statement.bind(2, until ? Value(**before) : idsPast(members.greatest()));
    };

    // Calls each(client, statement) for every row of the group's clients.
    const auto forEachRow = [&](Statement& statement, const char* table, auto&& each) {
        Statement::ResetGuard use(statement);
        bind(statement);
        while (statement.step()) {
            const Value id = statement.column(0);
            if (const auto* whole = std::get_if<std::int64_t>(&id)) {
                if (const std::size_t at = members.position(*whole); at != Members::None)
                    each(out[at], statement);
                else if (others)
                    others->push_back({table, *whole});
                continue;
            }
            const auto* real = std::get_if<double>(&id);
            if (!real) continue;
            const std::size_t at = members.position(static_cast<std::int64_t>(std::floor(*real)));
            if (at != Members::None) out[at].brokenIds.emplace_back(table, *real);
            if (others) others->push_back({table, *real});
        }
    };
    const auto column = [](const Statement& row, int i) { return row.column(i); };
    const auto placeOf = [](const Statement& row, int i) {
        const Value text = row.column(i);
        const auto* place = std::get_if<std::string>(&text);
        const auto number = place ? rowPlace(*place) : std::nullopt;
        return number ? *number : std::int64_t{-1};
    };

    // In the order every lock is taken (RecalcLocks.h), which on a server the locking read keeps.
    forEachRow(reads.clients, "Belplichtige", [](ClientRows& client, Statement& row) {
        client.exists = true;
        if (row.columnCount() > 1) client.client = readClientRow(row);
    });
    forEachRow(reads.dwellings, "Woning", [&](ClientRows& client, Statement& row) {
        DwellingRow dwelling{std::get<std::int64_t>(row.column(1)),
                             row.column(2),
                             row.column(3),
                             row.column(4),
                             row.column(5),
                             row.column(6),
                             row.column(7),
                             row.column(8)};
        // A date stored as a BLOB comes as its bytes, which would read as the date they spell.
        dwelling.vanIsBlob = row.columnIsBlob(6);
        dwelling.totIsBlob = row.columnIsBlob(7);
        if (places_) dwelling.place = placeOf(row, 9);
        client.dwellings.push_back(std::move(dwelling));
    });
    forEachRow(reads.costs, "Woningaftr", [&](ClientRows& client, Statement& row) {
        client.costs.push_back(
            {row.column(1), row.column(2), row.column(3), row.columnCount() > 4 ? row.column(4) : Value()});
    });
    forEachRow(reads.general, "Woningalg", [&](ClientRows& client, Statement& row) {
        StoredGeneral record;
        record.rowid = std::get<std::int64_t>(row.column(1));
        for (std::size_t i = 0; i < GeneralColumnCount; ++i) record.values[i] = row.column(static_cast<int>(i) + 2);
        if (places_) record.place = placeOf(row, static_cast<int>(GeneralColumnCount) + 2);
        client.general.push_back(std::move(record));
    });
    forEachRow(reads.totalsRows, "TotWoning", [&](ClientRows& client, Statement& row) {
        if (client.totalsRecords++ > 0) return;
        for (int i = 1; i < row.columnCount(); ++i) client.storedTotals.push_back(column(row, i));
    });
    const auto hostRows = [&](Statement& statement, const char* table, StoredHostRow ClientRows::*stored,
                              int ClientRows::*count) {
        forEachRow(statement, table, [&](ClientRows& client, Statement& row) {
            if ((client.*count)++ > 0) return;
            client.*stored = {row.column(1), row.column(2)};
        });
    };
    hostRows(reads.declarantRows, "B_Totalen", &ClientRows::declarant, &ClientRows::declarantRows);
    hostRows(reads.partnerRows, "P_Totalen", &ClientRows::partner, &ClientRows::partnerRows);
}

}  // namespace woning::host
