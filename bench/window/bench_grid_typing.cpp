// One digit typed into a cell of the dwelling grid, from the key event to the repaint done: the
// key goes through the application as the keyboard's does (the window's key preview, the grid's
// key rules, the cell editor opening and the dataset starting its edit), then the event loop runs
// until the window has painted. Offscreen, on one database with a client of 10 and a client of
// 1,000 dwellings; each keystroke starts on a row only browsed (its edit is cancelled after, not
// timed). Prints the medians and, in one run:
//   1000 rows / 10 rows   goal <= 1.2   (a keystroke must not cost more with more rows)
//   absolute median       goal <= 4 ms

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

// Counts the paints of the grid's viewport, so that a keystroke is timed until it has painted.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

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

std::map<int, std::vector<double>> samples;

void typedDigit(benchmark::State& state, int clientId, int rows) {
    OpenWindow open(clientId);
    if (open.rows != rows) {
        state.SkipWithError("the client does not have the rows expected");
        return;
    }
    for (int i = 0; i < 50; ++i) open.typeDigit();  // warm-up: fonts, caches, the editor's first creation
    for (auto _ : state) {
        const double seconds = open.typeDigit();
        samples[rows].push_back(seconds);
        state.SetIterationTime(seconds);
    }
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
        host::seedBulkClients(*db, 1, 10, 5);    // client 1
        host::seedBulkClients(*db, 1, 1000, 5);  // client 2
    }
    host::writeAliasesFile(work / "aliases.ini", dbDir);
    setenv("ZURV_ALIASES", (work / "aliases.ini").c_str(), 1);
    engine::Session::instance().reset();

    benchmark::RegisterBenchmark("TypedDigit/rows:10", typedDigit, 1, 10)
        ->UseManualTime()
        ->Iterations(300)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TypedDigit/rows:1000", typedDigit, 2, 1000)
        ->UseManualTime()
        ->Iterations(300)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double small = median(samples[10]);
    const double large = median(samples[1000]);
    std::printf("\nmedian per typed digit: 10 rows %.3f ms, 1000 rows %.3f ms   goal <= 4 ms\n", small * 1e3,
                large * 1e3);
    if (small > 0) std::printf("1000 rows / 10 rows   %.2f   goal <= 1.2\n", large / small);
    fs::remove_all(work);
    return 0;
}
