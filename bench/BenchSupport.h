#pragma once

// What the benchmarks share: a temporary folder with bulk-seeded databases under aliases of their
// own, and a reporter that keeps each benchmark's time for the ratios printed after the run.

#include "data/engine/Database.h"
#include "data/engine/Session.h"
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
};

// A fresh folder under the system's temporary folder; the caller removes it.
inline fs::path makeBenchDir(const char* prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
    return buffer.data();
}

// Creates one suite database per entry in benchDir/ALIAS, seeded with its clients, and points the
// engine at them through an aliases file of the benchmark's own.
inline void createBenchDatabases(const fs::path& benchDir, std::span<BenchDatabase> databases) {
    std::ofstream ini(benchDir / "aliases.ini");
    for (BenchDatabase& db : databases) {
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

// Keeps the mean real time per iteration of every benchmark, in seconds, for the ratios printed
// at the end. Colours only on a terminal, as the library's own reporter does.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    CollectingReporter()
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                seconds[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

}  // namespace woning::bench
