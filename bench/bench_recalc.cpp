// `zurv-host recalc` on a database of 100,000 clients (5 dwellings and 5 cost lines each) beside
// the floor it is measured against: all clients with every FORFAIT stale (each dwelling row is
// rewritten), all clients again (nothing left to change), and one
// client in the middle. Each run of ours is the whole command: opening the file, listing the
// clients, preparing, the groups, the summary.
//
// The floor is a bare set-based pass of the benchmark's own SQL (bench/BareRecalc.h) on a second
// database seeded alike, in the same process: before anything is timed both passes run on stale
// figures and their stored figures are compared; the benchmark stops when they differ. Then the
// physical floors: reading every row, and rewriting every derived value. Prints seconds, clients
// per second and ours / bare for stale and current figures (goal <= 1.3); on the PostgreSQL server
// too when one can run, ours only. Last, what a recalc of every client holds beyond SQLite's page
// cache with 100,000 clients and with 10,000, each in a fresh process (goal: flat).

#include "bench/BareRecalc.h"
#include "bench/BenchSupport.h"
#include "bench/RecalcMemory.h"
#include "engine/Database.h"
#include "host/HostCommands.h"
#include "host/Recalc.h"
#include "host/schema/Schema.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace woning;
using namespace woning::bench;

constexpr int clients = 100'000;
// The smaller database of the memory figure.
constexpr int fewerClients = 10'000;
constexpr std::int64_t middleClient = 50'000;

fs::path benchDir;
fs::path databaseDir;
fs::path bareDir;
fs::path fewerDir;
std::optional<host::DatabasePlace> serverPlace;

void createDatabase() {
    benchDir = makeBenchDir("woning-bench-recalc");
    databaseDir = benchDir / "klanten";
    bareDir = benchDir / "kaal";
    fewerDir = benchDir / "minder";
    for (const auto& [dir, count] : {std::pair{databaseDir, clients}, {bareDir, clients}, {fewerDir, fewerClients}}) {
        const fs::path file = host::initDatabase(dir, false);
        auto db = engine::Database::open(file);
        host::seedBulkClients(*db, count, rowsPerClient, rowsPerClient);
    }
    BenchDatabase server[] = {{"SERVERKLANTEN", clients, middleClient, {}, true}};
    createBenchDatabases(benchDir, server);
    if (!server[0].dsn.empty()) serverPlace = host::DatabasePlace::server(server[0].dsn);
}

std::shared_ptr<engine::Database> bareDatabase() { return host::openSuiteDatabase(host::DatabasePlace(bareDir)); }

void makeForfaitsStale(engine::Database& db) {
    // One statement over every dwelling of the bench: longer than a desk's statement may take.
    if (db.onServer()) db.keepSessionSetting("statement_timeout", "0");
    db.exec("UPDATE Woning SET FORFAIT = FORFAIT + 1");
}

void makeForfaitsStale(const host::DatabasePlace& place) { makeForfaitsStale(*host::openSuiteDatabase(place)); }

void recalc(benchmark::State& state, const host::DatabasePlace& place, const std::vector<std::int64_t>& ids,
            std::int64_t clientCount) {
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = host::recalcCommand(place, ids, out, err);
    if (exitCode != host::ExitOk) state.SkipWithError(("recalc failed: " + err.str()).c_str());
    state.counters["clients/s"] = benchmark::Counter(static_cast<double>(clientCount), benchmark::Counter::kIsRate);
}

void allClientsStale(benchmark::State& state, const host::DatabasePlace& place) {
    for (auto _ : state) {
        state.PauseTiming();
        makeForfaitsStale(place);
        state.ResumeTiming();
        recalc(state, place, {}, clients);
    }
}

void allClientsAgain(benchmark::State& state, const host::DatabasePlace& place) {
    for (auto _ : state) recalc(state, place, {}, clients);
}

void oneClient(benchmark::State& state, const host::DatabasePlace& place) {
    for (auto _ : state) recalc(state, place, {middleClient}, 1);
}

void bareAllStale(benchmark::State& state) {
    auto db = bareDatabase();
    for (auto _ : state) {
        state.PauseTiming();
        makeForfaitsStale(*db);
        state.ResumeTiming();
        bareRecalc(*db);
    }
}

void bareAllAgain(benchmark::State& state) {
    auto db = bareDatabase();
    for (auto _ : state) bareRecalc(*db);
}

void readFloor(benchmark::State& state) {
    auto db = bareDatabase();
    for (auto _ : state) benchmark::DoNotOptimize(readEveryRow(*db));
}

void rewriteFloor(benchmark::State& state) {
    auto db = bareDatabase();
    for (auto _ : state) rewriteEveryDerivedRow(*db);
}

