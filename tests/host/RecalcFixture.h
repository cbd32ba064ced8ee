#pragma once

#include "qtsupport/ProgramRun.h"

// What the tests of zurv-host recalc share: a suite database with helpers to fill a client, the
// command run in this process or as the real program, and a dump of the tables to compare.
#include "engine/Database.h"
#include "host/HostCommands.h"
#include "host/recalc/Recalc.h"
#include "support/SuiteDatabase.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace woning::host::recalctest {

using engine::Value;

inline Value whole(std::int64_t v) { return Value(v); }
inline Value real(double v) { return Value(v); }
inline Value text(const char* s) { return Value(std::string(s)); }
inline const Value empty;

// Every row of every table, each value with its storage class, so that a REAL rewritten as an
// INTEGER (or a value written again in another form) shows as a change. With a condition on ID,
// only the per-client tables, restricted to the rows it selects. The client search's index is
// left out: it holds nothing but copies of the names, in tables of FTS5's own without a rowid.
inline std::string dump(engine::Database& db, const char* idCondition = nullptr, std::optional<std::int64_t> id = {}) {
    std::vector<std::string> tables;
    {
        auto names =
            db.prepare(db.onServer() ? "SELECT tablename::text FROM pg_tables WHERE schemaname = current_schema() "
                                       "ORDER BY tablename"
                                     : "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                       "'Belplichtige!_Zoek%' ESCAPE '!' ORDER BY name");
        while (names.step()) tables.push_back(std::get<std::string>(names.column(0)));
    }
    // The conditions are written for SQLite; the server says IS NOT as IS DISTINCT FROM.
    std::string condition = idCondition ? idCondition : "";
    if (db.onServer())
        if (auto at = condition.find(" IS NOT "); at != std::string::npos)
            condition.replace(at, 8, " IS DISTINCT FROM ");
    std::string out;
    for (const std::string& table : tables) {
        bool perClient = false;
        for (const auto& column : db.tableColumns(table))
            perClient = perClient || column.name == "ID" || column.name == "id";
        if (idCondition && !perClient) continue;
        std::string sql = "SELECT * FROM " + engine::quoteIdentifier(table);
        if (idCondition) sql += " WHERE " + condition;
        auto rows = db.prepare(sql + " ORDER BY " + db.connection().rowKeyColumn(table));
        if (idCondition) rows.bind(1, Value(*id));
        out += table + "\n";
        while (rows.step()) {
            for (int c = 0; c < rows.columnCount(); ++c) {
                const Value v = rows.column(c);
                if (const auto* i = std::get_if<std::int64_t>(&v)) {
                    out += "i" + std::to_string(*i);
                } else if (const auto* d = std::get_if<double>(&v)) {
                    char number[40];
                    std::snprintf(number, sizeof number, "r%.17g", *d);
                    out += number;
                } else if (const auto* amount = std::get_if<engine::Currency>(&v)) {
                    out += "c" + amount->toString();
                } else if (const auto* s = std::get_if<std::string>(&v)) {
                    out += "t'" + *s + "'";
                } else {
                    out += "NULL";
                }
                out += '|';
            }
            out += '\n';
        }
    }
    return out;
}

using Output = testing::ProgramOutput;

// The lines of err that the command itself writes (progress lines start with "recalc:"; on a
// terminal a line may follow a redrawn progress line).
inline std::vector<std::string> messageLines(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        const auto start = line.rfind("zurv-host");
        if (start != std::string::npos) lines.push_back(line.substr(start));
    }
    return lines;
}

// The run stopped before its first commit because a lock of the whole database (SQLite's write
// lock, a server's table lock) was held past the wait: one line, naming the database.
inline void expectStoppedByALock(const Output& result, const std::string& database, int clients) {
    EXPECT_EQ(result.exitCode, ExitFailure);
    const std::vector<std::string> lines = messageLines(result.err);
    ASSERT_EQ(lines.size(), 1u) << result.err;
    EXPECT_EQ(lines[0].rfind("zurv-host recalc: afgebroken: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(database), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("is langer dan de wachttijd vergrendeld"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("0 van " + std::to_string(clients) + " klanten waren al vastgelegd"), std::string::npos)
        << lines[0];
    EXPECT_TRUE(result.out.empty()) << result.out;
}

struct Recalc : ::testing::Test {
    explicit Recalc(testing::Backend backend = testing::Backend::Sqlite) : suite(backend) {}
    // Where the command finds the suite: the directory, or the server by its connection string.
    DatabasePlace place() {
        return suite.onServer() ? DatabasePlace::server(suite.alias().dsn()) : DatabasePlace(suite.dir());
    }
    int client(const char* name) { return suite.addClient(name); }
    void dwelling(int id, const char* label, double cat, const Value& woz, const Value& perc, const Value& van,
                  const Value& tot, const Value& forfait) {
        suite.exec(
            "INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {whole(id), real(cat), text(label), woz, perc, van, tot, forfait});
    }
    // A full year at 100 % of 1,500,000, stored as the earlier rule had it: 6,360 + 1.55 % of the
    // excess = 13,490; the current rule gives 6,240 + 7,130 = 13,370.
    void oldRuleDwelling(int id) {
        dwelling(id, "oud", 1, real(1'500'000), real(100), text("2013-01-01"), text("2013-12-31"), real(13'490));
    }
    void cost(int id, double cat, double saldo, double kosten) {
        suite.exec("INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, ?, 'lening', ?, ?)",
                   {whole(id), real(cat), real(saldo), real(kosten)});
    }
    double number(const char* sql, int id) { return suite.queryDouble(sql, {whole(id)}); }
    bool isNull(const char* sql, int id) { return suite.isNull(sql, {whole(id)}); }

    // The command in this process, with the output it gives.
    Output recalc(std::vector<std::int64_t> ids) {
        std::ostringstream out;
        std::ostringstream err;
        const int exitCode = recalcCommand(place(), ids, out, err);
        return {exitCode, out.str(), err.str()};
    }
    std::string dumpAll() { return dump(*suite.database()); }

    testing::SuiteDatabase suite;
};

// The same on each backend: the tests whose data both can hold.
struct RecalcOnBackends : Recalc, ::testing::WithParamInterface<testing::Backend> {
    RecalcOnBackends() : Recalc(GetParam()) {}
    void SetUp() override { WONING_REQUIRE_BACKEND(GetParam()); }
};

// The real program, as a user runs it.
// Before exec, the child runs asChild (as root: drops to another user).
inline Output runProgram(const QStringList& args,
                         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                         std::function<void()> asChild = {}) {
    return testing::runProgram(QStringLiteral(ZURV_HOST_PATH), args, env, std::move(asChild));
}

inline QString arg(std::int64_t id) { return QString::number(id); }

}  // namespace woning::host::recalctest
