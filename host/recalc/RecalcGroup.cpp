#include "host/recalc/RecalcGroup.h"

#include "data/Constants.h"
#include "data/RecordRules.h"
#include "data/StoredRows.h"
#include "engine/Errors.h"
#include "engine/LocalSql.h"
#include "engine/StoredValueCheck.h"
#include "host/recalc/RecalcFailure.h"
#include "host/recalc/RecalcFigures.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <limits>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

namespace woning::host {

namespace {

using engine::Currency;
using engine::Statement;
using engine::Value;

// How the group's statements name its clients: on a server the group's IDs as one array
// parameter (its text form), so that one statement serves every group whatever its size; on
// SQLite the range of its IDs, which the ID indexes read in one sweep, the rows of any other
// client in it left out as they are read.
const char* groupCondition(bool server) { return server ? "= ANY(CAST(?1 AS bigint[]))" : "BETWEEN ?1 AND ?2"; }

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

constexpr std::size_t HostColumns = 2;  // WONING, Aftrek_EWschuld

// What the group's reading found of one of its clients, and what is formed for it.
struct ClientState {
    bool exists = false;
    bool totalsRow = false;
    std::vector<Value> storedTotals;  // the run's fields as read, when the row was there
    std::vector<Currency> sums;       // every run field's sum; 0 over no rows
    std::optional<GeneralRecord> general;
    std::optional<std::array<Value, HostColumns>> declarant;
    std::optional<std::array<Value, HostColumns>> partner;
};

}  // namespace

// Where a row's client stands in the group, found with one lookup per row read.
class GroupRecalc::Members {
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

GroupRecalc::GroupRecalc(engine::Database& db)
    : db_(db),
      fiscalYear_(data::rules::fiscalYearNumber(data::FiscalYear)),
      server_(db.onServer()),
      clients_(db.prepare(std::string("SELECT ID FROM Belplichtige WHERE ID ") + groupCondition(server_))),
      totalsRows_(db.prepare("SELECT ID, " + totalsRunColumns() + " FROM TotWoning WHERE ID " +
                             groupCondition(server_))),
      insertTotals_(db, RowWrites::Kind::Insert, "TotWoning", "ID", {}),
      dwellings_(db.prepare(std::string("SELECT ID, rowid, ") + DwellingColumns + " FROM Woning WHERE ID " +
                            groupCondition(server_))),
      setForfait_(db, RowWrites::Kind::Update, "Woning", "rowid", {"FORFAIT"}),
      dwellingRun_(prepareRun(calc::TotalsRun::Dwelling, 0)),
      costRun_(prepareRun(calc::TotalsRun::Cost, calc::totalsMappings(calc::TotalsRun::Dwelling).size())),
      setTotals_(db, RowWrites::Kind::Update, "TotWoning", "ID", totalsRunFields()),
      // Every row: a client with a second general record fails (the client-by-client run says so).
      general_(db.prepare("SELECT ID, " + generalColumns() + " FROM Woningalg WHERE ID " + groupCondition(server_))),
      setBorrowing_(db, RowWrites::Kind::Update, "Woningalg", "rowid",
                    {"EW_RESERVE_EINDJAAR", "BOX1_SCHULD", "BOX3_SCHULD"}),
      declarantRows_(db.prepare(std::string("SELECT ID, WONING, Aftrek_EWschuld FROM B_Totalen WHERE ID ") +
                                groupCondition(server_))),
      updateDeclarant_(db, RowWrites::Kind::Update, "B_Totalen", "ID", {"WONING", "Aftrek_EWschuld"}),
      insertDeclarant_(db, RowWrites::Kind::Insert, "B_Totalen", "ID", {"WONING", "Aftrek_EWschuld"}),
      partnerRows_(db.prepare(std::string("SELECT ID, WONING, Aftrek_EWschuld FROM P_Totalen WHERE ID ") +
                              groupCondition(server_))),
      updatePartner_(db, RowWrites::Kind::Update, "P_Totalen", "ID", {"WONING", "Aftrek_EWschuld"}),
      insertPartner_(db, RowWrites::Kind::Insert, "P_Totalen", "ID", {"WONING", "Aftrek_EWschuld"}) {
    const std::vector<std::string> fields = totalsRunFields();
    fieldCount_ = fields.size();
    const char* const overview[] = {"WONINGFF_CAT1", "WONINGFF_CAT2", "WONINGKOSTEN_CAT1", "WONINGKOSTEN_CAT2"};
    for (std::size_t i = 0; i < std::size(overview); ++i)
        overviewFields_[i] =
            static_cast<std::size_t>(std::find(fields.begin(), fields.end(), overview[i]) - fields.begin());
}

GroupRecalc::RunStatements GroupRecalc::prepareRun(calc::TotalsRun run, std::size_t firstField) {
    // As a client's sums (ClientRecalc): the statement that reads the rows also says whether one
    // of them breaks the storage contract, added after the translation, which would take the
    // quoted column names for texts.
    const std::string sums = engine::translateLocalSql("SELECT " + calc::combinedSums(run), db_.dialect()).text;
    const std::string select = "SELECT ";
    const std::string text = "SELECT ID, max(CASE WHEN " +
                             engine::storedNumbersBreach(calc::summedColumns(run), db_.dialect()) +
                             " THEN 1 ELSE 0 END), " + sums.substr(select.size()) + " WHERE ID " +
                             groupCondition(server_) + " GROUP BY ID";
    return RunStatements{run, db_.prepare(text), firstField};
}

bool GroupRecalc::readsAsOne(std::span<const std::int64_t> clientIds) const {
    if (server_ || clientIds.empty()) return true;
    const auto [least, greatest] = std::minmax_element(clientIds.begin(), clientIds.end());
    return denseRange(*least, *greatest, clientIds.size());
}

void GroupRecalc::bind(Statement& statement, const Members& members) const {
    if (!server_) {
        statement.bind(1, Value(members.least()));
        statement.bind(2, Value(members.greatest()));
        return;
    }
    statement.bind(1, Value(idArrayText(members.ids())));
}

bool GroupRecalc::recalc(std::span<const std::int64_t> clientIds) {
    if (clientIds.empty()) return true;
    try {
        return recalcAll(clientIds);
    } catch (const std::exception& error) {
        if (failureScope(error) != FailureScope::Client) throw;
        return false;
    }
}

bool GroupRecalc::recalcAll(std::span<const std::int64_t> clientIds) {
    const Members members(clientIds);
    const std::size_t fieldCount = fieldCount_;
    std::vector<ClientState> clients(clientIds.size());
    for (ClientState& client : clients) client.sums.assign(fieldCount, Currency());

    // Calls each(position, statement) for every row of the group's clients.
    const auto forEachRow = [&](Statement& statement, auto&& each) {
        Statement::ResetGuard use(statement);
        bind(statement, members);
        while (statement.step()) {
            const std::size_t at = members.position(std::get<std::int64_t>(statement.column(0)));
            if (at != Members::None && !each(at, statement)) return false;
        }
        return true;
    };

    forEachRow(clients_, [&](std::size_t at, Statement&) { return clients[at].exists = true; });
    if (std::any_of(clients.begin(), clients.end(), [](const ClientState& c) { return !c.exists; })) return false;

    // A second totals record or host totals row (a database without the unique index) is left
    // to the client-by-client run, which reads them as a single client's close does.
    if (!forEachRow(totalsRows_, [&](std::size_t at, Statement& row) {
            ClientState& client = clients[at];
            if (client.totalsRow) return false;
            client.totalsRow = true;
            for (std::size_t i = 0; i < fieldCount; ++i) client.storedTotals.push_back(row.column(static_cast<int>(i) + 1));
            return true;
        }))
        return false;
    for (std::size_t i = 0; i < clients.size(); ++i)
        if (!clients[i].totalsRow) insertTotals_.add(clientIds[i]);
    insertTotals_.flush();

    forEachRow(dwellings_, [&](std::size_t at, Statement& row) {
        const DwellingRow dwelling = dwellingRow(row, 1);
        if (const auto forfait = forfaitToWrite(dwelling, clientIds[at], fiscalYear_))
            setForfait_.add(dwelling.rowid, std::span(&*forfait, 1));
        return true;
    });
    setForfait_.flush();

    for (RunStatements* run : {&dwellingRun_, &costRun_}) {
        const auto mappings = calc::totalsMappings(run->run);
        const bool sound = forEachRow(run->sums, [&](std::size_t at, Statement& row) {
            // SQL sums a text by its leading digits: the client-by-client run names the value.
            if (const Value breach = row.column(1); std::get_if<std::int64_t>(&breach) && std::get<std::int64_t>(breach))
                return false;
            for (std::size_t i = 0; i < mappings.size(); ++i)
                clients[at].sums[run->firstField + i] = engine::summedAmount(
                    row.column(static_cast<int>(i) + 2), calc::totalsTable(run->run), mappings[i].column, clientIds[at]);
            return true;
        });
        if (!sound) return false;
    }
    for (std::size_t at = 0; at < clients.size(); ++at) {
        const ClientState& client = clients[at];
        bool held = client.totalsRow;
        for (std::size_t i = 0; held && i < fieldCount; ++i) held = storedHolds(client.storedTotals[i], client.sums[i]);
        if (!held) setTotals_.add(clientIds[at], client.sums);
    }
    setTotals_.flush();

    if (!forEachRow(general_, [&](std::size_t at, Statement& row) {
            ClientState& client = clients[at];
            if (client.general) return false;
            client.general = generalRecord(row, 1, clientIds[at]);
            if (const auto out = borrowingToWrite(*client.general)) {
                const Currency results[] = {out->EW_RESERVE_EINDJAAR, out->BOX1_SCHULD, out->BOX3_SCHULD};
                setBorrowing_.add(client.general->rowid, results);
            }
            return true;
        }))
        return false;
    setBorrowing_.flush();

    using HostRow = std::optional<std::array<Value, HostColumns>>;
    struct HostTotals {
        Statement& rows;
        RowWrites& update;
        RowWrites& insert;
        HostRow ClientState::*stored;
        Currency calc::OverviewFigures::*woning;
        Currency calc::OverviewFigures::*aftrekEwSchuld;
    };
    const HostTotals hostTotals[] = {
        {declarantRows_, updateDeclarant_, insertDeclarant_, &ClientState::declarant,
         &calc::OverviewFigures::CALC_AANDEELBELPL, &calc::OverviewFigures::CALC_AFTREK_EWSCHULD_BPL},
        {partnerRows_, updatePartner_, insertPartner_, &ClientState::partner, &calc::OverviewFigures::CALC_AANDEELPARTNER,
         &calc::OverviewFigures::CALC_AFTREK_EWSCHULD_PAR}};
    for (const HostTotals& host : hostTotals)
        if (!forEachRow(host.rows, [&](std::size_t at, Statement& row) {
                HostRow& stored = clients[at].*host.stored;
                if (stored) return false;
                stored = std::array<Value, HostColumns>{row.column(1), row.column(2)};
                return true;
            }))
            return false;

    for (std::size_t at = 0; at < clients.size(); ++at) {
        const ClientState& client = clients[at];
        const TotalsRecordFigures totals{client.sums[overviewFields_[0]], client.sums[overviewFields_[1]],
                                         client.sums[overviewFields_[2]], client.sums[overviewFields_[3]]};
        const calc::OverviewFigures figures =
            data::clientOverviewFigures(overviewInputs(totals, client.general), clientIds[at]);
        for (const HostTotals& host : hostTotals) {
            const Currency values[] = {figures.*host.woning, figures.*host.aftrekEwSchuld};
            const HostRow& stored = client.*host.stored;
            if (!stored)
                host.insert.add(clientIds[at], values);
            else if (!storedHolds((*stored)[0], values[0]) || !storedHolds((*stored)[1], values[1]))
                host.update.add(clientIds[at], values);
        }
    }
    for (const HostTotals& host : hostTotals) {
        host.update.flush();
        host.insert.flush();
    }
    return true;
}

}  // namespace woning::host
