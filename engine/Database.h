#pragma once

#include "engine/Backend.h"
#include "engine/Statement.h"
#include "engine/Transaction.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace woning::engine {

namespace detail {
class SchemaCache;
}

// One connection (owner of the backend's connection): an SQLite file (WAL journal,
// synchronous=FULL, busy timeout) or a PostgreSQL server. Every failure throws EngineError with
// the backend's code and text. Statement and Transaction come with this header: every user of a
// connection needs them.
class Database {
public:
    // Opens an existing SQLite file; create=true also creates it (the host's init only). An
    // existing file is first checked, without writing to it: it must be an SQLite database
    // holding every table of requiredTables; otherwise EngineError names the file and it is left
    // as it was. Only then is the journal mode set. Every failure about the file itself
    // (read-only, damaged, not a database, locked) names the file in its message.
    static std::shared_ptr<Database> open(const std::filesystem::path& file, bool create = false,
                                          std::span<const std::string_view> requiredTables = {});
    // Opens an existing SQLite file for reading only, with the same checks; nothing is ever
    // written to the file or beside it, so a copy on a read-only share or a file the user may
    // not write is read as it is. Every write through it fails with EngineError.
    static std::shared_ptr<Database> openForReading(const std::filesystem::path& file,
                                                    std::span<const std::string_view> requiredTables = {});
    // Opens an existing SQLite file for writing where this user can write it (see whyNotWritable
    // in WriteAccess.h), else as openForReading: a copy on a read-only share is still read, where
    // open() would fail on it because SQLite may not make its -shm file beside it.
    static std::shared_ptr<Database> openAsAllowed(const std::filesystem::path& file,
                                                   std::span<const std::string_view> requiredTables = {});
    // Connects to a PostgreSQL server by a libpq connection string (a password comes from
    // libpq's password file or environment, never from here) and checks that the database holds
    // every table of requiredTables. Messages name the server without the string's secrets.
    static std::shared_ptr<Database> connect(const std::string& dsn,
                                             std::span<const std::string_view> requiredTables = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The SQLite file, or for a server a name (see describe()) that no file has.
    const std::filesystem::path& file() const { return file_; }
    // The database in messages: the file, or "PostgreSQL-server host=... dbname=...".
    std::string describe() const { return connection_->describe(); }
    // The statement forms of the backend (see Backend.h).
    const backend::Dialect& dialect() const { return connection_->dialect(); }
    bool onServer() const { return connection_->dialect().server; }
    // True where no write can succeed: opened for reading, a file the user may not write, or a
    // connection told to refuse every change.
    bool readOnly() const { return connection_->readOnly(); }

    void exec(std::string_view sql);  // one or more statements without parameters
    // A server's session setting kept for the connection's life, a new session after a lost link
    // included (see backend::Connection::keepSessionSetting).
    void keepSessionSetting(const std::string& name, const std::string& value) {
        connection_->keepSessionSetting(name, value);
    }
    Statement prepare(std::string_view sql);
    // The same statement from the connection's cache: prepared once per text (kept by the
    // backend as a long-lived statement) and handed back, reset with its bindings cleared, when
    // the Statement is destroyed. Users of one text at the same time each get their own.
    Statement prepareCached(std::string_view sql);
    // Calls the observer with the text of every statement the backend starts on this connection,
    // as it reports it (on SQLite, statements run inside another, such as the table-valued
    // pragmas, come as "-- ..." lines). For tests and measurements; an empty function stops it.
    void traceStatements(std::function<void(std::string_view sql)> observer);
    // Calls the observer for every row a statement on this connection returns; for tests and
    // measurements of how much is read. An empty function stops it.
    void traceRows(std::function<void()> observer);
    // The statements prepared on the connection and not yet released, the idle ones of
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

    using ColumnInfo = backend::ColumnFacts;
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
    // The backend's connection, for the engine's own schema look-ups and transactions.
    backend::Connection& connection() { return *connection_; }

private:
    friend class Statement;
    struct StatementCache;
    Database(std::unique_ptr<backend::Connection> connection, std::filesystem::path file);
    void requireTables(std::span<const std::string_view> requiredTables);
    // Takes back a statement of prepareCached (reset, bindings cleared), or releases it when the
    // cache is full.
    void recycle(std::unique_ptr<backend::StatementHandle> statement) noexcept;
    std::unique_ptr<backend::Connection> connection_;
    std::filesystem::path file_;
    std::unique_ptr<StatementCache> statementCache_;
    std::unique_ptr<detail::SchemaCache> schema_;
    std::function<void(std::string_view)> traceObserver_;
    std::function<void()> rowObserver_;
};

// A name as an SQL identifier in double quotes (inner quotes doubled), for names taken from the
// schema; values are always bound, never quoted into a statement.
std::string quoteIdentifier(std::string_view name);
// The same, appended to a statement being built.
void appendQuotedIdentifier(std::string& out, std::string_view name);
// The same in a backend's form (lower case where the server folds unquoted names).
std::string quoteIdentifier(std::string_view name, const backend::Dialect& dialect);
void appendQuotedIdentifier(std::string& out, std::string_view name, const backend::Dialect& dialect);

}  // namespace woning::engine
