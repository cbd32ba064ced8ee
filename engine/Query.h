#pragma once

#include "engine/Currency.h"
#include "engine/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace woning::engine {

class Database;

// A statement in the module's dialect (see LocalSql.h), with named parameters bound by name
// without regard to case. open() runs a SELECT and reads its rows; execSql() runs a command.
// The translated statement is prepared once per distinct text and reused.
class Query {
public:
    explicit Query(std::string componentName);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    const std::string& name() const { return name_; }
    void setAlias(std::string alias);
    const std::string& alias() const { return alias_; }

    // The statement text as lines (SQL.Clear / SQL.Add); changing it closes the query.
    void clearSql();
    void addSql(std::string line);
    std::string sqlText() const;  // lines joined by '\n'

    // Parameters keep their values across text changes when the name stays.
    void setParamInteger(std::string_view name, std::int64_t value);
    void setParamCurrency(std::string_view name, Currency value);
    void setParam(std::string_view name, const Value& value);

    void open();
    void close();
    bool isOpen() const { return open_; }
    bool eof() const;
    void next();
    // Current row's column by name (case-insensitive); null reads as 0 through asCurrency.
    Value value(std::string_view column) const;
    Currency asCurrency(std::string_view column) const;
    bool isNull(std::string_view column) const;

    // Runs a command; returns the number of rows changed.
    int execSql();

    // Opens the query for a scope and closes it when the scope ends, however it ends, so that a
    // failed read leaves no statement open on the connection (one inside a transaction that is
    // being rolled back, say).
    class ScopedOpen {
    public:
        explicit ScopedOpen(Query& query) : query_(query) { query_.open(); }
        ~ScopedOpen() { query_.close(); }
        ScopedOpen(const ScopedOpen&) = delete;
        ScopedOpen& operator=(const ScopedOpen&) = delete;

    private:
        Query& query_;
    };

    // The connection the query runs on (for a transaction around several statements).
    Database& database();

private:
    struct Impl;
    std::string name_;
    std::string alias_;
    std::vector<std::string> lines_;
    bool open_ = false;
    std::unique_ptr<Impl> impl_;
};

}  // namespace woning::engine
