// The host's client search at the size of a large office (300,000 clients): one key typed into
// the search field, from the key event until the client list has painted, for searches a
// preparer types (a surname, digits of a client number, a name with an accent, a text no client
// holds, one or two characters that only a few names hold), key by key. Offscreen, on SQLite, or
// with --server on the benchmark's PostgreSQL server (bench/BenchSupport.h).
// Beside it, the statement the search ran before it had an index (LOWER(...) LIKE '%...%' over
// every client), timed alone for the same texts and checked
// to find the same first page where both fold alike (letters A to Z), so that the window's time
// can be read against the query it replaced. Prints the median and the worst keystroke of each
// typed text and of all:
//   keystroke to repaint, median and worst   goal <= 16 ms (one frame)
// and, beside it, from the key until the panel shows the selected client's totals and checks,
// which the window reads after it has painted the list. The next key comes once the panel is
// formed and the window has nothing left to do, as from a typist slower than the panel; keys
// faster than that put the panel off. A key is timed until its first paint of the list ended.

#include "bench/BenchSupport.h"
#include "bench/window/PaintCounter.h"
#include "engine/Database.h"
#include "host/ClientList.h"
#include "host/ClientListModel.h"
#include "host/HostWindow.h"
#include "host/ModuleLoader.h"
#include "host/schema/DatabasePlace.h"
#include "host/schema/Schema.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace woning;
using Clock = std::chrono::steady_clock;

constexpr int Clients = 300'000;
constexpr int Rounds = 5;

using bench::PaintCounter;

// Names of every kind the search meets, accented ones among them, and a few that hold letters no
// other name holds: a search of one or two of those finds its handful of clients only by reading
// past all the others.
void addClients(engine::Database& db) {
    const char* surnames[] = {"Jansen", "de Vries", "Bakker", "Visser", "Smit", "Meijer", "Ébert", "Müller", "Dijkstra",
                              "van den Berg"};
    engine::Transaction transaction(db);
    auto add = db.prepare("INSERT INTO Belplichtige (CORRESP_NAAM, P_NAAM, FISCAAL_PARTNER) VALUES (?, ?, ?)");
    for (int i = 0; i < Clients; ++i) {
        const bool rare = i % 49'999 == 7;
        add.bind(1, engine::Value(rare ? std::string("Quist, Øyvind") + " " + std::to_string(i)
                                       : std::string(surnames[i % 10]) + ", " + std::to_string(i % 997) + "."));
        const bool partner = i % 2 == 1;
        add.bind(2, partner ? engine::Value(std::string(surnames[(i / 10) % 10]) + "-" + std::to_string(i))
                            : engine::Value());
        add.bind(3, engine::Value(std::string(partner ? "J" : "N")));
        add.step();
        add.reset();
    }
    transaction.commit();
}

// The first page the search found before it had an index.
std::vector<std::int64_t> formerFirstPage(engine::Database& db, const std::string& search) {
    std::string escaped;
    for (const char c : search) {
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower == '%' || lower == '_' || lower == '!') escaped += '!';
        escaped += lower;
    }
    auto query = db.prepare(
        "SELECT ID FROM Belplichtige WHERE ID > ? AND (LOWER(CORRESP_NAAM) LIKE ? ESCAPE '!' OR LOWER(P_NAAM) LIKE ? "
        "ESCAPE '!' OR CAST(ID AS TEXT) LIKE ? ESCAPE '!') ORDER BY ID LIMIT ?");
    query.bind(1, engine::Value(std::int64_t{-1}));
    query.bind(2, engine::Value("%" + escaped + "%"));
    query.bind(3, engine::Value("%" + escaped + "%"));
    query.bind(4, engine::Value(escaped + "%"));
    query.bind(5, engine::Value(std::int64_t{host::ClientListModel::PageSize}));
    std::vector<std::int64_t> ids;
    while (query.step()) ids.push_back(std::get<std::int64_t>(query.column(0)));
    return ids;
}

