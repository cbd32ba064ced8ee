// Opening the module for one client: the data module's datasets opened, indexed and linked as the
// window's show handler does, the client found, its totals row ensured and every linked row read
// (each field, calculated ones included). Measured on a database of 100,000 clients and on one of
// a single client (5 dwellings and 5 cost lines each), against the same reads done with bare
// prepared SQLite statements. Prints, in one run:
//   (a) ours 100k / ours 1        goal <= 1.1  (opening must not grow with other clients' rows)
//   (b) ours / bare               goal <= 1.3  (the engine's overhead over hand-written SQL)
//   (c) peak RSS 100k - peak RSS 1, each in a fresh process, goal <= 4 MB
//   (d) ours, the last client of 100k / its first   goal <= 1.1  (on SQLite and on the server:
//       the module's side of run --open N, whose host side bench_run_open measures)

#include "bench/BenchSupport.h"
#include "data/CallState.h"
#include "data/DataModule.h"
#include "data/Dialogs.h"
#include "data/WindowNotifications.h"
#include "engine/Database.h"
#include "engine/Session.h"
#include "host/schema/Schema.h"
#include "tests/support/NullDoubles.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace woning;
using namespace woning::bench;

// Opens per RSS probe: a cache or buffer that grows with the tables shows up over repeats too.
constexpr int probeOpens = 20;

BenchDatabase databases[] = {
    {"BENCH100K", 100'000, 50'000, {}},
    {"BENCH1", 1, 1, {}},
    // The same on the PostgreSQL server, when one can run (see BenchSupport.h).
    {"SERVER100K", 100'000, 50'000, {}, true},
    {"SERVER1", 1, 1, {}, true},
};

fs::path benchDir;

std::size_t readCurrent(engine::Dataset& dataset) {
    for (const auto& field : dataset.fields()) benchmark::DoNotOptimize(field->value());
    return dataset.fields().size();
}

// Reads every field of every row a linked dataset shows; returns the number of values read.
std::size_t readAll(engine::Dataset& dataset) {
    std::size_t values = 0;
    for (dataset.first(); !dataset.eof(); dataset.next()) values += readCurrent(dataset);
    return values;
}

// The data steps of the window's show handler, in its order, for one client.
std::size_t openModule(const char* alias, std::int32_t clientId) {
    data::CallState callState;
    callState.ClientID = clientId;
    callState.Aangever = 1;
    testing::SilentDialogs dialogs;
    testing::SilentNotifications window;
    auto dm = std::make_unique<data::TDataModule1>(callState, dialogs, window);
    dm->DataModuleCreate();
    for (engine::Dataset* dataset :
         {&dm->Tbl_Belastingplichtige, &dm->Tbl_WoningInkomsten, &dm->Tbl_Woningaftr, &dm->Tbl_Woningalg,
          &dm->Tbl_Totalen, &dm->Tbl_B_EindTotaal, &dm->Tbl_P_EindTotaal, &dm->Tbl_Landcodes})
        dataset->setAlias(alias);
    dm->Qry_Totalen.setAlias(alias);

    dm->Tbl_Belastingplichtige.open();
    dm->Tbl_WoningInkomsten.open();
    dm->Tbl_Woningaftr.open();
    dm->Tbl_Landcodes.open();
    dm->Tbl_Landcodes.setIndexName("Index_Code");
    dm->Tbl_Woningalg.open();
    dm->Tbl_B_EindTotaal.open();
    dm->Tbl_P_EindTotaal.open();

    if (!dm->Tbl_Belastingplichtige.findKey(engine::Value(std::int64_t{clientId})))
        throw std::runtime_error("client not found");

    engine::Dataset& totals = dm->Tbl_Totalen;
    totals.setIndexName("INDEX_Totalen");
    totals.open();
    if (!totals.findKey(engine::Value(std::int64_t{clientId}))) {
        totals.append();
        totals.fieldByName("ID").setInteger(clientId);
        totals.post();
        totals.refresh();
    }

    const struct {
        engine::Dataset& dataset;
        const char* index;
    } links[] = {
        {dm->Tbl_WoningInkomsten, "Index_Woning"}, {dm->Tbl_Woningaftr, "Index_Woningaftr"},
        {dm->Tbl_Woningalg, "Index_Woningalg"},    {dm->Tbl_Totalen, "Index_Totalen"},
        {dm->Tbl_B_EindTotaal, "Index_Totalen"},   {dm->Tbl_P_EindTotaal, "Index_Totalen"},
    };
    for (const auto& link : links) {
        link.dataset.setIndexName(link.index);
        link.dataset.setMasterSource(&dm->DtSrc_Belastingplichtige, "ID");
    }

    // The client table stays on the client: walking it would read every other client too.
    std::size_t values = readCurrent(dm->Tbl_Belastingplichtige);
    for (const auto& link : links) values += readAll(link.dataset);
    return values;
}

