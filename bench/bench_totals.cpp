// The two category totals runs through the engine's Query, against the same statements prepared
// once and run bare on the SQLite C API, on a database of 100,000 clients and on one of a single
// client (5 dwellings and 5 cost lines each). After the runs it prints ours/bare (goal <= 1.5) and
// 100k/1 (goal about 1): a run must cost the same whatever the number of other clients.

#include "bench/BenchSupport.h"
#include "calc/CategoryTotals.h"
#include "engine/Database.h"
#include "engine/LocalSql.h"
#include "engine/Query.h"
#include "engine/Session.h"
#include "engine/StoredValueCheck.h"
#include "host/schema/Schema.h"
#include "tests/support/NullDoubles.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace woning;
using namespace woning::bench;

BenchDatabase databases[] = {
    {"BENCH100K", 100'000, 50'000, {}},
    {"BENCH1", 1, 1, {}},
    // The same on the PostgreSQL server, when one can run (see BenchSupport.h).
    {"SERVER100K", 100'000, 50'000, {}, true},
    {"SERVER1", 1, 1, {}, true},
};

fs::path benchDir;

void runOurs(benchmark::State& state, calc::TotalsRun run, const BenchDatabase& db) {
    engine::Query query("Qry_Totalen");
    query.setAlias(db.alias);
    testing::NoProgress progress;
    for (auto _ : state) {
        bool current = false;
        calc::runTotals(run, query, db.clientId, current, progress);
    }
}

void check(int rc, sqlite3* db, int expected = SQLITE_OK) {
    if (rc != expected) throw std::runtime_error(sqlite3_errmsg(db));
}

// The same statement texts, translated once, prepared once, bound by name; the same connection
// settings as the engine's (WAL, synchronous=FULL), the same check of the client's stored values
// and the same one transaction per run.
void runBare(benchmark::State& state, calc::TotalsRun run, const BenchDatabase& db) {
    sqlite3* connection = nullptr;
    check(sqlite3_open_v2(db.file.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr), connection);
    check(sqlite3_exec(connection, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr),
          connection);
    sqlite3_busy_timeout(connection, engine::Session::BusyTimeoutMs);

    struct Pair {
        sqlite3_stmt* sum;
        sqlite3_stmt* update;
    };
    auto prepare = [&](const std::array<std::string, 2>& lines) {
        std::string sql = engine::translateLocalSql(lines[0] + "\n" + lines[1]).text;
        sqlite3_stmt* stmt = nullptr;
        check(sqlite3_prepare_v2(connection, sql.c_str(), -1, &stmt, nullptr), connection);
        return stmt;
    };
    std::vector<Pair> statements;
    for (const calc::TotalsMapping& mapping : calc::totalsMappings(run))
        statements.push_back({prepare(calc::sumStatement(run, mapping)), prepare(calc::updateStatement(mapping))});

    // The run refuses text among the client's rows before it commits; so does the bare run.
    sqlite3_stmt* storedCheck = nullptr;
    check(sqlite3_prepare_v2(connection,
                             engine::storedNumbersCheckSql(calc::totalsTable(run), calc::summedColumns(run)).c_str(),
                             -1, &storedCheck, nullptr),
          connection);

    for (auto _ : state) {
        check(sqlite3_exec(connection, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), connection);
        for (const Pair& p : statements) {
            check(sqlite3_bind_int64(p.sum, sqlite3_bind_parameter_index(p.sum, ":IDD"), db.clientId), connection);
            check(sqlite3_step(p.sum), connection, SQLITE_ROW);
            double sum = sqlite3_column_double(p.sum, 0);
            sqlite3_reset(p.sum);
            check(sqlite3_bind_double(p.update, sqlite3_bind_parameter_index(p.update, ":TEMP"), sum), connection);
            check(sqlite3_bind_int64(p.update, sqlite3_bind_parameter_index(p.update, ":IDD"), db.clientId),
                  connection);
            check(sqlite3_step(p.update), connection, SQLITE_DONE);
            sqlite3_reset(p.update);
        }
        check(sqlite3_bind_int64(storedCheck, 1, db.clientId), connection);
        check(sqlite3_step(storedCheck), connection, SQLITE_DONE);
        sqlite3_reset(storedCheck);
        check(sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr), connection);
    }
    sqlite3_finalize(storedCheck);
    for (const Pair& p : statements) {
        sqlite3_finalize(p.sum);
        sqlite3_finalize(p.update);
    }
    sqlite3_close(connection);
}

std::string name(const char* run, const char* how, const BenchDatabase& db) {
    return std::string(run) + "/" + how + "/" + db.alias;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchDir = makeBenchDir("woning-bench");
    createBenchDatabases(benchDir, databases);
    for (const BenchDatabase& db : databases) {
        if (db.server && db.dsn.empty()) continue;
        for (auto [label, run] : {std::pair{"dwelling", calc::TotalsRun::Dwelling}, {"cost", calc::TotalsRun::Cost}}) {
            benchmark::RegisterBenchmark(name(label, "ours", db).c_str(), runOurs, run, db)
                ->Unit(benchmark::kMicrosecond);
            // The bare runs are SQLite's own statements.
            if (!db.server)
                benchmark::RegisterBenchmark(name(label, "bare", db).c_str(), runBare, run, db)
                    ->Unit(benchmark::kMicrosecond);
        }
    }
    // Colours only on a terminal, as the library's own reporter does.
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto& t = reporter.seconds;
    for (const char* run : {"dwelling", "cost"}) {
        for (const BenchDatabase& db : databases) {
            double ours = t[name(run, "ours", db)];
            double bare = t[name(run, "bare", db)];
            if (bare > 0) std::printf("%-8s run, %-9s ours/bare = %.2f (goal <= 1.5)\n", run, db.alias, ours / bare);
        }
        double big = t[name(run, "ours", databases[0])];
        double one = t[name(run, "ours", databases[1])];
        if (one > 0) std::printf("%-8s run, ours      100k/1    = %.2f (goal ~1)\n", run, big / one);
        const double serverBig = t[name(run, "ours", databases[2])];
        const double serverOne = t[name(run, "ours", databases[3])];
        if (serverOne > 0) std::printf("%-8s run, server    100k/1    = %.2f (goal ~1)\n", run, serverBig / serverOne);
    }
    benchmark::Shutdown();
    engine::Session::instance().reset();
    stopBenchServer(benchDir);
    std::error_code ignored;
    fs::remove_all(benchDir, ignored);
    return 0;
}
