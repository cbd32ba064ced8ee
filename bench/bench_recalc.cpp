// `zurv-host recalc` on a database of 100,000 clients (5 dwellings and 5 cost lines each): all
// clients with every FORFAIT stale (each dwelling row is rewritten), all clients again (nothing
// left to change but the totals, the idempotent rerun), and one client in the middle. Each run is
// the whole command: opening the file, listing the clients, preparing, the groups, the summary.
// Prints seconds and clients per second; goal: all clients in under 10 s (on the PostgreSQL server,
// when one can run: under 20 s).

#include "bench/BenchSupport.h"
#include "engine/Database.h"
#include "host/HostCommands.h"
#include "host/Recalc.h"
#include "host/schema/Schema.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
constexpr std::int64_t middleClient = 50'000;

fs::path benchDir;
fs::path databaseDir;
std::optional<host::DatabasePlace> serverPlace;

void createDatabase() {
    benchDir = makeBenchDir("woning-bench-recalc");
    databaseDir = benchDir / "klanten";
    const fs::path file = host::initDatabase(databaseDir, false);
    auto db = engine::Database::open(file);
    host::seedBulkClients(*db, clients, rowsPerClient, rowsPerClient);
    BenchDatabase server[] = {{"SERVERKLANTEN", clients, middleClient, {}, true}};
    createBenchDatabases(benchDir, server);
    if (!server[0].dsn.empty()) serverPlace = host::DatabasePlace::server(server[0].dsn);
}

// Every dwelling one euro off, as after a change of the rule: the next recalc rewrites each row.
void makeForfaitsStale(const host::DatabasePlace& place) {
    host::openSuiteDatabase(place)->exec("UPDATE Woning SET FORFAIT = FORFAIT + 1");
}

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

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    createDatabase();
    std::vector<std::pair<std::string, host::DatabasePlace>> places{{"recalc", host::DatabasePlace(databaseDir)}};
    if (serverPlace) places.emplace_back("server/recalc", *serverPlace);
    for (const auto& [prefix, place] : places) {
        benchmark::RegisterBenchmark((prefix + "/all/stale").c_str(), allClientsStale, place)
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((prefix + "/all/again").c_str(), allClientsAgain, place)
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((prefix + "/one").c_str(), oneClient, place)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    for (const auto& [prefix, place] : places) {
        const char* goal = place.onServer() ? "goal < 20 s" : "goal < 10 s";
        for (const char* run : {"/all/stale", "/all/again"}) {
            const std::string name = prefix + run;
            const auto it = reporter.seconds.find(name + "/iterations:1/real_time");
            if (it == reporter.seconds.end() || it->second <= 0) continue;
            std::printf("%-24s %d clients: %.2f s, %.0f clients/s (%s)\n", name.c_str(), clients, it->second,
                        clients / it->second, goal);
        }
        const auto one = reporter.seconds.find(prefix + "/one/real_time");
        if (one != reporter.seconds.end())
            std::printf("%-24s 1 client: %.2f ms\n", (prefix + "/one").c_str(), one->second * 1000);
    }

    benchmark::Shutdown();
    engine::Session::instance().reset();
    stopBenchServer(benchDir);
    std::error_code ignored;
    fs::remove_all(benchDir, ignored);
    return 0;
}
