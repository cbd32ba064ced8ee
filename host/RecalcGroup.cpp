/*
 * Recalculates a whole group of clients with set-based SQL: ids and amounts go out as arrays, and
 * the rows that come back are sorted out in memory by client id. recalc is the entry and turns a
 * client-scoped exception into false; recalcAll runs the steps in a fixed order, since later ones
 * read what earlier ones wrote: totals rows, FORFAIT, sums, borrowing results, overview figures,
 * host totals. Arrays sent together are matched by position, so keys and amounts must be gathered
 * in the same order. The prepared statements are shared between calls, with a ResetGuard around
 * every use.
 */
#include "host/RecalcGroup.h"

#include "data/Constants.h"
#include "data/RecordRules.h"
#include "data/StoredRows.h"
#include "engine/Errors.h"
#include "engine/LocalSql.h"
#include "engine/StoredValueCheck.h"
#include "host/RecalcFailure.h"
#include "host/RecalcFigures.h"

#include <exception>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace woning::host {

namespace {

using engine::Currency;
using engine::Statement;
using engine::Value;

// The group's clients travel as one array parameter (its text form), so that one statement
// serves every group whatever its size.
constexpr const char* InGroup = "= ANY(CAST(?1 AS bigint[]))";

// Ids 7 and 12 become "{7,12}" and an empty span becomes "{}". The text is longer than its brace
// only after the first number, which keeps a comma out of the first place.
std::string arrayText(std::span<const std::int64_t> numbers) {
    std::string text = "{";
    for (std::int64_t number : numbers) {
        if (text.size() > 1) text += ',';
        text += std::to_string(number);
    }
    return text + "}";
}

std::string arrayText(std::span<const Currency> amounts) {
    std::string text = "{";
    for (const Currency& amount : amounts) {
        if (text.size() > 1) text += ',';
        text += amount.toString();
    }
    return text + "}";
}

// "unnest(CAST(?1 AS bigint[]), CAST(?2 AS numeric[]), ...) AS v(k, c1, ...)": the rows of a
// batched write, a key and amounts columns.
std::string unnestRows(int amounts) {
    // For two amounts this gives three arrays, ?1 to ?3, and the names v(k, c1, c2): amount i is
    // parameter i + 1, because ?1 holds the keys.
    std::string arrays = "unnest(CAST(?1 AS bigint[])";
    std::string names = " AS v(k";
    for (int i = 1; i <= amounts; ++i) {
        arrays += ", CAST(?" + std::to_string(i + 1) + " AS numeric[])";
        names += ", c" + std::to_string(i);
    }
    return arrays + ")" + names + ")";
}

// Returns a set, so an id counts once however many rows carry it; that is what makes its size
// comparable with the group's.
std::unordered_set<std::int64_t> idsOf(Statement& statement, const std::string& ids) {
    Statement::ResetGuard use(statement);
    statement.bind(1, Value(ids));
    std::unordered_set<std::int64_t> found;
    while (statement.step()) found.insert(std::get<std::int64_t>(statement.column(0)));
    return found;
}

// Runs a batched write: keys, then one column of amounts per further parameter.
void writeRows(Statement& statement, std::span<const std::int64_t> keys,
               std::span<const std::vector<Currency>> columns) {
    // Without keys nothing is sent, which spares a round trip when no row changed or none is
    // missing.
    if (keys.empty()) return;
    Statement::ResetGuard use(statement);
    statement.bind(1, Value(arrayText(keys)));
    // Column 0 binds to ?2, after the keys. Each column must be as long as keys: unnest fills a
    // shorter array up with NULL instead of refusing it.
    for (std::size_t i = 0; i < columns.size(); ++i)
        statement.bind(static_cast<int>(i) + 2, Value(arrayText(std::span<const Currency>(columns[i]))));
    statement.exec();
}

}  // namespace

