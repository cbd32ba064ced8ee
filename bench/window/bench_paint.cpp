// From calling GetWoning to the window's first paint with the client's data, through the built
// module as a host loads it, offscreen. Measured on a database of one client and on one of
// 100,000 clients (5 dwellings and 5 cost lines each), for a client in the middle of the big one
// and for its first. Prints the medians and, in one run:
//   100k / 1    goal <= 1.1  (opening the window must not grow with other clients' rows)
//
// The module keeps one connection per alias for the life of the process and every window alive
// until it is unloaded, so each database is measured in a fresh process of its own (this program,
// started with --probe): both start from the same state, and neither inherits the other's
// connection, caches or kept windows. The first call of a process (fonts, resources, preparing
// statements) is a warm-up and is not counted.

#include "engine/Database.h"
#include "entry/GetWoning.h"
#include "host/schema/Schema.h"

#include <QApplication>
#include <QEvent>
#include <QLibrary>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace woning;
using Clock = std::chrono::steady_clock;

constexpr int perClient = 5;
constexpr int defaultCalls = 25;
// A window that has not painted by then is closed, so that a fault shows as an error, not a hang.
constexpr int watchdogMs = 15'000;

struct MeasuredClient {
    const char* label;
    std::int32_t clientId;
};

struct BenchDatabase {
    const char* name;
    int clients;
    std::vector<MeasuredClient> measured;
};

const BenchDatabase databases[] = {
    {"1", 1, {{"first", 1}}},
    {"100k", 100'000, {{"middle", 50'000}, {"first", 1}}},
};

std::string benchName(const BenchDatabase& db, const MeasuredClient& client) {
    return std::string("paint/") + db.name + "/" + client.label;
}

long residentKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
    return -1;
}

