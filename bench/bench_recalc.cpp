// `zurv-host recalc` on a database of 100,000 clients (5 dwellings and 5 cost lines each) beside
// the floor it is measured against: all clients with every FORFAIT stale (each dwelling row is
// rewritten), all clients again (nothing left to change), and one client in the middle. Each run of ours is the whole command: opening the file, listing the
// clients, preparing, the groups, the summary.
//
// The floor is a bare set-based pass of the benchmark's own SQL (bench/BareRecalc.h) on a second
// database seeded alike, in the same process: before anything is timed both passes run on stale
// figures and their stored figures are compared; the benchmark stops when they differ. Then the
// physical floors: reading every row, and rewriting every derived value. Prints seconds, clients
// per second and ours / bare for stale and current figures (goal <= 1.0 on SQLite, <= 1.3 on the
// server). All of it on SQLite and, when one can run (bench/BenchSupport.h), on the PostgreSQL
// server too: there the two databases are two schemas of one server database, the bare pass is
// the same SQL in the server's dialect, and every timed run starts from vacuumed tables and a
// fresh checkpoint. Last, what a recalc of
// every client holds beyond SQLite's page cache with 100,000 clients and with 10,000, each in a
// fresh process (goal: flat).

#include "bench/BareRecalc.h"
#include "bench/BenchSupport.h"
#include "bench/RecalcMemory.h"
#include "engine/Database.h"
#include "engine/Text.h"
#include "host/HostCommands.h"
#include "host/recalc/Recalc.h"
#include "host/schema/Schema.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace woning;
using namespace woning::bench;

constexpr int clients = 100'000;
// The smaller database of the memory figure.
constexpr int fewerClients = 10'000;
constexpr std::int64_t middleClient = 50'000;

// One backend's two databases seeded alike: ours for `zurv-host recalc`, bare for the bare pass
// and the floors. The names say where in one connection each one's tables are for the comparison
// (SQLite's main and attached database, the server's schemas); the prefix starts the benchmarks'
// names.
struct Backend {
    std::string prefix;
    host::DatabasePlace ours;
    host::DatabasePlace bare;
    std::string oursName;
    std::string bareName;
};

fs::path benchDir;
std::vector<Backend> backends;
fs::path fewerDir;

void createDatabases() {
    benchDir = makeBenchDir("woning-bench-recalc");
    const fs::path databaseDir = benchDir / "klanten";
    const fs::path bareDir = benchDir / "kaal";
    fewerDir = benchDir / "minder";
    for (const auto& [dir, count] : {std::pair{databaseDir, clients}, {bareDir, clients}, {fewerDir, fewerClients}}) {
        const fs::path file = host::initDatabase(dir, false);
        auto db = engine::Database::open(file);
        host::seedBulkClients(*db, count, rowsPerClient, rowsPerClient);
    }
    backends.push_back({"", databaseDir, bareDir, "main", "other"});
    BenchDatabase server[] = {{"SERVERKLANTEN", clients, middleClient, {}, true},
                              {"SERVERKAAL", clients, middleClient, {}, true}};
    createBenchDatabases(benchDir, server);
    if (!server[0].dsn.empty())
        backends.push_back({"server/", host::DatabasePlace::server(server[0].dsn),
                            host::DatabasePlace::server(server[1].dsn), engine::text::lower(server[0].alias),
                            engine::text::lower(server[1].alias)});
}

// One statement over every row of the bench may take longer than a desk's statement may.
std::shared_ptr<engine::Database> openUnlimited(const host::DatabasePlace& place) {
    auto db = host::openSuiteDatabase(place);
    if (db->onServer()) db->keepSessionSetting("statement_timeout", "0");
    return db;
}

void makeForfaitsStale(engine::Database& db) { db.exec("UPDATE Woning SET FORFAIT = FORFAIT + 1"); }

void makeForfaitsStale(const host::DatabasePlace& place) { makeForfaitsStale(*openUnlimited(place)); }

