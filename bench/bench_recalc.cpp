// `zurv-host recalc` on a database of 100,000 clients (5 dwellings and 5 cost lines each): all
// clients with every FORFAIT stale (each dwelling row is rewritten), all clients again (nothing
// left to change but the totals, the idempotent rerun), and one client in the middle. Each run is
// the whole command: opening the file, listing the clients, preparing, the groups, the summary.
// Prints seconds and clients per second; goal: all clients in under 10 s.

#include "bench/BenchSupport.h"
#include "data/engine/Database.h"
#include "host/HostCommands.h"
#include "host/Recalc.h"
#include "host/schema/Schema.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace woning;
using namespace woning::bench;

constexpr int clients = 100'000;
constexpr std::int64_t middleClient = 50'000;

fs::path benchDir;
fs::path databaseDir;

void createDatabase() {
    benchDir = makeBenchDir("woning-bench-recalc");
    databaseDir = benchDir / "klanten";
    const fs::path file = host::initDatabase(databaseDir, false);
    auto db = engine::Database::open(file);
    host::seedBulkClients(*db, clients, rowsPerClient, rowsPerClient);
}

// Every dwelling one euro off, as after a change of the rule: the next recalc rewrites each row.
void makeForfaitsStale() {
    auto db = engine::Database::open(databaseDir / host::DatabaseFileName);
    db->exec("UPDATE Woning SET FORFAIT = FORFAIT + 1");
}

void recalc(benchmark::State& state, const std::vector<std::int64_t>& ids, std::int64_t clientCount) {
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = host::recalcCommand(databaseDir, ids, out, err);
    if (exitCode != host::ExitOk) state.SkipWithError(("recalc failed: " + err.str()).c_str());
    state.counters["clients/s"] = benchmark::Counter(static_cast<double>(clientCount), benchmark::Counter::kIsRate);
}

void allClientsStale(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        makeForfaitsStale();
        state.ResumeTiming();
        recalc(state, {}, clients);
    }
}

void allClientsAgain(benchmark::State& state) {
    for (auto _ : state) recalc(state, {}, clients);
}

void oneClient(benchmark::State& state) {
    for (auto _ : state) recalc(state, {middleClient}, 1);
}


}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    createDatabase();
    benchmark::RegisterBenchmark("recalc/all/stale", allClientsStale)
        ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
    benchmark::RegisterBenchmark("recalc/all/again", allClientsAgain)
        ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
    benchmark::RegisterBenchmark("recalc/one", oneClient)->Unit(benchmark::kMillisecond)->UseRealTime();
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    for (const char* name : {"recalc/all/stale", "recalc/all/again"}) {
        const auto it = reporter.seconds.find(std::string(name) + "/iterations:1/real_time");
        if (it == reporter.seconds.end() || it->second <= 0) continue;
        std::printf("%-17s %d clients: %.2f s, %.0f clients/s (goal < 10 s)\n", name, clients, it->second,
                    clients / it->second);
    }
    const auto one = reporter.seconds.find("recalc/one/real_time");
    if (one != reporter.seconds.end()) std::printf("recalc/one        1 client: %.2f ms\n", one->second * 1000);

    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(benchDir, ignored);
    return 0;
}
