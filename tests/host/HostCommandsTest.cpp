// The zurv-host program as a user runs it: the real binary, its exit codes and its output.
#include "engine/Database.h"
#include "host/HostCommands.h"
#include "host/schema/Schema.h"
#include "qtsupport/ProgramRun.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace woning::host {
namespace {

using engine::Value;
namespace fs = std::filesystem;

using Result = testing::ProgramOutput;

// Starts the built host program with given arguments, waits for its result and checks exit code,
// output and error text. Each test has its own temporary directory, in which the database folder
// does not exist until init or initDatabase makes it. Tests also open the database file directly,
// to prepare rows or to see what the program stored. Exit code 0 stands for done, 64 for a command
// line that does not fit, and 1 for a request that could not be carried out.
Result runHost(const QStringList& args) { return testing::runProgram(QStringLiteral(ZURV_HOST_PATH), args); }

struct HostProgram : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    QString dir() const { return tmp.path() + QStringLiteral("/klanten"); }
    // The file name is written out here, so a change of the name the program uses makes these
    // tests fail.
    fs::path file() const { return fs::path(dir().toStdString()) / "zurv.sqlite"; }
    QTemporaryDir tmp;
};

TEST_F(HostProgram, InitCreatesTheDatabaseAndRefusesToOverwriteIt) {
    const Result first = runHost({"init", dir(), "--demo"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find(file().string()), std::string::npos) << first.out;
    ASSERT_TRUE(fs::exists(file()));
    // The changed name is a marker: an init that rebuilt the demo would bring the old one back.
    // The handle lives only for this statement, so the test holds no connection while the program
    // runs again.
    engine::Database::open(file())->exec("UPDATE Belplichtige SET CORRESP_NAAM = 'Gewijzigd' WHERE ID = 1");

    // Both forms must refuse, with and without the demo, and must name the file that is in the
    // way.
    for (const QStringList& again : {QStringList{"init", dir()}, QStringList{"init", dir(), "--demo"}}) {
        const Result refused = runHost(again);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.err.find("bestaat al"), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find(file().string()), std::string::npos) << refused.err;
    }
    auto db = engine::Database::open(file());
    auto name = db->prepare("SELECT CORRESP_NAAM FROM Belplichtige WHERE ID = 1");
    ASSERT_TRUE(name.step());
    EXPECT_EQ(std::get<std::string>(name.column(0)), "Gewijzigd");
}

