#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Transaction.h"
#include "host/schema/Schema.h"

#include <string>

namespace woning::host {

namespace {

// A table of the index's own rather than an external-content one: a delete then needs only the
// rowid, so a name that another program changed without our triggers (or stored as a number)
// can never leave the index inconsistent, only out of step until the next rebuild. The names are
// a few bytes a client.
constexpr const char* SqliteIndexSql = R"sql(
CREATE VIRTUAL TABLE Belplichtige_Zoek USING fts5(CORRESP_NAAM, P_NAAM, tokenize = 'trigram');
CREATE TRIGGER Belplichtige_Zoek_Toevoegen AFTER INSERT ON Belplichtige BEGIN
    INSERT INTO Belplichtige_Zoek (rowid, CORRESP_NAAM, P_NAAM) VALUES (new.ID, new.CORRESP_NAAM, new.P_NAAM);
END;
CREATE TRIGGER Belplichtige_Zoek_Wijzigen AFTER UPDATE OF ID, CORRESP_NAAM, P_NAAM ON Belplichtige BEGIN
    DELETE FROM Belplichtige_Zoek WHERE rowid = old.ID;
    INSERT INTO Belplichtige_Zoek (rowid, CORRESP_NAAM, P_NAAM) VALUES (new.ID, new.CORRESP_NAAM, new.P_NAAM);
END;
CREATE TRIGGER Belplichtige_Zoek_Verwijderen AFTER DELETE ON Belplichtige BEGIN
    DELETE FROM Belplichtige_Zoek WHERE rowid = old.ID;
END;
INSERT INTO Belplichtige_Zoek (rowid, CORRESP_NAAM, P_NAAM) SELECT ID, CORRESP_NAAM, P_NAAM FROM Belplichtige;
)sql";

// The schema that holds pg_trgm in this database, or empty when it is not installed.
std::string trigramSchema(engine::Database& db) {
    auto st = db.prepare(
        "SELECT n.nspname FROM pg_extension e JOIN pg_namespace n ON n.oid = e.extnamespace WHERE e.extname = "
        "'pg_trgm'");
    if (!st.step()) return {};
    const engine::Value schema = st.column(0);
    const auto* name = std::get_if<std::string>(&schema);
    return name ? *name : std::string();
}

// pg_trgm is a trusted extension: a database owner may install it without a superuser. It goes
// into public, not into the suite's own schema, so that dropping one office's schema never drops
// the operator classes another office's indexes are built on.
void installTrigramExtension(engine::Database& db) {
    auto begin = db.prepare("SAVEPOINT zoekindex");
    begin.step();
    try {
        db.exec("CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public");
        db.exec("RELEASE SAVEPOINT zoekindex");
    } catch (const engine::EngineError&) {
        db.exec("ROLLBACK TO SAVEPOINT zoekindex");
        db.exec("RELEASE SAVEPOINT zoekindex");
    }
}

bool createServerIndex(engine::Database& db) {
    if (db.hasIndex("Belplichtige__Zoek_Naam")) return true;
    if (trigramSchema(db).empty()) installTrigramExtension(db);
    const std::string schema = trigramSchema(db);
    if (schema.empty()) return false;
    std::string opclass;
    engine::appendQuotedIdentifier(opclass, schema, db.dialect());
    opclass += ".gin_trgm_ops";
    // One index a column, so that a search of either name is a bitmap OR of two index scans.
    db.exec("CREATE INDEX Belplichtige__Zoek_Naam ON Belplichtige USING gin (CORRESP_NAAM " + opclass +
            "); CREATE INDEX Belplichtige__Zoek_Partner ON Belplichtige USING gin (P_NAAM " + opclass + ")");
    return true;
}

}  // namespace

bool hasClientSearchIndex(engine::Database& db) {
    return db.onServer() ? db.hasIndex("Belplichtige__Zoek_Naam") : db.findTable("Belplichtige_Zoek").has_value();
}

void createClientSearchIndex(engine::Database& db) {
    if (db.onServer()) {
        createServerIndex(db);
        return;
    }
    db.exec(SqliteIndexSql);
}

bool ensureClientSearchIndex(engine::Database& db) {
    if (hasClientSearchIndex(db)) return true;
    try {
        engine::Transaction transaction(db);
        createClientSearchIndex(db);
        transaction.commit();
    } catch (const engine::EngineError&) {
        return false;
    }
    return hasClientSearchIndex(db);
}

}  // namespace woning::host