// The count given to unnestRows must match the columns that recalcAll binds. Woning and Woningalg
// are updated by rowid, so that a write reaches exactly the row that was read, the totals tables
// by ID. The group reads put ID in column 0, so the record readers start at column 1. RETURNING on
// the two host updates tells which clients already had a row.
GroupRecalc::GroupRecalc(engine::Database& db)
    : db_(db),
      fiscalYear_(data::rules::fiscalYearNumber(data::FiscalYear)),
      clients_(db.prepare(std::string("SELECT ID FROM Belplichtige WHERE ID ") + InGroup)),
      totalsRows_(db.prepare(std::string("SELECT ID FROM TotWoning WHERE ID ") + InGroup)),
      insertTotals_(db.prepare("INSERT INTO TotWoning (ID) SELECT unnest(CAST(?1 AS bigint[]))")),
      dwellings_(db.prepare(std::string("SELECT ID, rowid, ") + DwellingColumns + " FROM Woning WHERE ID " + InGroup +
                            " ORDER BY ID, rowid")),
      setForfait_(db.prepare("UPDATE Woning SET FORFAIT = v.c1 FROM " + unnestRows(1) + " WHERE Woning.rowid = v.k")),
      dwellingRun_(prepareRun(db, calc::TotalsRun::Dwelling)),
      costRun_(prepareRun(db, calc::TotalsRun::Cost)),
      // Every row: a client with a second general record fails (the client-by-client run says so).
      general_(db.prepare("SELECT ID, " + generalColumns() + " FROM Woningalg WHERE ID " + InGroup +
                          " ORDER BY ID, rowid")),
      setBorrowing_(
          db.prepare("UPDATE Woningalg SET EW_RESERVE_EINDJAAR = v.c1, BOX1_SCHULD = v.c2, BOX3_SCHULD = v.c3 "
                     "FROM " +
                     unnestRows(3) + " WHERE Woningalg.rowid = v.k")),
      totalsRecord_(
          db.prepare(std::string("SELECT ID, ") + TotalsRecordColumns + " FROM TotWoning WHERE ID " + InGroup)),
      updateDeclarant_(db.prepare("UPDATE B_Totalen SET WONING = v.c1, Aftrek_EWschuld = v.c2 FROM " + unnestRows(2) +
                                  " WHERE B_Totalen.ID = v.k RETURNING B_Totalen.ID")),
      insertDeclarant_(
          db.prepare("INSERT INTO B_Totalen (ID, WONING, Aftrek_EWschuld) SELECT * FROM " + unnestRows(2))),
      updatePartner_(db.prepare("UPDATE P_Totalen SET WONING = v.c1, Aftrek_EWschuld = v.c2 FROM " + unnestRows(2) +
                                " WHERE P_Totalen.ID = v.k RETURNING P_Totalen.ID")),
      insertPartner_(db.prepare("INSERT INTO P_Totalen (ID, WONING, Aftrek_EWschuld) SELECT * FROM " + unnestRows(2))) {
}

// The order of calc::totalsMappings ties the statements together: mapping 0 is result column 1 of
// the sums, v.c1 in the update and parameter ?2.
GroupRecalc::TotalsRunStatements GroupRecalc::prepareRun(engine::Database& db, calc::TotalsRun run) {
    // Only the SELECT part goes through the translation; the group condition is already in the
    // server's SQL and is appended afterwards.
    const std::string sums = engine::translateLocalSql("SELECT ID, " + calc::combinedSums(run), db.dialect()).text +
                             " WHERE ID " + InGroup + " GROUP BY ID";
    std::string update = "UPDATE TotWoning SET ";
    int column = 0;
    for (const calc::TotalsMapping& mapping : calc::totalsMappings(run)) {
        if (column > 0) update += ", ";
        update += std::string(mapping.totalsField) + " = v.c" + std::to_string(++column);
    }
    // By now column equals the number of mappings, so the row source has exactly one amounts
    // column per assigned field.
    update += " FROM " + unnestRows(column) + " WHERE TotWoning.ID = v.k";
    return TotalsRunStatements{run,
                               db.prepare(engine::storedNumbersCheckSql(
                                   calc::totalsTable(run), calc::summedColumns(run), db.dialect(), InGroup)),
                               db.prepare(sums), db.prepare(update)};
}

