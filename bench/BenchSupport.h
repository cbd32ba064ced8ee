#pragma once

// What the benchmarks share: a temporary folder with bulk-seeded databases under aliases of their
// own, and a reporter that keeps each benchmark's time for the ratios printed after the run.

#include "engine/Database.h"
#include "engine/Session.h"
#include "engine/Text.h"
#include "host/schema/Schema.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace woning::bench {

namespace fs = std::filesystem;

// Dwellings and cost lines of every bulk client.
constexpr int rowsPerClient = 5;

struct BenchDatabase {
    const char* alias;
    int clients;
    std::int32_t clientId;  // a client in the middle of the tables
    fs::path file;
    bool server = false;  // on the benchmark's PostgreSQL server, in a schema named after the alias
    std::string dsn;      // the server alias's connection string
};

// A fresh folder under the system's temporary folder; the caller removes it.
inline fs::path makeBenchDir(const char* prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
    return buffer.data();
}

// The benchmark's PostgreSQL server: WONING_BENCH_SERVER (a libpq connection string without a
// password, to a database the benchmark may add schemas to), else a cluster of the run's own
// started with scripts/pg-cluster.sh (fsync on) in a folder of its own (the server's user must
// reach it) and stopped by stopBenchServer. Empty when neither is there: the server rows are
// left out.
inline fs::path& benchServerDir() {
    static fs::path dir;
    return dir;
}

inline std::string benchServer(const fs::path&) {
    if (const char* dsn = std::getenv("WONING_BENCH_SERVER"); dsn && *dsn) return dsn;
    const fs::path script = fs::path(WONING_SOURCE_DIR) / "scripts" / "pg-cluster.sh";
    const fs::path dir = benchServerDir() = makeBenchDir("woning-bench-server");
    const std::string command =
        "PG_FSYNC=on bash '" + script.string() + "' start '" + dir.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !fs::exists(dir / "data" / "postmaster.pid")) return {};
    return "host=" + dir.string() + " dbname=postgres user=woning";
}

inline void stopBenchServer(const fs::path&) {
    const fs::path dir = benchServerDir();
    if (dir.empty() || !fs::exists(dir)) return;
    const fs::path script = fs::path(WONING_SOURCE_DIR) / "scripts" / "pg-cluster.sh";
    const std::string command = "bash '" + script.string() + "' stop '" + dir.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "the benchmark server did not stop\n");
}

// Lets go of every connection, stops the server the benchmark started and removes its folder,
// after a run and after a stop.
inline void removeBenchDir(const fs::path& benchDir) {
    engine::Session::instance().reset();
    stopBenchServer(benchDir);
    std::error_code ignored;
    fs::remove_all(benchDir, ignored);
}

// Creates one suite database per entry in benchDir/ALIAS, seeded with its clients, and points the
// engine at them through an aliases file of the benchmark's own.
inline void createBenchDatabases(const fs::path& benchDir, std::span<BenchDatabase> databases) {
    std::ofstream ini(benchDir / "aliases.ini");
    std::string server;
    for (BenchDatabase& db : databases) {
        if (db.server) {
            if (server.empty()) server = benchServer(benchDir);
            if (server.empty()) continue;
            const std::string schema = engine::text::lower(db.alias);
            engine::Database::connect(server)->exec("DROP SCHEMA IF EXISTS " + schema + " CASCADE; CREATE SCHEMA " +
                                                    schema);
            db.dsn = server + " options='-c search_path=" + schema + "'";
            auto connection = engine::Database::connect(db.dsn);
            host::createSuiteSchema(*connection);
            host::seedLandcodes(*connection);
            host::seedBulkClients(*connection, db.clients, rowsPerClient, rowsPerClient);
            connection->exec("ANALYZE");
            db.file = connection->describe();
            ini << "[" << db.alias << "]\nDRIVER=postgresql\nDSN=" << db.dsn << "\n";
            continue;
        }
        const fs::path dir = benchDir / db.alias;
        db.file = host::initDatabase(dir, false);
        auto connection = engine::Database::open(db.file);
        host::seedBulkClients(*connection, db.clients, rowsPerClient, rowsPerClient);
        ini << "[" << db.alias << "]\nPATH=" << dir.string() << "\n";
    }
    ini.close();
    setenv("ZURV_ALIASES", (benchDir / "aliases.ini").c_str(), 1);
    engine::Session::instance().reset();
}

// The process's peak resident set in kB, or -1 when the system does not tell.
inline long peakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// The path of the running benchmark, for the probes it runs of itself in a fresh process.
inline std::string selfPath() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

// Keeps the mean real time per iteration of every benchmark, in seconds, for the ratios printed
// at the end, and of a benchmark run more than once each run's, for their spread. Colours only
// on a terminal, as the library's own reporter does.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    CollectingReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) {
                const double mean = run.real_accumulated_time / static_cast<double>(run.iterations);
                seconds[run.benchmark_name()] = mean;
                repeated[run.run_name.function_name].push_back(mean);
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
    std::map<std::string, std::vector<double>> repeated;  // by the name it was registered under
};

}  // namespace woning::bench
