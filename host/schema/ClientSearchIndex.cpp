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

// Trigrams answer no search of one or two characters, and reading the table for one that few
// names hold reads every client. So every piece of one and of two characters of either name is
// kept as a word of a second full-text table, in hex (the tokenizer then keeps every character
// of it), folded as LIKE folds (A to Z, which lower() folds too): such a search is one doclist,
// read in ID order. The table stores no copy of the pieces: a trigger that deletes gives them
// again, cut from the old names as the insert cut them. A row replaced without its delete
// trigger leaves its pieces behind, which is why the search tests every client it finds this way
// against the names themselves. The pieces are cut by joining the names with a table of
// positions, as a trigger may hold no recursive query; a name longer than those positions is
// kept under the word "lang" (never hex), which every such search reads as well.
constexpr int PiecePositions = 4096;
constexpr const char* PiecesTable = "Belplichtige_Zoek_Kort";

// The words of the names of row ("new" or "old" in a trigger, or a table's alias).
std::string piecesOf(const std::string& row) {
    const std::string longest = std::to_string(PiecePositions);
    return "(SELECT group_concat(hex(lower(substr(naam.TEKST, plaats.N, lengte.L))), ' ') FROM (SELECT " + row +
           ".CORRESP_NAAM AS TEKST UNION ALL SELECT " + row +
           ".P_NAAM) AS naam JOIN Belplichtige_Zoek_Plaats AS plaats ON plaats.N <= length(naam.TEKST) "
           "JOIN (SELECT 1 AS L UNION ALL SELECT 2) AS lengte) || CASE WHEN length(" +
           row + ".CORRESP_NAAM) > " + longest + " OR length(" + row + ".P_NAAM) > " + longest +
           " THEN ' lang' ELSE '' END";
}

std::string piecesIndexSql() {
    const std::string add =
        "INSERT INTO Belplichtige_Zoek_Kort (rowid, DELEN) VALUES (new.ID, " + piecesOf("new") + ");";
    const std::string drop =
        "INSERT INTO Belplichtige_Zoek_Kort (Belplichtige_Zoek_Kort, rowid, DELEN) VALUES ('delete', old.ID, " +
        piecesOf("old") + ");";
    return "CREATE TABLE Belplichtige_Zoek_Plaats (N INTEGER PRIMARY KEY);"
           "WITH RECURSIVE plaats(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM plaats WHERE N < " +
           std::to_string(PiecePositions) +
           ") INSERT INTO Belplichtige_Zoek_Plaats (N) SELECT N FROM plaats;"
           // Whether a client holds a piece is all the search asks: no positions, no sizes.
           "CREATE VIRTUAL TABLE Belplichtige_Zoek_Kort USING fts5(DELEN, content = '', tokenize = 'ascii', "
           "detail = none, columnsize = 0);"
           "CREATE TRIGGER Belplichtige_Zoek_Kort_Toevoegen AFTER INSERT ON Belplichtige BEGIN " +
           add +
           " END;"
           "CREATE TRIGGER Belplichtige_Zoek_Kort_Wijzigen AFTER UPDATE OF ID, CORRESP_NAAM, P_NAAM ON Belplichtige "
           "BEGIN " +
           drop + " " + add +
           " END;"
           "CREATE TRIGGER Belplichtige_Zoek_Kort_Verwijderen AFTER DELETE ON Belplichtige BEGIN " +
           drop +
           " END;"
           "INSERT INTO Belplichtige_Zoek_Kort (rowid, DELEN) SELECT klant.ID, " +
           piecesOf("klant") + " FROM Belplichtige AS klant;";
}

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

// On a server the pieces are an expression index (GIN, over an array of them) rather than a table
// of their own: kept by the server itself, compressed, and left alone by the planner where
// reading the clients in ID order finds a page sooner. They are cut from the lower-case names, as
// ILIKE compares them; the function is the index's, so it is immutable. Where the planner reads in
// ID order it runs the function on every client that matches, so it leaves the doubles in (the
// index keeps each piece once): twice as fast as a DISTINCT.
constexpr const char* ServerPiecesSql = R"sql(
CREATE FUNCTION Belplichtige_Zoek_Delen(naam text, partner text) RETURNS text[] LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
    SELECT ARRAY(SELECT substr(tekst.t, plaats.n, lengte.l)
                 FROM (VALUES (lower(naam)), (lower(partner))) AS tekst(t),
                      generate_series(1, length(tekst.t)) AS plaats(n), (VALUES (1), (2)) AS lengte(l))
$$;
CREATE INDEX Belplichtige__Zoek_Kort ON Belplichtige USING gin (Belplichtige_Zoek_Delen(CORRESP_NAAM, P_NAAM));
)sql";

}  // namespace

bool hasClientSearchIndex(engine::Database& db) {
    return db.onServer() ? db.hasIndex("Belplichtige__Zoek_Naam") : db.findTable("Belplichtige_Zoek").has_value();
}

bool hasShortSearchIndex(engine::Database& db) {
    return db.onServer() ? db.hasIndex("Belplichtige__Zoek_Kort") : db.findTable(PiecesTable).has_value();
}

void createClientSearchIndex(engine::Database& db) {
    // Either part may be there alone: a database made before searches of one or two characters
    // had theirs (or, on a server, one where pg_trgm could not be installed).
    if (db.onServer()) {
        if (!hasClientSearchIndex(db)) createServerIndex(db);
        if (!hasShortSearchIndex(db)) db.exec(ServerPiecesSql);
        return;
    }
    if (!hasClientSearchIndex(db)) db.exec(SqliteIndexSql);
    if (!hasShortSearchIndex(db)) db.exec(piecesIndexSql());
}

bool ensureClientSearchIndex(engine::Database& db) {
    const auto complete = [&db] { return hasClientSearchIndex(db) && hasShortSearchIndex(db); };
    if (complete()) return true;
    try {
        engine::Transaction transaction(db);
        createClientSearchIndex(db);
        transaction.commit();
    } catch (const engine::EngineError&) {
        return false;
    }
    return complete();
}

}  // namespace woning::host
