#include "host/OrphanRows.h"

#include "engine/Database.h"
#include "engine/StoredValueCheck.h"
#include "host/ClientEdit.h"
#include "host/recalc/RecalcRead.h"

#include <string_view>
#include <variant>

namespace woning::host {

namespace {

using engine::Value;

std::string idText(const Value& id) {
    if (const auto* whole = std::get_if<std::int64_t>(&id)) return std::to_string(*whole);
    // The value as the storage contract's messages quote it.
    const std::string what = engine::storedValueError(id, "", "", "").what();
    const auto open = what.find('\'');
    const auto close = what.find('\'', open + 1);
    return open == std::string::npos || close == std::string::npos ? what : what.substr(open + 1, close - open - 1);
}

// The rows of table without a client whose ID meets condition (on ?1 when bound), by ID.
void appendOrphanRows(engine::Database& db, const char* table, const char* condition, const Value* bound,
                      std::vector<OrphanRows>& out) {
    std::string sql = std::string("SELECT ID, count(*) FROM ") + table +
                      " AS t WHERE NOT EXISTS (SELECT 1 FROM Belplichtige AS b WHERE b.ID = t.ID)";
    if (condition) sql += std::string(" AND ") + condition;
    auto rows = db.prepare(sql + " GROUP BY ID ORDER BY ID");
    if (bound) rows.bind(1, *bound);
    while (rows.step()) {
        const Value count = rows.column(1);
        out.push_back({table, rows.column(0), std::get<std::int64_t>(count)});
    }
}

bool isClientTable(const char* table) { return std::string_view(table) != "Belplichtige"; }

}  // namespace

std::vector<OrphanRows> orphanRows(engine::Database& db, std::optional<std::int64_t> clientId) {
    std::vector<OrphanRows> out;
    const Value id = clientId ? Value(*clientId) : Value();
    for (const char* table : ClientTables)
        if (isClientTable(table))
            appendOrphanRows(db, table, clientId ? "ID = ?1" : nullptr, clientId ? &id : nullptr, out);
    return out;
}

std::vector<OrphanRowsOutside> orphanRowsOutside(engine::Database& db, std::int64_t least, std::int64_t greatest) {
    std::vector<OrphanRowsOutside> out;
    const Value below(least);
    const Value past = idsPast(greatest);
    // One statement per side, each a sweep of the ID index from its end: with OR between them
    // SQLite reads the whole table. Each side in the order the database sorts IDs in: an ID left
    // empty first on SQLite and last on a server, text after every number.
    for (const char* table : ClientTables) {
        if (!isClientTable(table)) continue;
        OrphanRowsOutside& rows = out.emplace_back();
        if (!db.onServer()) appendOrphanRows(db, table, "ID IS NULL", nullptr, rows.below);
        appendOrphanRows(db, table, "ID < ?1", &below, rows.below);
        appendOrphanRows(db, table, "ID >= ?1", &past, rows.above);
        if (db.onServer()) appendOrphanRows(db, table, "ID IS NULL", nullptr, rows.above);
    }
    return out;
}

std::string orphanRowsText(const OrphanRows& orphans, const std::string& place) {
    const std::string rows = std::to_string(orphans.rows) + (orphans.rows == 1 ? " rij" : " rijen");
    if (!std::holds_alternative<std::int64_t>(orphans.id))
        return "Tabel " + orphans.table + " heeft " + rows + " met ID " + idText(orphans.id) +
               ", geen geheel getal, dus van geen klant: herstel het ID of verwijder de rij met een ander programma.";
    const std::string id = idText(orphans.id);
    return "Tabel " + orphans.table + " heeft " + rows + " van klant " + id +
           ", die niet bestaat: verwijder ze met: zurv-host client delete " + place + " " + id + " --ja";
}

std::int64_t deleteOrphanRows(engine::Database& db, std::int64_t clientId) {
    engine::Transaction transaction(db);
    std::int64_t removed = 0;
    for (const OrphanRows& orphans : orphanRows(db, clientId)) {
        auto remove = db.prepare("DELETE FROM " + orphans.table + " WHERE ID = ?1");
        remove.bind(1, Value(clientId));
        remove.exec();
        removed += orphans.rows;
    }
    transaction.commit();
    return removed;
}

}  // namespace woning::host