// Sees every event of the application before its receiver. Armed before a call, it takes the
// module window whose own show (the one that runs FormShow and so opens and links the tables)
// comes next, and on the first paint of that window or any of its controls queues the stop: the
// queued call runs once the whole paint pass has been delivered, so the time includes painting
// the grids with their rows. It then closes the window, which ends the call.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch() {
        watchdog_.setInterval(watchdogMs);
        QObject::connect(&watchdog_, &QTimer::timeout, this, [this] {
            timedOut_ = true;
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
    }

    void arm() {
        window_ = nullptr;
        painted_ = false;
        timedOut_ = false;
        paintedAt_.reset();
        watchdog_.start();
    }
    void disarm() { watchdog_.stop(); }
    // Where to save what the window shows at the stop (checked by eye); empty saves nothing.
    void setShotFile(const QString& file) { shotFile_ = file; }

    // When the first paint pass of the window ended; empty when none was seen.
    std::optional<Clock::time_point> paintedAt() const { return timedOut_ ? std::nullopt : paintedAt_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (painted_ || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && !event->spontaneous() && widget->isWindow() &&
            widget->objectName() == QLatin1String("Frm_Hoofd")) {
            window_ = widget;
        } else if (event->type() == QEvent::Paint && window_ && widget->window() == window_) {
            painted_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    paintedAt_ = Clock::now();
                    watchdog_.stop();
                    if (!shotFile_.isEmpty()) window_->grab().save(shotFile_);
                    window_->close();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QTimer watchdog_;
    QWidget* window_ = nullptr;
    bool painted_ = false;
    bool timedOut_ = false;
    std::optional<Clock::time_point> paintedAt_;
    QString shotFile_;
};

struct Probe {
    GetWoningFunction getWoning = nullptr;
    FirstPaintWatch* watch = nullptr;
};

Probe probe;

// One call of the module as a host makes it; the time until the first paint, or nothing.
std::optional<Clock::duration> timedCall(std::int32_t clientId) {
    const HostRect rect{100, 100, 900, 700};
    probe.watch->arm();
    const Clock::time_point start = Clock::now();
    probe.getWoning(1, clientId, nullptr, &rect, 0);
    probe.watch->disarm();
    const auto paintedAt = probe.watch->paintedAt();
    if (!paintedAt) return std::nullopt;
    return *paintedAt - start;
}

void runPaint(benchmark::State& state, std::int32_t clientId) {
    for (auto _ : state) {
        const auto elapsed = timedCall(clientId);
        if (!elapsed) {
            state.SkipWithError("the module window did not paint");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*elapsed).count());
    }
}

// Shows the library's table and keeps the median of every benchmark in milliseconds.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

// The child side: measures the clients of one database (ZURV_ALIASES names it) and reports each
// median as a line "@median NAME MS", and the resident set before and after the counted calls as
// "@rss BEFORE_KB AFTER_KB CALLS"; everything else it prints is the library's table.
int runProbe(int argc, char** argv, const BenchDatabase& db, int calls, const char* shotDir) {
    // Before the application object exists: the platform plugin is chosen when it is created.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_QPA_OFFSCREEN_NO_GLX", "1", 1);
    static int qtArgc = 1;
    static char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);

    QLibrary module(QString::fromUtf8(WONING_MODULE_PATH));
    module.setLoadHints(QLibrary::PreventUnloadHint);
    probe.getWoning = reinterpret_cast<GetWoningFunction>(module.resolve("GetWoning"));
    if (!probe.getWoning) {
        std::fprintf(stderr, "bench_paint: %s\n", qPrintable(module.errorString()));
        return 1;
    }
    FirstPaintWatch watch;
    probe.watch = &watch;
    app.installEventFilter(&watch);

    for (const MeasuredClient& client : db.measured) {
        if (shotDir)
            watch.setShotFile(QString::fromStdString(
                (fs::path(shotDir) / ("paint-" + std::string(db.name) + "-" + client.label + ".png")).string()));
        if (!timedCall(client.clientId)) {
            std::fprintf(stderr, "bench_paint: no paint for client %d of database %s\n", client.clientId, db.name);
            return 1;
        }
    }
    watch.setShotFile({});

    benchmark::Initialize(&argc, argv);
    for (const MeasuredClient& client : db.measured)
        benchmark::RegisterBenchmark(benchName(db, client).c_str(), runPaint, client.clientId)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(calls)
            ->DisplayAggregatesOnly()
            ->Unit(benchmark::kMillisecond);
    MedianReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    const long before = residentKb("VmRSS:");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const long after = residentKb("VmRSS:");
    std::fflush(stdout);
    for (const auto& [name, ms] : reporter.medians) std::printf("@median %s %.6f\n", name.c_str(), ms);
    std::printf("@rss %ld %ld %zu\n", before, after, calls * db.measured.size());
    benchmark::Shutdown();
    return 0;
}

fs::path makeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "woning-paint-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
    return buffer.data();
}

// The database of db under benchDir/db.name and its own aliases file naming it ZURV13.
fs::path createDatabase(const fs::path& benchDir, const BenchDatabase& db) {
    const fs::path dir = benchDir / db.name;
    fs::create_directories(dir);
    {
        auto connection = engine::Database::open(dir / host::DatabaseFileName, true);
        host::createSuiteSchema(*connection);
        host::seedLandcodes(*connection);
        host::seedBulkClients(*connection, db.clients, perClient, perClient);
    }
    const fs::path aliases = benchDir / (std::string(db.name) + ".ini");
    host::writeAliasesFile(aliases, dir);
    return aliases;
}

struct ProbeResult {
    std::map<std::string, double> medians;
    long rssBeforeKb = -1;
    long rssAfterKb = -1;
    int calls = 0;
};