// On the server every timed run starts from vacuumed tables and a fresh checkpoint, so that no run
// pays for the dead rows or the dirty pages of the runs before it: an autovacuum or a checkpoint
// that fell inside one run or the other moved the server's ratios by half. A role that may not
// checkpoint (WONING_BENCH_SERVER's user need not be a superuser) runs without, and is told so.
void settle(engine::Database& db) {
    if (!db.onServer()) return;
    std::string tables;
    for (const char* table : recalcTables) tables += std::string(tables.empty() ? "" : ", ") + table;
    db.exec("VACUUM ANALYZE " + tables);
    try {
        db.exec("CHECKPOINT");
    } catch (const std::exception& error) {
        static bool told = false;
        if (!std::exchange(told, true)) std::fprintf(stderr, "server runs without a checkpoint: %s\n", error.what());
    }
}

enum class Figures { Stale, Current };

// Readies a timed run, outside its time.
void ready(engine::Database& db, Figures figures) {
    if (figures == Figures::Stale) makeForfaitsStale(db);
    settle(db);
}

void recalc(benchmark::State& state, const host::DatabasePlace& place, const std::vector<std::int64_t>& ids,
            std::int64_t clientCount) {
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = host::recalcCommand(place, ids, out, err);
    if (exitCode != host::ExitOk) state.SkipWithError(("recalc failed: " + err.str()).c_str());
    state.counters["clients/s"] = benchmark::Counter(static_cast<double>(clientCount), benchmark::Counter::kIsRate);
}

void allClients(benchmark::State& state, const host::DatabasePlace& place, Figures figures) {
    for (auto _ : state) {
        state.PauseTiming();
        ready(*openUnlimited(place), figures);
        state.ResumeTiming();
        recalc(state, place, {}, clients);
    }
}

void oneClient(benchmark::State& state, const host::DatabasePlace& place) {
    for (auto _ : state) recalc(state, place, {middleClient}, 1);
}

void bareAll(benchmark::State& state, const host::DatabasePlace& place, Figures figures) {
    auto db = openUnlimited(place);
    for (auto _ : state) {
        state.PauseTiming();
        ready(*db, figures);
        state.ResumeTiming();
        bareRecalc(*db);
    }
}

// A physical floor: one pass of its own over the bare database, each from settled tables.
void floorPass(benchmark::State& state, const host::DatabasePlace& place, void (*pass)(engine::Database&)) {
    auto db = openUnlimited(place);
    for (auto _ : state) {
        state.PauseTiming();
        settle(*db);
        state.ResumeTiming();
        pass(*db);
    }
}

void readFloor(engine::Database& db) { benchmark::DoNotOptimize(readEveryRow(db)); }

// Both passes from the same stale figures; what they store must be the same before either is
// timed, or the ratio compares different work.
std::string differingPasses(const Backend& backend) {
    makeForfaitsStale(backend.ours);
    std::ostringstream out, err;
    if (host::recalcCommand(backend.ours, {}, out, err) != host::ExitOk) return "recalc failed: " + err.str();
    auto bare = openUnlimited(backend.bare);
    makeForfaitsStale(*bare);
    bareRecalc(*bare);
    auto db = openUnlimited(backend.ours);
    if (db->onServer()) return differingFigures(*db, backend.oursName, backend.bareName);
    auto attach = db->prepare("ATTACH DATABASE ?1 AS other");
    attach.bind(1, engine::Value((backend.bare.dir / host::DatabaseFileName).string()));
    attach.step();
    const std::string differences = differingFigures(*db, backend.oursName, backend.bareName);
    db->exec("DETACH DATABASE other");
    return differences;
}

bool passesAgree(const Backend& backend) {
    std::string differences;
    try {
        differences = differingPasses(backend);
    } catch (const std::exception& error) {
        differences = std::string("the comparison failed: ") + error.what();
    }
    if (differences.empty()) return true;
    std::fprintf(stderr, "the bare pass stores other figures than %srecalc: %s\n", backend.prefix.c_str(),
                 differences.c_str());
    return false;
}