void runOurs(benchmark::State& state, const BenchDatabase& db) {
    std::size_t values = 0;
    for (auto _ : state) values = openModule(db.alias, db.clientId);
    state.counters["values"] = static_cast<double>(values);
}

void check(int rc, sqlite3* db, int expected = SQLITE_OK) {
    if (rc != expected) throw std::runtime_error(sqlite3_errmsg(db));
}

// The same rows read by hand: one statement per table, prepared at every open (as a fresh open
// of the module prepares its own), on a connection kept open with the engine's settings.
const char* const bareStatements[] = {
    "SELECT ID, CORRESP_NAAM, P_NAAM, FISCAAL_PARTNER FROM Belplichtige WHERE ID = ?",
    "SELECT ID, CAT, WONING, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT FROM Woning WHERE ID = ? "
    "ORDER BY ID, CAT, VAN",
    "SELECT ID, CAT, OMSCHRIJVING, SALDO, KOSTEN FROM Woningaftr WHERE ID = ? ORDER BY ID, CAT",
    "SELECT ID, AANGEVER, KAPITAALVOORDEEL, KAPITAALVERZ, VRIJST_EW_KAPVERZ, VERHUUR, AANDEELPARTNER, AANDEELBELPL, "
    "GEBR_VRIJ_KAPVERZ, LANDCODE, EW_RESERVE_EINDJAAR, OPBRENGST_EW_OUD, VERKOOPKOSTEN_EW_OUD, EW_SCHULD_OUD, "
    "AANDEEL_EW_OUD, EWR_VERLEDEN, AANKOOPPRIJS_EW_NIEUW, AANKOOPKOSTEN_EW_NIEUW, EW_SCHULD_NIEUW, "
    "KOSTEN_VERB_EW_NIEUW, SCHULD_VERB_EW_NIEUW, AFLOS_EW_SCHULD_NIEUW, AANDEEL_EW_NIEUW, BOX1_SCHULD, BOX3_SCHULD "
    "FROM Woningalg WHERE ID = ?",
    "SELECT ID, WONINGKOSTEN_CAT1, WONINGKOSTEN_CAT2, KOSTEN, WONINGFF_CAT1, WONINGFF_CAT2, WONINGFF, KAPITAALVERZ, "
    "VERHUUR, ERFPACHT, AANGEVER, WOZ_CAT2 FROM TotWoning WHERE ID = ?",
    "SELECT ID, WONING, Aftrek_EWschuld FROM B_Totalen WHERE ID = ?",
    "SELECT ID, WONING, Aftrek_EWschuld FROM P_Totalen WHERE ID = ?",
    "SELECT LANDCODE, OMSCHRIJVING FROM Landcodes ORDER BY LANDCODE LIMIT 1",
};

void runBare(benchmark::State& state, const BenchDatabase& db) {
    sqlite3* connection = nullptr;
    check(sqlite3_open_v2(db.file.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr), connection);
    check(sqlite3_exec(connection, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr),
          connection);
    sqlite3_busy_timeout(connection, engine::Session::BusyTimeoutMs);
    std::size_t values = 0;
    for (auto _ : state) {
        values = 0;
        for (const char* sql : bareStatements) {
            sqlite3_stmt* stmt = nullptr;
            check(sqlite3_prepare_v2(connection, sql, -1, &stmt, nullptr), connection);
            if (sqlite3_bind_parameter_count(stmt) > 0) sqlite3_bind_int64(stmt, 1, db.clientId);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                    switch (sqlite3_column_type(stmt, c)) {
                    case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c)); break;
                    case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(stmt, c)); break;
                    case SQLITE_TEXT: {
                        std::string text(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
                        benchmark::DoNotOptimize(text);
                        break;
                    }
                    default: break;
                    }
                    ++values;
                }
            }
            sqlite3_finalize(stmt);
        }
    }
    state.counters["values"] = static_cast<double>(values);
    sqlite3_close(connection);
}