bool asciiOnly(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool server = argc > 1 && std::string(argv[1]) == "--server";
    QTemporaryDir tmp;
    if (!tmp.isValid()) return 1;
    const fs::path benchDir = bench::makeBenchDir("woning-bench-search");
    // Declared before the connections and the window, so that the server stops after them.
    struct RemovedLast {
        fs::path dir;
        ~RemovedLast() { bench::removeBenchDir(dir); }
    } removedLast{benchDir};
    std::shared_ptr<engine::Database> db;
    std::optional<host::DatabasePlace> place;
    if (server) {
        const std::string dsn = bench::benchServer(benchDir);
        if (dsn.empty()) {
            std::fprintf(stderr, "no server to search on\n");
            return 1;
        }
        engine::Database::connect(dsn)->exec("DROP SCHEMA IF EXISTS bench_search CASCADE; CREATE SCHEMA bench_search");
        place = host::DatabasePlace::server(dsn + " options='-c search_path=bench_search'");
        db = engine::Database::connect(place->dsn);
        host::createSuiteSchema(*db);
    } else {
        db = engine::Database::open(host::initDatabase(fs::path(tmp.path().toStdString()), false));
    }
    addClients(*db);
    if (server) db->exec("ANALYZE");

    // Each typed key by key: the first keys of each are searches of one or two characters. "q",
    // "qu" and "ø", "øy" hold a handful of clients, "zq" and "xy" none.
    const std::vector<std::string> typed = {"jansen", "123456", "müller-", "ébert, 99", "xyzzy", "van den berg, 5",
                                            "quist",  "øyvind", "zq"};
    for (const std::string& search : typed) {
        if (!asciiOnly(search)) continue;
        std::vector<std::int64_t> ours;
        for (const host::ClientRow& row : host::readClients(*db, -1, host::ClientListModel::PageSize, search))
            ours.push_back(row.id);
        if (ours != formerFirstPage(*db, search)) {
            std::fprintf(stderr, "the search finds another first page than before for '%s'\n", search.c_str());
            return 1;
        }
    }

    host::ModuleLoader loader;
    host::HostWindow window(db, loader, place);
    window.resize(1280, 900);
    window.show();
    QCoreApplication::processEvents();
    auto* field = window.findChild<QLineEdit*>(QStringLiteral("search"));
    auto* view = window.findChild<QTableView*>(QStringLiteral("clients"));
    PaintCounter counter;
    counter.keepTime = true;
    view->viewport()->installEventFilter(&counter);

    std::vector<double> keystrokes;
    std::vector<double> panels;
    std::vector<double> former;
    std::vector<std::vector<double>> perText(typed.size());
    std::vector<double> shortKeys;  // the first two keys of each text
    for (int round = 0; round < Rounds; ++round) {
        for (std::size_t t = 0; t < typed.size(); ++t) {
            const std::string& search = typed[t];
            field->clear();
            QCoreApplication::processEvents();
            while (!window.panelUpToDate()) QCoreApplication::processEvents();
            const QString text = QString::fromStdString(search);
            for (qsizetype i = 0; i < text.size(); ++i) {
                const int before = counter.paints;
                counter.painted.reset();
                const auto start = Clock::now();
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, 1));
                QApplication::sendEvent(field, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text.mid(i, 1));
                QApplication::sendEvent(field, &release);
                while (counter.paints == before) QCoreApplication::processEvents();
                keystrokes.push_back(std::chrono::duration<double>(*counter.painted - start).count());
                while (!window.panelUpToDate()) QCoreApplication::processEvents();
                panels.push_back(std::chrono::duration<double>(Clock::now() - start).count());
                // The view lays its rows out again after a reset and paints once more; the next
                // key comes to a window with nothing left to do, or its first paint would be that.
                for (int turn = 0, painted = -1; turn < 20 && painted != counter.paints; ++turn) {
                    painted = counter.paints;
                    QCoreApplication::processEvents();
                }
                perText[t].push_back(keystrokes.back());
                if (i < 2) shortKeys.push_back(keystrokes.back());

                const auto formerStart = Clock::now();
                (void)formerFirstPage(*db, text.left(i + 1).toStdString());
                former.push_back(std::chrono::duration<double>(Clock::now() - formerStart).count());
            }
        }
    }
    for (std::size_t t = 0; t < typed.size(); ++t)
        std::printf("  '%s' key by key: median %.2f ms, worst %.2f ms\n", typed[t].c_str(), median(perText[t]) * 1000,
                    *std::max_element(perText[t].begin(), perText[t].end()) * 1000);
    std::printf("  searches of one or two characters: median %.2f ms, worst %.2f ms\n", median(shortKeys) * 1000,
                *std::max_element(shortKeys.begin(), shortKeys.end()) * 1000);
    const double worst = *std::max_element(keystrokes.begin(), keystrokes.end());
    std::printf("%s, %d clients, %zu keystrokes: keystroke to repaint median %.2f ms, worst %.2f ms (goal <= 16 ms); "
                "the former query alone median %.2f ms, worst %.2f ms\n",
                server ? "server" : "SQLite", Clients, keystrokes.size(), median(keystrokes) * 1000, worst * 1000,
                median(former) * 1000,
                *std::max_element(former.begin(), former.end()) * 1000);
    std::printf("  keystroke to the panel's totals and checks: median %.2f ms, worst %.2f ms\n", median(panels) * 1000,
                *std::max_element(panels.begin(), panels.end()) * 1000);
    return 0;
}
