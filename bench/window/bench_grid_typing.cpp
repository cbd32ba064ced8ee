// One digit typed into a cell of the dwelling grid, from the key event to the repaint done: the
// key goes through the application as the keyboard's does (the window's key preview, the grid's
// key rules, the cell editor opening and the dataset starting its edit), then the event loop runs
// until the window has painted. Offscreen, on one database with clients of 10, 20 and 1,000
// dwellings; each keystroke starts on a row only browsed (its edit is cancelled after, not timed).
//
// The cases alternate in one process, round after round (the order turned every round), each round
// opening its window afresh and warming it up before it is timed, so that no case profits from
// caches another warmed and none pays the process's first costs. The ratio compares 1,000 rows with
// 20, the fewest that fill the grid at the window's design size: with 10 rows part of the grid is
// empty, and a keystroke there repaints differently (measured: it costs more than with 1,000), so
// a ratio against it says more about the empty area than about the row count; its median is
// printed beside. Prints the medians over all rounds, the ratio, and the ratio in the first and the
// second half of the rounds, which shows how stable it is within one run:
//   1000 rows / 20 rows   goal <= 1.2   (a keystroke must not cost more with more rows)
//   absolute median       goal <= 4 ms

#include "bench/window/PaintCounter.h"
#include "data/DataModule.h"
#include "data/Dialogs.h"
#include "engine/Database.h"
#include "engine/Session.h"
#include "entry/ModuleCallState.h"
#include "entry/WindowSettings.h"
#include "host/schema/Schema.h"
#include "tests/support/NullDoubles.h"
#include "ui/DataGrid.h"
#include "ui/Hoofd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace woning;
using Clock = std::chrono::steady_clock;

// Messages unshown, but an error printed: a keystroke that met one times the wrong thing.
class SilentDialogs : public data::Dialogs {
public:
    bool confirm(const std::string&) override { return false; }
    void information(const std::string&) override {}
    void warning(const std::string&) override {}
    void error(const std::string& text) override { std::fprintf(stderr, "fout: %s\n", text.c_str()); }
    void systemMessage(const std::string&) override {}
};

using bench::PaintCounter;

// The window open on one client, the cursor in the WOZ column of a row in the middle.
struct OpenWindow {
    explicit OpenWindow(int clientId) {
        window = std::make_unique<ui::TFrm_Hoofd>(&settings);
        window->setDialogs(&dialogs);
        data::CallState& call = entry::callState();
        call.ClientID = clientId;
        call.Aangever = 1;
        dataModule = std::make_unique<data::TDataModule1>(call, dialogs, window->notifications());
        dataModule->DataModuleCreate();
        window->attachDataModule(*dataModule);
        window->setClientSize(634, 425);
        window->show();
        window->activateWindow();
        for (int i = 0; i < 50 && !window->isActiveWindow(); ++i) QCoreApplication::processEvents();
        grid = window->DBGrid_Inkomsten;
        grid->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        rows = dataModule->Tbl_WoningInkomsten.recordCount();
        dataModule->Tbl_WoningInkomsten.moveTo(rows / 2);
        grid->setSelectedIndex(2);
        grid->setSelectedIndex(3);
        grid->viewport()->installEventFilter(&counter);
        QCoreApplication::processEvents();
    }

    ~OpenWindow() {
        dataModule->Tbl_WoningInkomsten.cancel();
        window->close();
        QCoreApplication::processEvents();
    }

