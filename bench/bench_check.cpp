// `zurv-host check` over every client of a database of 100,000 clients (5 dwellings and 5 cost
// lines each) beside a `zurv-host recalc` of every client that finds every figure current: both
// read every row a client's figures come from, and check forms the same figures, so what check
// costs beyond that recalc is the report's own reading and the checks. Each run is the whole
// command: opening the database, listing the clients, preparing, the groups, the summary.
// Before anything is timed, every client read in a group must give the findings it gives read
// alone. Prints check / recalc per run (goal <= 2). On SQLite and, when one can run
// (bench/BenchSupport.h), on the PostgreSQL server too.

#include "bench/BenchSupport.h"
#include "engine/Database.h"
#include "host/CheckCommand.h"
#include "host/FilingChecks.h"
#include "host/HostCommands.h"
#include "host/recalc/Recalc.h"
#include "host/recalc/RecalcRun.h"
#include "host/report/ReportRead.h"
#include "host/schema/Schema.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace woning;
using namespace woning::bench;

constexpr int clients = 100'000;

struct Backend {
    std::string prefix;
    host::DatabasePlace place;
};

fs::path benchDir;
std::vector<Backend> backends;

void createDatabases() {
    benchDir = makeBenchDir("woning-bench-check");
    BenchDatabase databases[] = {{"KLANTEN", clients, clients / 2, {}},
                                 {"SERVERKLANTEN", clients, clients / 2, {}, true}};
    createBenchDatabases(benchDir, databases);
    backends.push_back({"", host::DatabasePlace(benchDir / databases[0].alias)});
    if (!databases[1].dsn.empty()) backends.push_back({"server/", host::DatabasePlace::server(databases[1].dsn)});
    // Every figure current, as a recalc leaves it: the recalc timed beside check writes nothing.
    for (const Backend& backend : backends) {
        std::ostringstream out, err;
        if (host::recalcCommand(backend.place, {}, out, err) != host::ExitOk)
            throw std::runtime_error("recalc failed: " + err.str());
    }
}

// What the check of a client shows: its findings, or why it could not be checked.
std::string findingsOf(const host::ReportOutcome& outcome) {
    if (outcome.failure) {
        try {
            std::rethrow_exception(outcome.failure);
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    std::string out = outcome.data->client.name;
    for (const host::CheckFinding& finding : host::filingChecks(*outcome.data)) out += "\n" + finding.text;
    return out;
}

// The clients read in groups as check reads them, against each read alone, before anything is
// timed: a group that gave a client other findings would make the ratio compare other work.
bool groupsAgree(const Backend& backend) {
    auto db = host::openSuiteDatabase(backend.place, {}, host::Access::Read);
    const std::vector<std::int64_t> ids = host::allClientIds(*db);
    host::ReportRead reader(*db);
    std::size_t differing = 0;
    const std::size_t groupSize = host::RecalcOptions{}.groupSize;
    for (std::size_t first = 0; first < ids.size(); first += groupSize) {
        const std::span group(ids.data() + first, std::min(groupSize, ids.size() - first));
        const std::vector<host::ReportOutcome> grouped = reader.read(group);
        for (std::size_t i = 0; i < group.size(); ++i)
            if (findingsOf(grouped[i]) != findingsOf(reader.read(group.subspan(i, 1)).front())) ++differing;
    }
    if (differing == 0) return true;
    std::fprintf(stderr, "%scheck: %zu of %zu clients get other findings in a group than alone\n",
                 backend.prefix.c_str(), differing, ids.size());
    return false;
}

void checkAll(benchmark::State& state, const host::DatabasePlace& place) {
    for (auto _ : state) {
        std::ostringstream out, err;
        // Every bulk client has overlapping main homes, so every run ends with findings.
        if (host::checkCommand(place, {}, out, err) != host::ExitFailure)
            state.SkipWithError(("check failed: " + err.str()).c_str());
    }
    state.counters["clients/s"] = benchmark::Counter(clients, benchmark::Counter::kIsIterationInvariantRate);
}

void recalcAll(benchmark::State& state, const host::DatabasePlace& place) {
    for (auto _ : state) {
        std::ostringstream out, err;
        if (host::recalcCommand(place, {}, out, err) != host::ExitOk)
            state.SkipWithError(("recalc failed: " + err.str()).c_str());
    }
    state.counters["clients/s"] = benchmark::Counter(clients, benchmark::Counter::kIsIterationInvariantRate);
}

void removeDatabases() { removeBenchDir(benchDir); }

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    createDatabases();
    for (const Backend& b : backends)
        if (!groupsAgree(b)) {
            removeDatabases();
            return 1;
        }
    // Three runs of each, one after the other, so that a slower stretch of the machine weighs on
    // both figures of a ratio.
    for (const Backend& b : backends)
        for (int run = 0; run < 3; ++run)
            for (const auto& [name, body] : {std::pair{"check/all", &checkAll}, {"recalc/all/current", &recalcAll}})
                benchmark::RegisterBenchmark((b.prefix + name).c_str(), body, b.place)
                    ->Iterations(1)
                    ->Unit(benchmark::kSecond)
                    ->UseRealTime();
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Run by run, each check beside the recalc that ran right after it.
    for (const Backend& b : backends) {
        const std::vector<double>& check = reporter.repeated[b.prefix + "check/all"];
        const std::vector<double>& recalc = reporter.repeated[b.prefix + "recalc/all/current"];
        for (std::size_t i = 0; i < std::min(check.size(), recalc.size()); ++i)
            std::printf(
                "%scheck %d clients: %.2f s; recalc finding all current %.2f s; check / recalc %.2f (goal <= 2)\n",
                b.prefix.c_str(), clients, check[i], recalc[i], check[i] / recalc[i]);
    }
    benchmark::Shutdown();
    removeDatabases();
    return 0;
}
