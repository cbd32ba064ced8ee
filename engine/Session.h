#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace woning::engine {

class Database;

// Aliases and connections of the process. An alias names a directory, whose tables live in
// DIR/zurv.sqlite (key PATH; DRIVER=sqlite or no DRIVER), or a PostgreSQL database (DRIVER=postgresql,
// DSN= a libpq connection string without a password). Aliases come from the INI file named by
// ZURV_ALIASES, else the per-user configuration folder's zurv/aliases.ini (section per alias).
class Session {
public:
    static Session& instance();

    // What an alias names; nullopt when the alias is unknown or names neither a directory nor a
    // server.
    struct AliasTarget {
        bool server = false;
        std::filesystem::path directory;  // SQLite
        std::string dsn;                  // server
    };
    std::optional<AliasTarget> aliasTarget(const std::string& alias) const;
    // The alias's directory, or nullopt when the alias is unknown (alias description). For a
    // server alias, which has no directory, the server as messages name it
    // ("PostgreSQL-server host=... dbname=..."), never a secret of its connection string.
    std::optional<std::filesystem::path> aliasDirectory(const std::string& alias) const;
    // The INI file aliases are read from.
    static std::filesystem::path aliasesFile();

    // The one connection of the alias (opened on first use: WAL, synchronous=FULL, busy timeout;
    // for reading only where the user cannot write the file or its folder, see
    // Database::openAsAllowed; or connected to the server). Throws EngineError for an unknown alias, a missing database
    // file, a file that is not the one HostDatabaseVariable names, or a server that cannot be
    // reached.
    std::shared_ptr<Database> database(const std::string& alias);
    // The connection a table of the alias is opened on. While a table opened this way is still
    // open (a copy of the pointer it got is held), a table opened next on the same alias joins
    // its connection without looking the alias up again: the tables that are open together stay
    // on one database, even when a host points the alias elsewhere meanwhile. Once the last of
    // them lets go, the next open looks the alias up as database() does. reset() and a fork let
    // go of them all for the tables opened after.
    std::shared_ptr<Database> tableDatabase(const std::string& alias);
    // Tables every alias's database must hold before a connection to it is made (see
    // Database::open); the data module names the suite's tables. Adds to those named before.
    void requireTables(std::span<const std::string_view> tables);

    // Drops cached connections (tests, and a host that repoints an alias) and the required tables,
    // which the next data module names again. Open datasets keep their connections.
    void reset();

    // Where the engine keeps its control file for shared access. SQLite needs none (its locks live
    // in the database file); the directory is kept and reported.
    void setControlDirectory(std::string directory) { controlDirectory_ = std::move(directory); }
    const std::string& controlDirectory() const { return controlDirectory_; }

    // The file of an alias's tables inside the alias directory.
    static constexpr const char* DatabaseFileName = "zurv.sqlite";

    // A host that has opened the database itself names it in this variable of its process: the
    // SQLite file, or "postgresql:" and the connection string it connected with. An alias whose
    // database is another one is then refused (Session::database), so the module never writes a
    // client's figures into another database than the host shows.
    static constexpr const char* HostDatabaseVariable = "ZURV_HOST_DATABASE";

    // Milliseconds a write waits for another connection's lock before it fails.
    static constexpr int BusyTimeoutMs = 3000;

private:
    Session() = default;
    struct Cache;
    std::string controlDirectory_;
    std::vector<std::string> requiredTables_;
    std::shared_ptr<Cache> cache_;
};

}  // namespace woning::engine