std::string name(const char* how, const BenchDatabase& db) { return std::string("open/") + how + "/" + db.alias; }

// The child side of the memory figure: a fresh process that opens the module repeatedly and
// prints its peak resident set in kB.
int rssProbe(const char* alias, std::int32_t clientId) {
    for (int i = 0; i < probeOpens; ++i) openModule(alias, clientId);
    std::printf("%ld\n", peakRssKb());
    return 0;
}

long peakRssOfChild(const std::string& self, const BenchDatabase& db) {
    const std::string command = "'" + self + "' --rss-probe " + db.alias + " " + std::to_string(db.clientId);
    FILE* child = popen(command.c_str(), "r");
    if (!child) return -1;
    long kb = -1;
    if (std::fscanf(child, "%ld", &kb) != 1) kb = -1;
    pclose(child);
    return kb;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--rss-probe") == 0)
        return rssProbe(argv[2], static_cast<std::int32_t>(std::atoi(argv[3])));

    benchmark::Initialize(&argc, argv);
    benchDir = makeBenchDir("woning-bench");
    createBenchDatabases(benchDir, databases);
    for (const BenchDatabase& db : databases) {
        if (db.server && db.dsn.empty()) continue;
        benchmark::RegisterBenchmark(name("ours", db).c_str(), runOurs, db)->Unit(benchmark::kMicrosecond);
        // The bare reads are SQLite's own statements.
        if (!db.server)
            benchmark::RegisterBenchmark(name("bare", db).c_str(), runBare, db)->Unit(benchmark::kMicrosecond);
    }
    // The first and the last client of each large database, opened as run --open N hands them over.
    std::vector<BenchDatabase> ends;
    for (const BenchDatabase& db : databases) {
        if (db.clients < 100'000 || (db.server && db.dsn.empty())) continue;
        for (const std::int32_t clientId : {1, db.clients}) {
            ends.push_back(db);
            ends.back().clientId = clientId;
        }
    }
    const auto endName = [](const BenchDatabase& db) {
        return name("ours", db) + "/client-" + std::to_string(db.clientId);
    };
    for (const BenchDatabase& db : ends)
        benchmark::RegisterBenchmark(endName(db).c_str(), runOurs, db)->Unit(benchmark::kMicrosecond);
    // Colours only on a terminal, as the library's own reporter does.
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto& t = reporter.seconds;
    const BenchDatabase& big = databases[0];
    const BenchDatabase& one = databases[1];
    if (t[name("ours", one)] > 0)
        std::printf("(a) ours 100k/1            = %.2f (goal <= 1.1)\n", t[name("ours", big)] / t[name("ours", one)]);
    if (t[name("ours", databases[3])] > 0)
        std::printf("(a) server 100k/1          = %.2f (goal <= 1.1)\n",
                    t[name("ours", databases[2])] / t[name("ours", databases[3])]);
    for (const BenchDatabase& db : databases)
        if (t[name("bare", db)] > 0)
            std::printf("(b) ours/bare, %-9s   = %.2f (goal <= 1.3)\n", db.alias,
                        t[name("ours", db)] / t[name("bare", db)]);

    for (std::size_t i = 0; i + 1 < ends.size(); i += 2)
        if (t[endName(ends[i])] > 0)
            std::printf("(d) ours, %-10s client %d / client 1 = %.2f (goal <= 1.1)\n", ends[i].alias,
                        ends[i + 1].clientId, t[endName(ends[i + 1])] / t[endName(ends[i])]);

    const std::string self = selfPath();
    const long bigKb = peakRssOfChild(self, big);
    const long oneKb = peakRssOfChild(self, one);
    if (bigKb > 0 && oneKb > 0)
        std::printf("(c) peak RSS 100k - 1      = %.2f MB (%ld kB - %ld kB, %d opens each; goal <= 4 MB)\n",
                    (bigKb - oneKb) / 1024.0, bigKb, oneKb, probeOpens);
    else
        std::printf("(c) peak RSS: the probe processes did not report\n");

    benchmark::Shutdown();
    engine::Session::instance().reset();
    stopBenchServer(benchDir);
    std::error_code ignored;
    fs::remove_all(benchDir, ignored);
    return 0;
}
