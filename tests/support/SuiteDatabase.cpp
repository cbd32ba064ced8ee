/*
 * Builds the suite's schema and country codes in a temporary alias and runs plain SQL against it.
 * Every helper asks the alias for its connection again, then binds its parameters by position. The
 * typed readers all go through queryValue and differ in which variant alternatives they accept; a
 * mismatch ends in an exception that carries the SQL text.
 */
#include "SuiteDatabase.h"

#include "engine/Database.h"
#include "host/schema/Schema.h"

#include <stdexcept>
#include <variant>

namespace woning::testing {

using engine::Value;

namespace {

// Being noreturn, it lets the typed readers end in a call to it without a return value.
[[noreturn]] void fail(std::string_view sql, const char* problem) {
    throw std::runtime_error(std::string(problem) + ": " + std::string(sql));
}

}  // namespace

// With no server to reach, the object is still constructed but has no schema, so a test must check
// for that before using any helper.
SuiteDatabase::SuiteDatabase(Backend backend) : alias_(backend) {
    if (alias_.onServer() && alias_.dsn().empty()) return;  // no server here: the test skips
    auto db = alias_.database();
    host::createSuiteSchema(*db);
    host::seedLandcodes(*db);
}

int SuiteDatabase::addClient(const std::string& name, const std::string& partnerName, bool fiscalPartner) {
    exec("INSERT INTO Belplichtige (CORRESP_NAAM, P_NAAM, FISCAAL_PARTNER) VALUES (?, ?, ?)",
         {Value(name), partnerName.empty() ? Value() : Value(partnerName),
          Value(std::string(fiscalPartner ? "J" : "N"))});
    // The id belongs to the connection's latest insert, so it has to be read before anything else
    // is inserted there.
    return static_cast<int>(database()->lastInsertRowId());
}

void SuiteDatabase::exec(std::string_view sql, std::initializer_list<Value> params) const {
    auto db = database();
    // A prepared statement is needed just for binding; the plain path takes the text whole, which
    // is what lets a script of several statements through.
    if (params.size() == 0) {
        db->exec(sql);
        return;
    }
    auto statement = db->prepare(sql);
    // Parameter positions count from 1, while the result columns read in queryValue count from 0.
    int index = 1;
    for (const Value& param : params) statement.bind(index++, param);
    // Stepping to the end completes the statement; rows it returns are discarded.
    while (statement.step()) {
    }
}

Value SuiteDatabase::queryValue(std::string_view sql, std::initializer_list<Value> params) const {
    auto statement = database()->prepare(sql);
    int index = 1;
    for (const Value& param : params) statement.bind(index++, param);
    // Later rows are not looked at, so a query matching several rows needs an ORDER BY to give a
    // definite answer.
    if (!statement.step()) fail(sql, "no row");
    return statement.column(0);
}

std::int64_t SuiteDatabase::queryInt(std::string_view sql, std::initializer_list<Value> params) const {
    const Value value = queryValue(sql, params);
    // The match is on the stored type, without conversion: a double 3.0 is refused here, though
    // queryDouble would accept an integer 3.
    if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
    fail(sql, engine::isNull(value) ? "NULL where an integer was expected" : "not an INTEGER");
}

double SuiteDatabase::queryDouble(std::string_view sql, std::initializer_list<Value> params) const {
    const Value value = queryValue(sql, params);
    if (const auto* d = std::get_if<double>(&value)) return *d;
    // Exact decimals arrive as Currency and are converted, so one expectation can serve both
    // backends.
    if (const auto* c = std::get_if<engine::Currency>(&value)) return c->toDouble();
    if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    fail(sql, engine::isNull(value) ? "NULL where a number was expected" : "not a number");
}

std::string SuiteDatabase::queryText(std::string_view sql, std::initializer_list<Value> params) const {
    const Value value = queryValue(sql, params);
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    fail(sql, engine::isNull(value) ? "NULL where a text was expected" : "not a TEXT");
}

bool SuiteDatabase::isNull(std::string_view sql, std::initializer_list<Value> params) const {
    return engine::isNull(queryValue(sql, params));
}

}  // namespace woning::testing
