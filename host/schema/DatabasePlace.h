#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace woning::engine {
class Database;
}

namespace woning::host {

// Where the suite's tables are: a directory holding zurv.sqlite (the default), or a PostgreSQL
// database named by a libpq connection string (`--server DSN`), which never holds a password:
// libpq's password file or environment provides it.
struct DatabasePlace {
    DatabasePlace(std::filesystem::path directory) : dir(std::move(directory)) {}  // NOLINT: a DIR argument is a place
    static DatabasePlace server(std::string dsn) {
        DatabasePlace place(std::filesystem::path{});
        place.dsn = std::move(dsn);
        return place;
    }
    bool onServer() const { return !dsn.empty(); }
    // The place in messages: the directory, or the server without the secrets of its string.
    std::string shown() const;

    std::filesystem::path dir;
    std::string dsn;
};

// Throws EngineError (SQLITE_READONLY) in one Dutch sentence naming the SQLite file, why the user
// cannot write it (no right to the file or to its folder, a disk that is only read) and what to
// do; returns when a write can succeed.
void requireWritable(const std::filesystem::path& file);

// Why file, where a database is expected, can never be one: a link to nothing, a folder, a device
// or pipe; in one Dutch sentence with what to do. nullopt for a regular file or nothing at all.
std::optional<std::string> notADatabaseFile(const std::filesystem::path& file);

// DIR's database file, or nullopt after a message on err that tells how to create one, or why
// what is there (a link to nothing, a folder; DIR itself a file) can never be one.
// A server place passes as it is (the connection says what is wrong with it), named as shown.
std::optional<std::filesystem::path> existingDatabase(const DatabasePlace& place, std::ostream& err);

// What a command does with the database.
enum class Access {
    Write,      // it must write: a file the user cannot write is refused before anything is done
    Read,       // it only reads: the file is never written, so a read-only copy serves
    AsAllowed,  // the client list: writes where the file allows it, else opened as for Read
};

// The place's database: the SQLite file DIR/zurv.sqlite, or a connection to the server; either
// must hold the required tables (see engine::Database::open and connect) and every table and
// column of the suite's schema (requireSuiteSchema), checked before anything is written. For Access::Write an
// SQLite file that cannot be written gives EngineError (SQLITE_READONLY) in one Dutch sentence
// naming the file, why it cannot be written and what to do.
std::shared_ptr<engine::Database> openSuiteDatabase(const DatabasePlace& place,
                                                    std::span<const std::string_view> requiredTables = {},
                                                    Access access = Access::Write);

}  // namespace woning::host
