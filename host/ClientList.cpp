/*
 * Reads clients from Belplichtige into ClientRow. The two page functions run the SQL and
 * parameters that clientSearchFor builds, findClient looks up a single ID, and all of them convert
 * their rows through readClientRow.
 */
#include "host/ClientList.h"

#include "engine/Database.h"
#include "host/ClientSearch.h"

#include <algorithm>
#include <variant>

namespace woning::host {

namespace {

using engine::Value;

// readClientRow reads these columns by position, so their order must change together with it. The
// closing space lets a WHERE follow directly.
constexpr const char* Columns = "SELECT ID, CORRESP_NAAM, P_NAAM, FISCAAL_PARTNER FROM Belplichtige ";

// Any value that is not text, such as the NULL stored for a missing partner's name, becomes an
// empty string.
std::string textOf(const Value& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    return {};
}

}  // namespace

ClientRow readClientRow(const engine::Statement& query) {
    ClientRow row;
    const Value id = query.column(0);
    if (const auto* i = std::get_if<std::int64_t>(&id)) row.id = *i;
    row.name = textOf(query.column(1));
    row.partnerName = textOf(query.column(2));
    // Exactly "J", as the module reads it: "j" is no fiscal partner there either.
    row.fiscalPartner = textOf(query.column(3)) == "J";
    return row;
}

namespace {

std::vector<ClientRow> readPage(engine::Database& db, const ClientSearch& how) {
    auto query = db.prepare(how.sql);
    // Bind positions count from 1 and the vector from 0: parameters[0] goes to position 1.
    for (std::size_t i = 0; i < how.parameters.size(); ++i) query.bind(static_cast<int>(i) + 1, how.parameters[i]);
    std::vector<ClientRow> rows;
    while (query.step()) rows.push_back(readClientRow(query));
    return rows;
}

}  // namespace

std::vector<ClientRow> readClients(engine::Database& db, std::int64_t afterId, int limit, const std::string& search) {
    return readPage(db, clientSearchFor(db, afterId, limit, search));
}

std::vector<ClientRow> readClientsBefore(engine::Database& db, std::int64_t beforeId, int limit,
                                         const std::string& search) {
    auto rows = readPage(db, clientSearchFor(db, beforeId, limit, search, PageSide::Before));
    // Turns the query's order round: rows arriving as 49, 48, 47 are returned as 47, 48, 49.
    std::reverse(rows.begin(), rows.end());
    return rows;
}

std::optional<ClientRow> findClient(engine::Database& db, std::int64_t id) {
    auto query = db.prepare(std::string(Columns) + "WHERE ID = ?");
    query.bind(1, Value(id));
    if (!query.step()) return std::nullopt;
    return readClientRow(query);
}

}  // namespace woning::host