// The module takes stored totals as current, so a demo database must hold the totals its rows
// give. Worked out by hand for the couple: notional rental values 127 + 1,647 = 1,774; loans of
// 240,000 and 60,000 with 9,600 and 2,700 interest and 1,850 financing costs (category 3), so
// 14,150 of costs; a balance of 1,774 - 14,150 = -12,376 split 50 / 50, and no deduction since
// the costs exceed the notional rental value. The other clients have no rows: zeros throughout.
TEST_F(HostProgram, DemoDatabaseHoldsTheTotalsItsRowsGive) {
    ASSERT_EQ(runHost({"init", dir(), "--demo"}).exitCode, 0);
    auto db = engine::Database::open(file());
    const auto stored = [&](const std::string& table, const char* column, std::int64_t id) {
        auto read = db->prepare("SELECT " + std::string(column) + " FROM " + table + " WHERE ID = ?");
        read.bind(1, Value(id));
        EXPECT_TRUE(read.step()) << table << " has no row of client " << id;
        return read.column(0);
    };
    const struct {
        const char* table;
        const char* column;
        double couple;  // client 1; clients 2 to 4 hold 0
    } totals[] = {
        {"TotWoning", "WONINGFF_CAT1", 1'774},
        {"TotWoning", "WONINGFF_CAT2", 0},
        {"TotWoning", "WOZ_CAT2", 0},
        {"TotWoning", "WONINGSALDO_CAT1", 300'000},
        {"TotWoning", "WONINGSALDO_CAT2", 0},
        {"TotWoning", "WONINGKOSTEN_CAT1", 14'150},
        {"TotWoning", "WONINGKOSTEN_CAT2", 0},
        {"TotWoning", "WONINGSALDO", 0},
        {"TotWoning", "KOSTEN", 1'850},
        {"TotWoning", "KAPITAALVERZ", 0},
        {"B_Totalen", "WONING", -6'188},
        {"B_Totalen", "Aftrek_EWschuld", 0},
        {"P_Totalen", "WONING", -6'188},
        {"P_Totalen", "Aftrek_EWschuld", 0},
    };
    for (std::int64_t id = 1; id <= 4; ++id)
        for (const auto& total : totals)
            EXPECT_EQ(stored(total.table, total.column, id), Value(id == 1 ? total.couple : 0.0))
                << "client " << id << ": " << total.table << "." << total.column;
    // The host's own figures of the couple stay as seeded.
    EXPECT_EQ(stored("B_Totalen", "LOON", 1), Value(48'250.0));
    EXPECT_EQ(stored("P_Totalen", "LOON", 1), Value(31'900.0));

    // The borrowing-rule page of the couple that moved: 58,500 of the new debt goes to box 3.
    auto borrowing = db->prepare(
        "SELECT EW_RESERVE_EINDJAAR, BOX1_SCHULD, BOX3_SCHULD FROM Woningalg w "
        "JOIN Belplichtige b ON b.ID = w.ID WHERE b.CORRESP_NAAM = 'Jansen, J.P.'");
    ASSERT_TRUE(borrowing.step());
    EXPECT_EQ(borrowing.column(0), Value(58'500.0));
    EXPECT_EQ(borrowing.column(1), Value(241'500.0));
    EXPECT_EQ(borrowing.column(2), Value(58'500.0));
}

TEST_F(HostProgram, TotalsPrintsBothHostTotalsInDutchWholeEuros) {
    ASSERT_EQ(initDatabase(dir().toStdString(), true), file());
    {
        auto db = engine::Database::open(file());
        auto b = db->prepare("UPDATE B_Totalen SET WONING = ?, Aftrek_EWschuld = ? WHERE ID = 1");
        // 1234.5 shows halves to even; the partner's deduction stays empty and shows as 0.
        b.bind(1, Value(1234.5));
        b.bind(2, Value(-5678.4));
        b.step();
        auto p = db->prepare("UPDATE P_Totalen SET WONING = ? WHERE ID = 1");
        p.bind(1, Value(1234567.0));
        p.step();
    }
    const Result filled = runHost({"totals", dir(), "1"});
    ASSERT_EQ(filled.exitCode, 0) << filled.err;
    // Named as a preparer speaks of them, never by the table or column they come from.
    EXPECT_EQ(filled.out,
              "Klant 1: Jansen, J.P.\n"
              "Cijfers voor de aangifte:\n"
              "  Belastingplichtige: eigen woning 1.234; aftrek wegens geen of geringe eigenwoningschuld -5.678 "
              "(verouderd; herbereken)\n"
              "  Partner: eigen woning 1.234.567; aftrek wegens geen of geringe eigenwoningschuld 0 "
              "(verouderd; herbereken)\n");

    const Result none = runHost({"totals", dir(), "2"});
    ASSERT_EQ(none.exitCode, 0) << none.err;
    EXPECT_EQ(none.out,
              "Klant 2: Bakker, P.\nCijfers voor de aangifte:\n  Belastingplichtige: nog niet berekend\n"
              "  Partner: nog niet berekend\n");
}

TEST_F(HostProgram, RefusesWhatItCannotDo) {
    // The database must exist, so that the cases with client 99 fail on the client and not on a
    // missing file.
    initDatabase(dir().toStdString(), true);
    // The malformed IDs "1x" and "99999999999" give 64, while 99, well formed but absent, gives 1.
    const struct {
        QStringList args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{}, 64, "Gebruik:"},
        {{"opruimen", dir()}, 64, "onbekende opdracht"},
        {{"init"}, 64, "init verwacht"},
        {{"init", dir(), "--demo", "extra"}, 64, "init verwacht"},
        {{"totals", dir()}, 64, "totals verwacht"},
        {{"totals", dir(), "1x"}, 64, "geen klant-ID"},
        {{"totals", dir(), "99999999999"}, 64, "geen klant-ID"},
        {{"totals", dir(), "99"}, 1, "klant 99 bestaat niet"},
        {{"totals", tmp.path() + "/leeg", "1"}, 1, "geen database"},
        {{"run", tmp.path() + "/leeg"}, 1, "geen database"},
        {{"run", dir(), "--open", "een"}, 64, "--open verwacht een klantnummer"},
        {{"run", dir(), "extra", "--open", "1"}, 64, "run verwacht hoogstens"},
        {{"recalc", tmp.path() + "/leeg"}, 1, "geen database"},
        {{"recalc", dir(), "een"}, 64, "geen klant-ID"},
        {{"run", dir(), "--open", "99"}, 1, "klant 99 bestaat niet"},
        {{"report", dir()}, 64, "report verwacht MAP en ID"},
        {{"report", dir(), "1", "--pdf"}, 64, "report verwacht MAP ID [-o BESTAND.pdf]"},
        {{"report", dir(), "1", "-o"}, 64, "report verwacht MAP ID [-o BESTAND.pdf]"},
        {{"start", "extra"}, 64, "start verwacht niets meer"},
    };
    for (const auto& c : cases) {
        const Result result = runHost(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_NE(result.err.find(c.message), std::string::npos)
            << c.args.join(' ').toStdString() << ": " << result.err;
        // Usage and error texts belong on the error stream, so a caller reading the output gets
        // nothing from a refused command.
        EXPECT_TRUE(result.out.empty()) << c.args.join(' ').toStdString();
    }
    // The cases that name this folder must fail without creating it or a new database in it.
    EXPECT_FALSE(fs::exists(tmp.path().toStdString() + "/leeg"));
}

// A newcomer on a machine without a display gets one line that says what is missing and where to
// look instead, not Qt's plug-in list and an abort.
TEST_F(HostProgram, RunWithoutADisplaySaysSoInOneLine) {
    initDatabase(dir().toStdString(), true);
    // Covers no display at all, the xcb platform asked for without a display, and a display that
    // is named but expected not to answer.
    const struct {
        const char* platform;  // QT_QPA_PLATFORM; empty: unset, so X11
        const char* display;   // DISPLAY; empty: unset
    } cases[] = {{"", ""}, {"xcb", ""}, {"", ":9999"}};
    for (const auto& c : cases) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The rest of the environment stays as it is. These three have to go first, because on a
        // desktop their inherited values could let the window open.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(name);
        // An empty entry leaves the variable out altogether, which is not the same as setting it
        // to an empty string.
        if (*c.platform) env.insert("QT_QPA_PLATFORM", c.platform);
        if (*c.display) env.insert("DISPLAY", c.display);
        const testing::ProgramOutput result = testing::runProgram(QStringLiteral(ZURV_HOST_PATH), {"run", dir()}, env);
        const std::string& err = result.err;
        EXPECT_EQ(result.exitCode, 1) << c.platform << " " << c.display << ": " << err;
        EXPECT_NE(err.find("heeft een grafische sessie nodig"), std::string::npos) << err;
        EXPECT_NE(err.find("woning-shots"), std::string::npos) << err;
        EXPECT_EQ(err.find("plugin"), std::string::npos) << err;
        // Exactly one newline holds the message to one line, so extra lines from Qt fail here even
        // when they do not contain the word sought above.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// Without a usable HOME the user's folder is still the user's own, never the folder the program
// happened to be started in.
TEST(UserDataDir, IsAnAbsoluteFolderOfTheUserWhateverTheEnvironmentSays) {
    const std::string account = ::getpwuid(::getuid())->pw_dir;
    const char* savedHome = std::getenv("HOME");
    const char* savedData = std::getenv("XDG_DATA_HOME");
    const std::string home = savedHome ? savedHome : "", data = savedData ? savedData : "";
    const struct {
        const char* home;  // nullptr: unset
        const char* dataHome;
        std::string expected;
    } cases[] = {
        {"/thuis/jan", nullptr, "/thuis/jan/.local/share/zurv"},
        {"/thuis/jan", "/data/jan", "/data/jan/zurv"},
        {"/thuis/jan", "data", "/thuis/jan/.local/share/zurv"},
        {nullptr, nullptr, account + "/.local/share/zurv"},
        {"", "", account + "/.local/share/zurv"},
        {".", nullptr, account + "/.local/share/zurv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.home ? c.home : "(geen)") + " " + (c.dataHome ? c.dataHome : "(geen)"));
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        c.dataHome ? ::setenv("XDG_DATA_HOME", c.dataHome, 1) : ::unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(userDataDir(), fs::path(c.expected));
    }
    savedHome ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");
    savedData ? ::setenv("XDG_DATA_HOME", data.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
}

// The client list's own aliases file names where the user's data lives; a desktop that logs out
// ends the program by a signal, which must not leave the file behind in the temporary folder.
TEST_F(HostProgram, TheTemporaryAliasesFileGoesWithTheProgramWhenASignalEndsIt) {
    initDatabase(dir().toStdString(), true);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        const fs::path temp = fs::path(tmp.path().toStdString()) / ("tmp" + std::to_string(signal));
        fs::create_directories(temp);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", QString::fromStdString(temp.string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Qt makes a runtime folder of its own in the temporary folder where none is given.
        const fs::path runtime = fs::path(tmp.path().toStdString()) / ("run" + std::to_string(signal));
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
        QProcess host;
        host.setProcessEnvironment(env);
        host.start(QStringLiteral(ZURV_HOST_PATH), {"run", dir()});
        ASSERT_TRUE(host.waitForStarted());
        // Until the file is there; a program that ends first has failed to start its window.
        const auto aliasesFiles = [&] {
            int found = 0;
            for (const auto& entry : fs::recursive_directory_iterator(temp))
                found += entry.path().filename() == "aliases.ini";
            return found;
        };
        while (aliasesFiles() == 0 && host.state() == QProcess::Running) host.waitForFinished(20);
        ASSERT_EQ(host.state(), QProcess::Running) << host.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(host.processId()), signal);
        ASSERT_TRUE(host.waitForFinished(240'000));
        EXPECT_EQ(host.exitStatus(), QProcess::CrashExit);
        EXPECT_TRUE(fs::is_empty(temp)) << fs::begin(fs::directory_iterator(temp))->path();
    }
}

}  // namespace
}  // namespace woning::host
