#pragma once

#include "data/engine/Statement.h"
#include "data/engine/Transaction.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace woning::engine {

namespace detail {
class SchemaCache;
}

// One SQLite connection (owner of the handle). WAL journal, synchronous=FULL, busy timeout.
// Every SQLite result goes through one check that throws EngineError with SQLite's code and text
// (SqliteCheck.h). Statement and Transaction come with this header: every user of a connection
// needs them.
class Database {
public:
    // Opens an existing file; create=true also creates it (the host's init only). An existing file
    // is first checked, without writing to it: it must be an SQLite database holding every table
    // of requiredTables; otherwise EngineError names the file and it is left as it was. Only then
    // is the journal mode set. Every failure about the file itself (read-only, damaged, not a
    // database, locked) names the file in its message.
    static std::shared_ptr<Database> open(const std::filesystem::path& file, bool create = false,
                                          std::span<const std::string_view> requiredTables = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::filesystem::path& file() const { return file_; }
    void exec(std::string_view sql);  // one or more statements without parameters
    Statement prepare(std::string_view sql);
    // The same statement from the connection's cache: prepared once per text (SQLite keeps it as
    // a long-lived statement) and handed back, reset with its bindings cleared, when the
    // Statement is destroyed. Users of one text at the same time each get their own.
    Statement prepareCached(std::string_view sql);
    // Calls the observer with the text of every statement SQLite starts on this connection, as
    // SQLite reports it (statements run inside another, such as the table-valued pragmas, come
    // as "-- ..." lines). For tests and measurements; an empty function stops the tracing.
    void traceStatements(std::function<void(std::string_view sql)> observer);
    // Calls the observer for every row a statement on this connection returns; for tests and
    // measurements of how much is read. An empty function stops it.
    void traceRows(std::function<void()> observer);
    // The statements prepared on the connection and not yet finalized, the idle ones of
    // prepareCached included; for tests and measurements.
    int preparedStatementCount() const;
    // The real name of a table (case-insensitive match, a trailing ".db" dropped), or throws
    // EngineError "Tabel ... bestaat niet".
    std::string resolveTable(std::string_view name);
    // The same look-up without the error: nullopt when the table does not exist.
    std::optional<std::string> findTable(std::string_view name);
    bool hasIndex(std::string_view indexName);
    // The real name of an index (case-insensitive match), nullopt when there is none.
    std::optional<std::string> findIndex(std::string_view indexName);

    struct ColumnInfo {
        std::string name;
        std::string declaredType;    // as written in CREATE TABLE ("TEXT(30)", "REAL", ...)
        int primaryKeyPosition = 0;  // 1-based position in the primary key, 0 when not part of it
    };
    // The columns of a table (real name), in table order.
    std::vector<ColumnInfo> tableColumns(std::string_view table);
    // The columns of an index (real name), in key order. Throws EngineError for an expression index.
    std::vector<std::string> indexColumns(std::string_view index);
    // What the connection knows of the schema (kept across calls, see SchemaCache.h). The
    // look-ups above check it against the schema version at every call; a dataset checks once
    // per open and then asks it directly.
    detail::SchemaCache& schema() { return *schema_; }
    std::int64_t lastInsertRowId() const;
    int changes() const;
    bool inTransaction() const;

private:
    friend class Statement;
    struct StatementCache;
    struct CloseConnection {
        void operator()(sqlite3* db) const noexcept;
    };
    Database(sqlite3* db, std::filesystem::path file);
    sqlite3* handle() const { return db_.get(); }
    void installTrace();
    // Takes back a statement of prepareCached (reset, bindings cleared), or finalizes it when the
    // cache is full.
    void recycle(sqlite3_stmt* stmt) noexcept;
    std::unique_ptr<sqlite3, CloseConnection> db_;
    std::filesystem::path file_;
    std::unique_ptr<StatementCache> statementCache_;
    std::unique_ptr<detail::SchemaCache> schema_;
    std::function<void(std::string_view)> traceObserver_;
    std::function<void()> rowObserver_;
};

// A name as an SQLite identifier in double quotes (inner quotes doubled), for names taken from
// the schema; values are always bound, never quoted into a statement.
std::string quoteIdentifier(std::string_view name);
// The same, appended to a statement being built.
void appendQuotedIdentifier(std::string& out, std::string_view name);

}  // namespace woning::engine
