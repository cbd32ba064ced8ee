// What `zurv-host run --open N` does before it hands client N over to the module: the database
// opened and checked as the window command opens it, the client looked up, the host's window
// built around the client (the list, the client's totals and checks) and shown, the client
// selected, and the module loaded. Offscreen, on a database of 100,000 clients (5 dwellings and
// 5 cost lines each), for the first client and for the last, on SQLite and on the benchmark's
// PostgreSQL server: the last one must not cost more for the clients listed before it. The
// module's own opening, from GetWoning to its window's first paint, is bench_paint's (and its
// data steps bench_open's): run them beside this one. Prints, in one run:
//   host's part of run --open, N = 100,000 / N = 1    goal <= 1.1  (on SQLite and on the server)

#include "bench/BenchSupport.h"
#include "host/ClientList.h"
#include "host/HostWindow.h"
#include "host/ModuleLoader.h"
#include "host/schema/DatabasePlace.h"
#include "host/schema/Schema.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace woning;
using namespace woning::bench;

constexpr int Clients = 100'000;

BenchDatabase databases[] = {
    {"BENCH100K", Clients, 1, {}},
    {"SERVER100K", Clients, 1, {}, true},
};

// The clients opened: the list's first and its last.
constexpr std::int64_t Opened[] = {1, Clients};

host::DatabasePlace placeOf(const BenchDatabase& db) {
    return db.server ? host::DatabasePlace::server(db.dsn) : host::DatabasePlace(db.file.parent_path());
}

// The steps of the window command with --open, in its order, up to the module's call.
void openForClient(const BenchDatabase& bench, std::int64_t clientId, host::ModuleLoader& loader) {
    const host::DatabasePlace place = placeOf(bench);
    auto db = host::openSuiteDatabase(place, {}, host::Access::AsAllowed);
    (void)host::ensureClientSearchIndex(*db);
    if (!host::findClient(*db, clientId)) throw std::runtime_error("client not found");
    host::HostWindow window(db, loader, place, nullptr, clientId);
    window.show();
    QCoreApplication::processEvents();
    if (!window.selectClient(clientId)) throw std::runtime_error("client not in the list");
    if (!loader.load()) throw std::runtime_error("module not loaded");
}

void run(benchmark::State& state, const BenchDatabase& db, std::int64_t clientId) {
    host::ModuleLoader loader(QStringLiteral(WONING_MODULE_PATH));
    // Fonts, styles and the module's library are loaded once per process, not per open.
    openForClient(db, clientId, loader);
    for (auto _ : state) openForClient(db, clientId, loader);
}

std::string name(const BenchDatabase& db, std::int64_t clientId) {
    return std::string("run-open/") + db.alias + "/" + std::to_string(clientId);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const fs::path benchDir = makeBenchDir("woning-bench-run-open");
    createBenchDatabases(benchDir, databases);
    for (const BenchDatabase& db : databases) {
        if (db.server && db.dsn.empty()) continue;
        for (const std::int64_t clientId : Opened)
            benchmark::RegisterBenchmark(name(db, clientId).c_str(), run, db, clientId)->Unit(benchmark::kMillisecond);
    }
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto& t = reporter.seconds;
    for (const BenchDatabase& db : databases)
        if (t[name(db, Opened[0])] > 0)
            std::printf("host's part of run --open, %s, N = %lld / N = %lld = %.2f (goal <= 1.1)\n", db.alias,
                        static_cast<long long>(Opened[1]), static_cast<long long>(Opened[0]),
                        t[name(db, Opened[1])] / t[name(db, Opened[0])]);
    benchmark::Shutdown();
    removeBenchDir(benchDir);
    return 0;
}