// Stops the server the benchmark started and removes its folder, after a run and after a stop.
void removeDatabases() { removeBenchDir(benchDir); }

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], RecalcMemoryProbe) == 0) return recalcMemoryProbe(argv[2]);
    benchmark::Initialize(&argc, argv);
    createDatabases();
    for (const Backend& backend : backends) {
        if (!passesAgree(backend)) {
            removeDatabases();
            return 1;
        }
    }
    const auto once = [](benchmark::internal::Benchmark* b) {
        b->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
    };
    for (const Backend& b : backends) {
        const std::string& p = b.prefix;
        once(benchmark::RegisterBenchmark((p + "recalc/all/stale").c_str(), allClients, b.ours, Figures::Stale));
        once(benchmark::RegisterBenchmark((p + "bare/all/stale").c_str(), bareAll, b.bare, Figures::Stale));
        once(benchmark::RegisterBenchmark((p + "recalc/all/again").c_str(), allClients, b.ours, Figures::Current));
        once(benchmark::RegisterBenchmark((p + "bare/all/again").c_str(), bareAll, b.bare, Figures::Current));
        benchmark::RegisterBenchmark((p + "recalc/one").c_str(), oneClient, b.ours)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        once(benchmark::RegisterBenchmark((p + "floor/read every row").c_str(), floorPass, b.bare, readFloor));
        once(benchmark::RegisterBenchmark((p + "floor/rewrite every derived row").c_str(), floorPass, b.bare,
                                              rewriteEveryDerivedRow));
    }
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto seconds = [&](const std::string& name) {
        const auto it = reporter.seconds.find(name + "/iterations:1/real_time");
        return it == reporter.seconds.end() ? 0.0 : it->second;
    };
    for (const Backend& b : backends) {
        const std::string& p = b.prefix;
        const char* goal = b.ours.onServer() ? "goal < 20 s" : "goal < 10 s";
        for (const char* run : {"/all/stale", "/all/again"}) {
            const std::string name = p + "recalc" + run;
            const double ours = seconds(name);
            if (ours <= 0) continue;
            std::printf("%-24s %d clients: %.2f s, %.0f clients/s (%s)", name.c_str(), clients, ours, clients / ours,
                        goal);
            const double bare = seconds(p + "bare" + run);
            if (bare > 0)
                std::printf("; bare %.2f s, ours / bare %.2f (goal <= %s)", bare, ours / bare,
                            b.ours.onServer() ? "1.3" : "1.0");
            std::printf("\n");
        }
        const auto one = reporter.seconds.find(p + "recalc/one/real_time");
        if (one != reporter.seconds.end())
            std::printf("%-24s 1 client: %.2f ms\n", (p + "recalc/one").c_str(), one->second * 1000);
        std::printf("%sfloors: read every row %.2f s, rewrite every derived row %.2f s\n", p.c_str(),
                    seconds(p + "floor/read every row"), seconds(p + "floor/rewrite every derived row"));
    }

    // Both with every figure stale, so that each run writes every row it would.
    const fs::path& databaseDir = backends.front().ours.dir;
    for (const fs::path& dir : {databaseDir, fewerDir}) makeForfaitsStale(host::DatabasePlace(dir));
    const long manyKb = recalcMemoryBeyondPageCache(databaseDir);
    const long fewerKb = recalcMemoryBeyondPageCache(fewerDir);
    if (manyKb > 0 && fewerKb > 0)
        std::printf(
            "memory beyond the page cache: %d clients %.1f MB, %d clients %.1f MB, difference %.2f MB "
            "(goal: flat)\n",
            clients, manyKb / 1024.0, fewerClients, fewerKb / 1024.0, (manyKb - fewerKb) / 1024.0);
    else
        std::printf("memory beyond the page cache: the probe processes did not report\n");

    benchmark::Shutdown();
    removeDatabases();
    return 0;
}
