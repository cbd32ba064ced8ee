#pragma once

#include "host/schema/DatabasePlace.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace woning::engine {
class Database;
}

// The suite's database as the host creates it: the tables the module shares with the host, their
// indexes, the country codes and seed clients. The module itself never creates or alters a table;
// tests, benchmarks and the host program build their databases through these functions.
namespace woning::host {

// The alias under which the module reaches the suite's tables.
inline constexpr const char* SuiteAlias = "ZURV13";
// The file of an alias's tables inside the alias directory.
inline constexpr const char* DatabaseFileName = "zurv.sqlite";

// Creates every table and index of the suite on an empty database, in one transaction.
// Storage forms: integer INTEGER, number and money REAL, text TEXT, date TEXT 'YYYY-MM-DD'.
// Per-client indexes are named TABLE__Index_* and start with ID; the one-row-per-client tables
// (Woningalg, TotWoning, B_Totalen, P_Totalen) have a UNIQUE index on ID, so a second row for a
// client is refused by the engine. Throws EngineError when a table already exists.
void createSuiteSchema(engine::Database& db);

// The index the host's client search reads: on SQLite an FTS5 table with the trigram tokenizer
// over the client's and the partner's name (Belplichtige_Zoek), kept in step with Belplichtige
// by triggers; on a server pg_trgm's GIN indexes over the same two columns. createSuiteSchema
// makes it (on a server only where pg_trgm is installed or may be installed).
// Beside it, on SQLite, the pieces of one and two characters of both names as the words of a
// second full-text table (Belplichtige_Zoek_Kort), by which a search too short for trigrams is
// answered; it keeps no copy of them, so a client replaced by INSERT OR REPLACE (whose delete
// trigger SQLite leaves out) leaves its old pieces there, and a search tests what it finds. On a
// server the pieces are a GIN expression index (Belplichtige__Zoek_Kort) over the names.
void createClientSearchIndex(engine::Database& db);
bool hasClientSearchIndex(engine::Database& db);
bool hasShortSearchIndex(engine::Database& db);
// Gives a database made before the search had an index (or either of its parts) one, filled from
// the rows, in a transaction of its own; true when the database has all of it afterwards. False, changing
// nothing, where it cannot be given one (a read-only file, a role without the right to create
// it): the search then reads the client table itself, slower but with the same matches.
bool ensureClientSearchIndex(engine::Database& db);

// Throws EngineError, in one Dutch sentence naming the database and what to do, when the database
// lacks a table or a column of the suite's schema: another program's database (no client table),
// one of another version or a damaged one. The host checks this before any command uses the
// database, so that no statement fails half-way with SQLite's own words.
void requireSuiteSchema(engine::Database& db);

// Fills Landcodes with ISO 3166 alpha-2 codes and their Dutch names. Throws EngineError when a
// code is already present (the index on LANDCODE is unique).
void seedLandcodes(engine::Database& db);

// A handful of demo clients: one with a fiscal partner whose dwellings, interest and costs, shares
// and host totals are filled; one with a partner and nothing entered; one without a partner; one
// with a partner's name but no fiscal partner. Returns nothing; IDs are numbered by the engine.
void seedDemoClients(engine::Database& db);

// Many clients for benchmarks, in one transaction with prepared statements: per client one
// Belplichtige row, dwellingsPerClient Woning rows, costLinesPerClient Woningaftr rows, and one row
// each in Woningalg, TotWoning, B_Totalen and P_Totalen. Every second client has a fiscal partner.
// On a server the tables are analysed after the load.
void seedBulkClients(engine::Database& db, int clients, int dwellingsPerClient, int costLinesPerClient);

// Gives a server the planner statistics of the suite's tables, after a load of many rows: a new
// table has none until the server's own analysis comes round, and a recalc planned without them
// runs several times slower. SQLite plans well without; there it does nothing.
void analyzeSuiteTables(engine::Database& db);

// Refused because the directory already holds a suite database.
class DatabaseExistsError : public std::runtime_error {
public:
    explicit DatabaseExistsError(const std::filesystem::path& file)
        : std::runtime_error("Database bestaat al: " + file.string()), file_(file) {}
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};

// Creates DIR (and its parents) when missing and a new DIR/zurv.sqlite with the schema and the
// country codes, plus the demo clients when demo is true; returns the database file. Throws
// DatabaseExistsError when the file already exists (it is left untouched). When any later step
// fails, the partly written file is removed again, so a retry is not refused, and the error is
// rethrown.
std::filesystem::path initDatabase(const std::filesystem::path& dir, bool demo);

// The same on a server: creates the schema, the country codes and (demo) the demo clients in the
// database the connection string names, and returns the server as messages name it. Throws
// DatabaseExistsError when the database already holds the client table (nothing is changed).
// The schema is created in one transaction; the seed rows follow it, then the tables are analysed.
std::string initServerDatabase(const std::string& dsn, bool demo);

// Either of the two by the place.
std::string initDatabase(const DatabasePlace& place, bool demo);

// Writes an aliases INI file that names dir (made absolute) as the directory of the alias ZURV13:
// section [ZURV13], key PATH. Creates the file's folder when missing and replaces the file.
// Throws std::runtime_error when the file cannot be written.
void writeAliasesFile(const std::filesystem::path& iniFile, const std::filesystem::path& dir);
// The same for a place: a directory as above, a server as DRIVER=postgresql and DSN=.
void writeAliasesFile(const std::filesystem::path& iniFile, const DatabasePlace& place);

}  // namespace woning::host
