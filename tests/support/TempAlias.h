#pragma once

#include "Backends.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace woning::engine {
class Database;
}

namespace woning::testing {

// A throw-away alias "ZURV13" for one test: a fresh temporary directory holding an aliases file
// that ZURV_ALIASES names, and an empty database: on SQLite ([ZURV13] PATH=<dir>) a WAL database
// DIR/zurv.sqlite, on the server (DRIVER=postgresql, DSN=...) a schema of its own on the test
// cluster. The session's cached connections are dropped on construction and destruction, so
// every test starts from its own database; the destructor removes the directory (and the schema)
// and restores ZURV_ALIASES.
class TempAlias {
public:
    static constexpr const char* Alias = "ZURV13";

    explicit TempAlias(Backend backend = Backend::Sqlite);
    ~TempAlias();
    Backend backend() const { return backend_; }
    bool onServer() const { return backend_ == Backend::Postgres; }
    // The server alias's connection string (empty on SQLite).
    std::string dsn() const { return schema_ ? schema_->dsn() : std::string(); }
    // The server alias's schema (empty on SQLite).
    std::string schemaName() const { return schema_ ? schema_->name() : std::string(); }
    TempAlias(const TempAlias&) = delete;
    TempAlias& operator=(const TempAlias&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path databaseFile() const { return dir_ / "zurv.sqlite"; }
    std::filesystem::path aliasesFile() const { return dir_ / "aliases.ini"; }
    // The session's connection of the alias (the one datasets and queries use).
    std::shared_ptr<engine::Database> database() const;
    // A connection of its own to the same database, as another program has one.
    std::shared_ptr<engine::Database> otherProgram() const;
    // A name as the backend keeps it (the server folds unquoted names to lower case).
    std::string storedName(std::string_view name) const;
    // Runs plain SQL (schema, seed rows) on that connection.
    void exec(std::string_view sql) const;

private:
    Backend backend_;
    std::unique_ptr<ServerSchema> schema_;
    std::filesystem::path dir_;
    bool hadPreviousAliases_ = false;
    std::string previousAliases_;
};

}  // namespace woning::testing
