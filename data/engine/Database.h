#pragma once

#include "data/engine/Value.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace woning::engine {

class Statement;

// One SQLite connection (owner of the handle). WAL journal, synchronous=FULL, busy timeout.
// Every SQLite result goes through one check that throws EngineError with SQLite's code and text.
class Database {
public:
    // Opens an existing file; create=true also creates it (the host's init only).
    static std::shared_ptr<Database> open(const std::filesystem::path& file, bool create = false);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::filesystem::path& file() const { return file_; }
    void exec(std::string_view sql);  // one or more statements without parameters
    Statement prepare(std::string_view sql);
    // The real name of a table (case-insensitive match, a trailing ".db" dropped), or throws
    // EngineError "Tabel ... bestaat niet".
    std::string resolveTable(std::string_view name);
    bool hasIndex(std::string_view indexName);
    std::int64_t lastInsertRowId() const;
    int changes() const;
    bool inTransaction() const;
    sqlite3* handle() const { return db_; }

private:
    Database(sqlite3* db, std::filesystem::path file);
    sqlite3* db_;
    std::filesystem::path file_;
};

// A prepared statement (owner of the handle). Parameters by 1-based index or by name (":IDD").
class Statement {
public:
    Statement(Database& db, sqlite3_stmt* stmt);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    ~Statement();

    void bind(int index, const Value& value);
    void bind(std::string_view name, const Value& value);  // throws EngineError when absent
    bool hasParameter(std::string_view name) const;
    // Steps once: true while a row is available.
    bool step();
    void reset();  // also clears bindings
    int columnCount() const;
    std::string columnName(int column) const;
    // Column as stored: NULL→null, INTEGER→int64, REAL→double, TEXT→string.
    Value column(int column) const;
    sqlite3_stmt* handle() const { return stmt_; }

private:
    Database* db_;
    sqlite3_stmt* stmt_;
};

// Rolls back unless committed. Nested use on one connection is refused with EngineError.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& db_;
    bool done_ = false;
};

// Throws EngineError for a failing SQLite result code, with the connection's message.
void checkSqlite(int resultCode, sqlite3* db, std::string_view context);

}  // namespace woning::engine
