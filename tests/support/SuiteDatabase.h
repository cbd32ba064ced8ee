#pragma once

#include "TempAlias.h"
#include "engine/Value.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace woning::engine {
class Database;
}

namespace woning::testing {

// A throw-away suite database for one test: a TempAlias (alias ZURV13 in its own temp directory,
// on SQLite or on the test server) whose database holds every table and index of the suite and
// the country codes, and no client. Amounts on the server read back as exact decimals; the typed
// readers take them as numbers.
// Plain-SQL helpers read and write the same connection that the datasets of the alias use, so a
// test sees every post at once. Parameters are bound, in order, to the '?' of the statement.
class SuiteDatabase {
public:
    explicit SuiteDatabase(Backend backend = Backend::Sqlite);
    Backend backend() const { return alias_.backend(); }
    bool onServer() const { return alias_.onServer(); }

    TempAlias& alias() { return alias_; }
    const std::filesystem::path& dir() const { return alias_.dir(); }
    std::shared_ptr<engine::Database> database() const { return alias_.database(); }

    // Adds a client to Belplichtige (FISCAAL_PARTNER "J" or "N"; an empty partner name is NULL)
    // and returns its ID.
    int addClient(const std::string& name, const std::string& partnerName = "", bool fiscalPartner = false);

    // Runs one statement with bound parameters; without parameters, several statements may follow
    // each other.
    void exec(std::string_view sql, std::initializer_list<engine::Value> params = {}) const;

    // The first column of the first row. Throws std::runtime_error when there is no row, and, for
    // the typed readers, when the value is NULL (use isNull to check for an empty field) or of
    // another storage class (an INTEGER reads as a double for queryDouble).
    engine::Value queryValue(std::string_view sql, std::initializer_list<engine::Value> params = {}) const;
    std::int64_t queryInt(std::string_view sql, std::initializer_list<engine::Value> params = {}) const;
    double queryDouble(std::string_view sql, std::initializer_list<engine::Value> params = {}) const;
    std::string queryText(std::string_view sql, std::initializer_list<engine::Value> params = {}) const;
    bool isNull(std::string_view sql, std::initializer_list<engine::Value> params = {}) const;

private:
    TempAlias alias_;
};

}  // namespace woning::testing
