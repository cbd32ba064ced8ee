/*
 * Turns the rows of a group of clients into one outcome per client. The work has two phases:
 * RecalcRead fills rows_, and for a stretch also others_, inside a single transaction; after the
 * commit, reportData works on those rows in memory. A stretch then goes through a third step,
 * which sorts and merges the rows that belong to no client. The prepared statements and both
 * vectors are shared by all calls, so each read overwrites what the one before it left there.
 */
#include "host/report/ReportRead.h"

#include "data/Constants.h"
#include "data/RecordRules.h"
#include "host/ClientEdit.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <variant>

namespace woning::host {

namespace {

using engine::Value;

// The guard spans the exec, also when that throws, because the same prepared statement runs again
// for the next group.
void once(engine::Statement& statement) {
    engine::Statement::ResetGuard use(statement);
    statement.exec();
}

// A table that is not in ClientTables gets the position past the last one, so it sorts after the
// known tables.
std::size_t tableOrder(std::string_view table) {
    const auto at = std::find(std::begin(ClientTables), std::end(ClientTables), table);
    return static_cast<std::size_t>(at - std::begin(ClientTables));
}

// The rows a client that is not in Belplichtige left, table by table in the order of ClientTables.
std::vector<OrphanRows> rowsLeft(const ClientRows& rows) {
    const std::pair<const char*, std::size_t> counts[] = {
        {"Woning", rows.dwellings.size()},
        {"Woningaftr", rows.costs.size()},
        {"Woningalg", rows.general.size()},
        {"TotWoning", static_cast<std::size_t>(rows.totalsRecords)},
        {"B_Totalen", static_cast<std::size_t>(rows.declarantRows)},
        {"P_Totalen", static_cast<std::size_t>(rows.partnerRows)},
    };
    // Tables without rows get no entry, so a client that left nothing yields an empty list.
    std::vector<OrphanRows> out;
    for (const auto& [table, count] : counts)
        if (count > 0) out.push_back({table, Value(rows.id), static_cast<std::int64_t>(count)});
    return out;
}

// Orders IDs by their numeric value, as the database sorts a column of whole numbers and REALs:
// a whole number and a REAL compared exactly, without rounding either to the other's type.
int compareIds(const Value& a, const Value& b) {
    // Returns -1, 0 or 1 for whole against real. Comparing with the floor keeps every digit:
    // 9007199254740993 against 9007199254740992.0 gives 1, though converting the whole number to
    // double would make them equal. Against 7.5, a whole 7 equals the floor 7, and the remaining
    // half makes it the smaller.
    const auto wholeAgainstReal = [](std::int64_t whole, double real) {
        constexpr double Past = 9223372036854775808.0;  // 2^63
        // These two tests must precede the cast, which is undefined for a double outside the range
        // of int64. -2^63 itself fits and passes; 2^63 does not, hence the >= on that side.
        if (real < -Past) return 1;
        if (real >= Past) return -1;
        const double floor = std::floor(real);
        const auto floorWhole = static_cast<std::int64_t>(floor);
        if (whole != floorWhole) return whole < floorWhole ? -1 : 1;
        return real > floor ? -1 : 0;
    };
    const auto* wholeA = std::get_if<std::int64_t>(&a);
    const auto* wholeB = std::get_if<std::int64_t>(&b);
    if (wholeA && wholeB) return *wholeA < *wholeB ? -1 : *wholeA > *wholeB;
    // From here on, an ID that is not a whole number must be a double: any other alternative makes
    // std::get throw std::bad_variant_access.
    if (wholeA) return wholeAgainstReal(*wholeA, std::get<double>(b));
    if (wholeB) return -wholeAgainstReal(*wholeB, std::get<double>(a));
    const double realA = std::get<double>(a), realB = std::get<double>(b);
    return realA < realB ? -1 : realA > realB;
}

}  // namespace

ReportRead::ReportRead(engine::Database& db)
    : db_(db),
      fiscalYear_(data::rules::fiscalYearNumber(data::FiscalYear)),
      reader_(db, RecalcRead::Reading::Report),
      begin_(db.prepare("BEGIN")),
      commit_(db.prepare("COMMIT")),
      rollBack_(db.prepare("ROLLBACK")) {}

std::vector<ReportOutcome> ReportRead::read(std::span<const std::int64_t> clientIds) {
    return readRows(clientIds, nullptr);
}

std::vector<ReportOutcome> ReportRead::readStretch(std::span<const std::int64_t> clientIds,
                                                   std::optional<std::int64_t> before,
                                                   std::vector<OrphanRows>& orphans) {
    // Passing the address of before, even when it holds no value, is what selects the stretch read
    // in readRows.
    std::vector<ReportOutcome> out = readRows(clientIds, &before);
    // A client added since the group was listed is read in its stretch too: its rows have one.
    std::unordered_set<std::int64_t> clients;
    for (const RecalcRead::OtherRow& row : others_)
        if (std::string_view(row.table) == "Belplichtige") clients.insert(std::get<std::int64_t>(row.id));
    std::vector<OrphanRows> found;
    for (const RecalcRead::OtherRow& row : others_) {
        if (std::string_view(row.table) == "Belplichtige") continue;
        const auto* whole = std::get_if<std::int64_t>(&row.id);
        // Only a whole ID can match a client, so a row with a REAL ID always counts as left
        // behind.
        if (whole && clients.contains(*whole)) continue;
        found.push_back({row.table, whole ? Value(*whole) : Value(std::get<double>(row.id)), 1});
    }
    // Copied rather than moved, so each outcome keeps its own list as well. These entries already
    // carry a count per table, while those from others_ count one row each.
    for (const ReportOutcome& client : out) found.insert(found.end(), client.orphans.begin(), client.orphans.end());
    // The merge below only looks at neighbours, so it depends on this order to bring entries of
    // one table and ID together.
    std::sort(found.begin(), found.end(), [](const OrphanRows& a, const OrphanRows& b) {
        const std::size_t tableA = tableOrder(a.table), tableB = tableOrder(b.table);
        return tableA != tableB ? tableA < tableB : compareIds(a.id, b.id) < 0;
    });
    // One entry per table and ID, with its count, as GROUP BY gives it.
    for (std::size_t i = 0; i < found.size();) {
        OrphanRows rows = std::move(found[i]);
        // Two Woning rows with ID 12, each entered with a count of 1, leave as one entry with a
        // count of 2. The inner loop advances i past all it merged, so the outer loop has no step
        // of its own.
        for (++i; i < found.size() && found[i].table == rows.table && found[i].id == rows.id; ++i)
            rows.rows += found[i].rows;
        orphans.push_back(std::move(rows));
    }
    return out;
}

// A null before asks for the plain read, which leaves others_ empty.
std::vector<ReportOutcome> ReportRead::readRows(std::span<const std::int64_t> clientIds,
                                                const std::optional<std::int64_t>* before) {
    others_.clear();
    once(begin_);
    try {
        if (before)
            reader_.readStretch(clientIds, *before, rows_, others_);
        else
            reader_.read(clientIds, rows_);
    } catch (...) {
        // The database may already have ended the transaction because of the error; a ROLLBACK
        // would then fail itself and hide the exception that is rethrown here.
        if (db_.inTransaction()) once(rollBack_);
        throw;
    }
    // Everything needed is in rows_ by now, so the transaction does not stay open while the data
    // is formed.
    once(commit_);
    std::vector<ReportOutcome> out;
    out.reserve(rows_.size());
    for (ClientRows& client : rows_) {
        ReportOutcome outcome{client.id, std::nullopt, nullptr, {}, true};
        // Done before reportData, so that the rows left are reported even if that throws for this
        // client.
        if (!client.exists) outcome.orphans = rowsLeft(client);
        try {
            outcome.data = reportData(client, fiscalYear_);
        } catch (const std::exception&) {
            // Kept instead of thrown, so the loop goes on with the next client; data stays empty
            // for this one.
            outcome.failure = std::current_exception();
        }
        out.push_back(std::move(outcome));
    }
    return out;
}

}  // namespace woning::host