// False and an exception mean different things to the caller: false asks for the client-by-client
// run, an exception says that such a run would not help either.
bool GroupRecalc::recalc(std::span<const std::int64_t> clientIds) {
    try {
        return recalcAll(clientIds);
    } catch (const std::exception& error) {
        // A bare throw passes the original exception on with its own type.
        if (failureScope(error) != FailureScope::Client) throw;
        return false;
    }
}

bool GroupRecalc::recalcAll(std::span<const std::int64_t> clientIds) {
    const std::string ids = arrayText(clientIds);
    // Fewer ids found than asked for means that a client does not exist. An id given twice also
    // ends here, since the set holds it once.
    if (idsOf(clients_, ids).size() != clientIds.size()) return false;

    // The missing totals rows must exist before the sums are written: that write is an UPDATE,
    // which would pass over a client without a row.
    const std::unordered_set<std::int64_t> withTotals = idsOf(totalsRows_, ids);
    std::vector<std::int64_t> missing;
    for (std::int64_t id : clientIds)
        if (!withTotals.contains(id)) missing.push_back(id);
    writeRows(insertTotals_, missing, {});

    {
        std::vector<std::int64_t> rowids;
        std::vector<Currency> forfaits;
        Statement::ResetGuard use(dwellings_);
        dwellings_.bind(1, Value(ids));
        // The rows are read to the end while the changes are collected; one write then covers the
        // whole group.
        while (dwellings_.step()) {
            const std::int64_t id = std::get<std::int64_t>(dwellings_.column(0));
            const DwellingRow row = dwellingRow(dwellings_, 1);
            if (const auto forfait = forfaitToWrite(row, id, fiscalYear_)) {
                rowids.push_back(row.rowid);
                forfaits.push_back(*forfait);
            }
        }
        const std::vector<Currency> columns[] = {std::move(forfaits)};
        writeRows(setForfait_, rowids, columns);
    }

    // Both runs come after the FORFAIT write, so that a sum over that field takes the new values.
    for (TotalsRunStatements* run : {&dwellingRun_, &costRun_}) {
        {
            Statement::ResetGuard use(run->check);
            run->check.bind(1, Value(ids));
            // One returned row is enough to give up on the group, before its sums are formed.
            if (run->check.step()) return false;
        }
        const auto mappings = calc::totalsMappings(run->run);
        // A client without rows has no line; its sums are NULL, written as 0.
        std::unordered_map<std::int64_t, std::vector<Currency>> sums;
        {
            Statement::ResetGuard use(run->sums);
            run->sums.bind(1, Value(ids));
            while (run->sums.step()) {
                const std::int64_t id = std::get<std::int64_t>(run->sums.column(0));
                // GROUP BY gives one line per client, so each vector ends up with exactly one
                // amount per mapping.
                std::vector<Currency>& line = sums[id];
                for (std::size_t i = 0; i < mappings.size(); ++i)
                    line.push_back(engine::summedAmount(run->sums.column(static_cast<int>(i) + 1),
                                                        calc::totalsTable(run->run), mappings[i].column, id));
            }
        }
        // Turns lines per client into columns per field, in the order of clientIds, which are the
        // keys. With clients 7 and 9, where only 9 has rows and its first two sums are 100 and 40,
        // columns[0] becomes {0, 100} and columns[1] {0, 40}.
        std::vector<std::vector<Currency>> columns(mappings.size());
        for (std::int64_t id : clientIds) {
            const auto line = sums.find(id);
            for (std::size_t i = 0; i < mappings.size(); ++i)
                columns[i].push_back(line == sums.end() ? Currency() : line->second[i]);
        }
        writeRows(run->update, clientIds, columns);
    }

    std::unordered_map<std::int64_t, GeneralRecord> general;
    {
        std::vector<std::int64_t> rowids;
        std::vector<Currency> results[3];
        Statement::ResetGuard use(general_);
        general_.bind(1, Value(ids));
        while (general_.step()) {
            const std::int64_t id = std::get<std::int64_t>(general_.column(0));
            const auto [at, first] = general.emplace(id, generalRecord(general_, 1, id));
            // emplace leaves the map unchanged when the id is already there, so first is false on
            // a client's second record.
            if (!first) return false;
            const GeneralRecord& record = at->second;
            if (const auto out = borrowingToWrite(record)) {
                rowids.push_back(record.rowid);
                // results 0, 1 and 2 become c1, c2 and c3 of setBorrowing_; the order must stay
                // that of its SET list.
                results[0].push_back(out->EW_RESERVE_EINDJAAR);
                results[1].push_back(out->BOX1_SCHULD);
                results[2].push_back(out->BOX3_SCHULD);
            }
        }
        writeRows(setBorrowing_, rowids, results);
    }

    std::unordered_map<std::int64_t, calc::OverviewFigures> figures;
    {
        // Reads the totals back after both runs have written them, so the figures rest on the
        // stored values.
        Statement::ResetGuard use(totalsRecord_);
        totalsRecord_.bind(1, Value(ids));
        while (totalsRecord_.step()) {
            const std::int64_t id = std::get<std::int64_t>(totalsRecord_.column(0));
            if (figures.contains(id)) continue;
            const auto record = general.find(id);
            const std::optional<GeneralRecord> shares =
                record == general.end() ? std::nullopt : std::optional<GeneralRecord>(record->second);
            figures.emplace(id, data::clientOverviewFigures(overviewInputs(totalsRecord_, 1, id, shares), id));
        }
    }
    // From here on every client has figures, which the at() calls below depend on.
    if (figures.size() != clientIds.size()) return false;

    // Member pointers let one loop serve declarant and partner, which differ only in their
    // statements and in the two figures taken.
    struct HostTotals {
        Statement& update;
        Statement& insert;
        Currency calc::OverviewFigures::*woning;
        Currency calc::OverviewFigures::*aftrekEwSchuld;
    };
    const HostTotals hostTotals[] = {{updateDeclarant_, insertDeclarant_, &calc::OverviewFigures::CALC_AANDEELBELPL,
                                      &calc::OverviewFigures::CALC_AFTREK_EWSCHULD_BPL},
                                     {updatePartner_, insertPartner_, &calc::OverviewFigures::CALC_AANDEELPARTNER,
                                      &calc::OverviewFigures::CALC_AFTREK_EWSCHULD_PAR}};
    for (const HostTotals& host : hostTotals) {
        std::vector<Currency> values[2];
        for (std::int64_t id : clientIds) {
            values[0].push_back(figures.at(id).*host.woning);
            values[1].push_back(figures.at(id).*host.aftrekEwSchuld);
        }
        std::unordered_set<std::int64_t> updated;
        {
            Statement::ResetGuard use(host.update);
            // Bound by hand instead of through writeRows, because the returned ids have to be
            // read.
            host.update.bind(1, Value(ids));
            host.update.bind(2, Value(arrayText(std::span<const Currency>(values[0]))));
            host.update.bind(3, Value(arrayText(std::span<const Currency>(values[1]))));
            while (host.update.step()) updated.insert(std::get<std::int64_t>(host.update.column(0)));
        }
        std::vector<std::int64_t> absent;
        std::vector<Currency> absentValues[2];
        // Index i is the client's place in clientIds and in both value columns. If of 7 and 9 only
        // 7 was updated, absent becomes {9} with the values at index 1.
        for (std::size_t i = 0; i < clientIds.size(); ++i) {
            if (updated.contains(clientIds[i])) continue;
            absent.push_back(clientIds[i]);
            absentValues[0].push_back(values[0][i]);
            absentValues[1].push_back(values[1][i]);
        }
        writeRows(host.insert, absent, absentValues);
    }
    return true;
}

}  // namespace woning::host