std::string quoted(const std::string& text) {
    std::string out(1, '\'');
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

// Runs this program as the probe of one database and passes its table through.
ProbeResult runChild(const std::string& self, const BenchDatabase& db, const fs::path& aliases,
                     const std::vector<std::string>& forwarded) {
    setenv("ZURV_ALIASES", aliases.c_str(), 1);
    std::string command = quoted(self);
    command += " --probe=";
    command += db.name;
    for (const std::string& arg : forwarded) {
        command += ' ';
        command += quoted(arg);
    }
    ProbeResult result;
    std::fflush(stdout);
    FILE* child = popen(command.c_str(), "r");
    if (!child) return result;
    char line[1024];
    while (std::fgets(line, sizeof line, child)) {
        char name[256];
        double ms = 0;
        if (std::sscanf(line, "@median %255s %lf", name, &ms) == 2)
            result.medians[name] = ms;
        else if (std::sscanf(line, "@rss %ld %ld %d", &result.rssBeforeKb, &result.rssAfterKb, &result.calls) == 3)
            continue;
        else
            std::fputs(line, stdout);
    }
    pclose(child);
    return result;
}

std::string selfPath() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

const BenchDatabase* databaseNamed(const char* name) {
    for (const BenchDatabase& db : databases)
        if (std::strcmp(db.name, name) == 0) return &db;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    // --calls=N: counted calls per client (each a full GetWoning call that keeps its window).
    // --shots=DIR: saves what the window showed when the clock stopped, per database and client.
    int calls = defaultCalls;
    const char* shotDir = nullptr;
    const char* probeOf = nullptr;
    std::vector<std::string> forwarded;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--calls=", 8) == 0) {
            calls = std::max(1, std::atoi(argv[i] + 8));
            forwarded.push_back(argv[i]);
        } else if (std::strncmp(argv[i], "--shots=", 8) == 0) {
            shotDir = argv[i] + 8;
            forwarded.push_back(argv[i]);
        } else if (std::strncmp(argv[i], "--probe=", 8) == 0) {
            probeOf = argv[i] + 8;
        } else {
            forwarded.push_back(argv[i]);
            argv[kept++] = argv[i];
        }
    }
    argc = kept;

    if (probeOf) {
        const BenchDatabase* db = databaseNamed(probeOf);
        if (!db) return 2;
        return runProbe(argc, argv, *db, calls, shotDir);
    }

    const fs::path benchDir = makeTempDir();
    // The window reads the user's stored placement; the user's own settings stay out of it.
    setenv("XDG_CONFIG_HOME", (benchDir / "config").c_str(), 1);
    std::map<std::string, double> medians;
    std::vector<std::string> memory;
    const std::string self = selfPath();
    for (const BenchDatabase& db : databases) {
        const fs::path aliases = createDatabase(benchDir, db);
        const ProbeResult result = runChild(self, db, aliases, forwarded);
        medians.insert(result.medians.begin(), result.medians.end());
        if (result.rssBeforeKb > 0 && result.calls > 0) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "database %-4s: resident set %.1f MB -> %.1f MB over %d calls (%.2f MB a call)", db.name,
                          result.rssBeforeKb / 1024.0, result.rssAfterKb / 1024.0, result.calls,
                          (result.rssAfterKb - result.rssBeforeKb) / 1024.0 / result.calls);
            memory.push_back(text);
        }
    }

    std::printf("\nmedian time from GetWoning to the first paint with the client's data:\n");
    for (const BenchDatabase& db : databases)
        for (const MeasuredClient& client : db.measured) {
            const auto found = medians.find(benchName(db, client));
            if (found == medians.end())
                std::printf("  %-20s no result\n", benchName(db, client).c_str());
            else
                std::printf("  %-20s %8.2f ms (client %d)\n", found->first.c_str(), found->second, client.clientId);
        }
    const double one = medians.count("paint/1/first") ? medians["paint/1/first"] : 0;
    for (const char* big : {"paint/100k/middle", "paint/100k/first"})
        if (one > 0 && medians.count(big))
            std::printf("%s / paint/1/first = %.2f (goal <= 1.1)\n", big, medians[big] / one);
    for (const std::string& line : memory) std::printf("%s\n", line.c_str());

    std::error_code ignored;
    fs::remove_all(benchDir, ignored);
    return 0;
}