// Both passes from the same stale figures; what they store must be the same before either is
// timed, or the ratio compares different work.
bool passesAgree() {
    makeForfaitsStale(host::DatabasePlace(databaseDir));
    std::ostringstream out, err;
    if (host::recalcCommand(host::DatabasePlace(databaseDir), {}, out, err) != host::ExitOk) {
        std::fprintf(stderr, "recalc failed: %s\n", err.str().c_str());
        return false;
    }
    auto bare = bareDatabase();
    makeForfaitsStale(*bare);
    bareRecalc(*bare);
    auto ours = host::openSuiteDatabase(host::DatabasePlace(databaseDir));
    auto attach = ours->prepare("ATTACH DATABASE ?1 AS other");
    attach.bind(1, engine::Value((bareDir / "zurv.sqlite").string()));
    attach.step();
    const std::string differences = differingFigures(*ours);
    ours->exec("DETACH DATABASE other");
    if (!differences.empty()) {
        std::fprintf(stderr, "the bare pass stores other figures than recalc: %s\n", differences.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], RecalcMemoryProbe) == 0) return recalcMemoryProbe(argv[2]);
    benchmark::Initialize(&argc, argv);
    createDatabase();
    if (!passesAgree()) return 1;
    std::vector<std::pair<std::string, host::DatabasePlace>> places{{"recalc", host::DatabasePlace(databaseDir)}};
    if (serverPlace) places.emplace_back("server/recalc", *serverPlace);
    const auto once = [](benchmark::internal::Benchmark* b) {
        b->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
    };
    for (const auto& [prefix, place] : places) {
        once(benchmark::RegisterBenchmark((prefix + "/all/stale").c_str(), allClientsStale, place));
        if (!place.onServer()) once(benchmark::RegisterBenchmark("bare/all/stale", bareAllStale));
        once(benchmark::RegisterBenchmark((prefix + "/all/again").c_str(), allClientsAgain, place));
        if (!place.onServer()) once(benchmark::RegisterBenchmark("bare/all/again", bareAllAgain));
        benchmark::RegisterBenchmark((prefix + "/one").c_str(), oneClient, place)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    once(benchmark::RegisterBenchmark("floor/read every row", readFloor));
    once(benchmark::RegisterBenchmark("floor/rewrite every derived row", rewriteFloor));
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto seconds = [&](const std::string& name) {
        const auto it = reporter.seconds.find(name + "/iterations:1/real_time");
        return it == reporter.seconds.end() ? 0.0 : it->second;
    };
    for (const auto& [prefix, place] : places) {
        const char* goal = place.onServer() ? "goal < 20 s" : "goal < 10 s";
        for (const char* run : {"/all/stale", "/all/again"}) {
            const std::string name = prefix + run;
            const double ours = seconds(name);
            if (ours <= 0) continue;
            std::printf("%-24s %d clients: %.2f s, %.0f clients/s (%s)", name.c_str(), clients, ours, clients / ours,
                        goal);
            const double bare = place.onServer() ? 0.0 : seconds(std::string("bare") + run);
            if (bare > 0) std::printf("; bare %.2f s, ours / bare %.2f (goal <= 1.3)", bare, ours / bare);
            std::printf("\n");
        }
        const auto one = reporter.seconds.find(prefix + "/one/real_time");
        if (one != reporter.seconds.end())
            std::printf("%-24s 1 client: %.2f ms\n", (prefix + "/one").c_str(), one->second * 1000);
    }
    std::printf("floors: read every row %.2f s, rewrite every derived row %.2f s\n", seconds("floor/read every row"),
                seconds("floor/rewrite every derived row"));

    // Both with every figure stale, so that each run writes every row it would.
    for (const fs::path& dir : {databaseDir, fewerDir}) makeForfaitsStale(host::DatabasePlace(dir));
    const long manyKb = recalcMemoryBeyondPageCache(databaseDir);
    const long fewerKb = recalcMemoryBeyondPageCache(fewerDir);
    if (manyKb > 0 && fewerKb > 0)
        std::printf("memory beyond the page cache: %d clients %.1f MB, %d clients %.1f MB, difference %.2f MB "
                    "(goal: flat)\n",
                    clients, manyKb / 1024.0, fewerClients, fewerKb / 1024.0, (manyKb - fewerKb) / 1024.0);
    else
        std::printf("memory beyond the page cache: the probe processes did not report\n");

    benchmark::Shutdown();
    engine::Session::instance().reset();
    stopBenchServer(benchDir);
    std::error_code ignored;
    fs::remove_all(benchDir, ignored);
    return 0;
}