    // One digit as the keyboard sends it, until the grid has painted; seconds.
    double typeDigit() {
        QWidget* focus = QApplication::focusWidget();
        const int before = counter.paints;
        const auto start = Clock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        QApplication::sendEvent(focus, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        QApplication::sendEvent(QApplication::focusWidget(), &release);
        while (counter.paints == before) QCoreApplication::processEvents();
        const auto end = Clock::now();
        // Back to a row only browsed, untimed.
        grid->hideEditor();
        dataModule->Tbl_WoningInkomsten.cancel();
        QCoreApplication::processEvents();
        return std::chrono::duration<double>(end - start).count();
    }

    testing::NoWindowSettings settings;
    SilentDialogs dialogs;
    std::unique_ptr<ui::TFrm_Hoofd> window;
    std::unique_ptr<data::TDataModule1> dataModule;
    ui::DataGrid* grid = nullptr;
    PaintCounter counter;
    int rows = 0;
};

constexpr int Rounds = 12;
constexpr int WarmUpPerRound = 50;
constexpr int TimedPerRound = 150;

struct Case {
    int clientId;
    int rows;
};
constexpr Case Few{1, 10};
constexpr Case Small{2, 20};
constexpr Case Large{3, 1000};
constexpr Case Cases[] = {Few, Small, Large};

// Samples per case and round.
std::map<int, std::vector<std::vector<double>>> samples;

// One round of one case: a fresh window, warmed up (fonts, caches, the editor's first creation),
// then timed.
bool typeRound(const Case& c) {
    OpenWindow open(c.clientId);
    if (open.rows != c.rows) return false;
    for (int i = 0; i < WarmUpPerRound; ++i) open.typeDigit();
    std::vector<double>& round = samples[c.rows].emplace_back();
    for (int i = 0; i < TimedPerRound; ++i) round.push_back(open.typeDigit());
    return true;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The median of the samples of rounds [from, to) of a case.
double medianOfRounds(int rows, std::size_t from, std::size_t to) {
    std::vector<double> all;
    const auto& rounds = samples[rows];
    for (std::size_t r = from; r < std::min(to, rounds.size()); ++r) all.insert(all.end(), rounds[r].begin(), rounds[r].end());
    return median(all);
}

void alternatingRounds(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int round = 0; round < Rounds; ++round) {
            for (std::size_t i = 0; i < std::size(Cases); ++i) {
                const Case& c = Cases[round % 2 == 0 ? i : std::size(Cases) - 1 - i];
                if (!typeRound(c)) {
                    state.SkipWithError("a client does not have the rows expected");
                    return;
                }
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    for (const Case& c : Cases)
        state.counters["median_" + std::to_string(c.rows) + "_rows_us"] = medianOfRounds(c.rows, 0, Rounds) * 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_QPA_OFFSCREEN_NO_GLX", "1", 1);
    QApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);

    const fs::path work = fs::temp_directory_path() / ("bench-grid-typing-" + std::to_string(getpid()));
    fs::remove_all(work);
    const fs::path dbDir = work / "db";
    const fs::path file = host::initDatabase(dbDir, false);
    {
        auto db = engine::Database::open(file);
        for (const Case& c : Cases) host::seedBulkClients(*db, 1, c.rows, 5);  // clients 1, 2, 3
    }
    host::writeAliasesFile(work / "aliases.ini", dbDir);
    setenv("ZURV_ALIASES", (work / "aliases.ini").c_str(), 1);
    engine::Session::instance().reset();

    benchmark::RegisterBenchmark("TypedDigit/alternating", alternatingRounds)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double small = medianOfRounds(Small.rows, 0, Rounds);
    const double large = medianOfRounds(Large.rows, 0, Rounds);
    std::printf("\nmedian per typed digit over %d rounds of %d: 10 rows %.3f ms, 20 rows %.3f ms, 1000 rows %.3f ms"
                "   goal <= 4 ms\n",
                Rounds, TimedPerRound, medianOfRounds(Few.rows, 0, Rounds) * 1e3, small * 1e3, large * 1e3);
    if (small > 0) std::printf("1000 rows / 20 rows   %.2f   goal <= 1.2\n", large / small);
    // Two halves of the rounds measured apart: how far the ratio moves within one run.
    const std::size_t half = Rounds / 2;
    const double firstSmall = medianOfRounds(Small.rows, 0, half), firstLarge = medianOfRounds(Large.rows, 0, half);
    const double secondSmall = medianOfRounds(Small.rows, half, Rounds),
                 secondLarge = medianOfRounds(Large.rows, half, Rounds);
    if (firstSmall > 0 && secondSmall > 0)
        std::printf("ratio in the first and second half of the rounds: %.2f, %.2f\n", firstLarge / firstSmall,
                    secondLarge / secondSmall);
    fs::remove_all(work);
    return 0;
}
