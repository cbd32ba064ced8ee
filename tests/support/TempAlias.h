#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace woning::engine {
class Database;
}

namespace woning::testing {

// A throw-away alias "ZURV13" for one test: a fresh temporary directory holding an aliases file
// ([ZURV13] PATH=<dir>) that ZURV_ALIASES names, and an empty WAL database DIR/zurv.sqlite. The
// session's cached connections are dropped on construction and destruction, so every test starts
// from its own file; the destructor removes the directory and restores ZURV_ALIASES.
class TempAlias {
public:
    static constexpr const char* Alias = "ZURV13";

    TempAlias();
    ~TempAlias();
    TempAlias(const TempAlias&) = delete;
    TempAlias& operator=(const TempAlias&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path databaseFile() const { return dir_ / "zurv.sqlite"; }
    std::filesystem::path aliasesFile() const { return dir_ / "aliases.ini"; }
    // The session's connection of the alias (the one datasets and queries use).
    std::shared_ptr<engine::Database> database() const;
    // Runs plain SQL (schema, seed rows) on that connection.
    void exec(std::string_view sql) const;

private:
    std::filesystem::path dir_;
    bool hadPreviousAliases_ = false;
    std::string previousAliases_;
};

}  // namespace woning::testing
