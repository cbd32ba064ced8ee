// zurv-host on a PostgreSQL server, as an office runs it: --server DSN wherever a command takes DIR.
#include "engine/Currency.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "host/ClientEdit.h"
#include "host/HostWindow.h"
#include "host/ModuleLoader.h"
#include "host/schema/Schema.h"
#include "qtsupport/ModalCloser.h"
#include "qtsupport/UnexpectedBoxes.h"
#include "qtsupport/ProgramRun.h"
#include "support/Backends.h"
#include "support/MalformedDsns.h"

#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace woning::testing {
namespace {

// Runs the zurv-host program as a separate process and judges it as a user would, by exit code,
// output and error text, and by what it leaves in the database or on disk. Tests that need a
// PostgreSQL server work in a ServerSchema or a PrivateCluster of their own and run init before
// any other command, since the rest needs its tables and demo clients. Two tests need no server,
// because the connection text must be refused before anything connects. The last two drive the
// host window inside the test process and check its effect with SQL on the same schema.
ProgramOutput zurvHost(const QStringList& args) { return runProgram(QStringLiteral(ZURV_HOST_PATH), args); }

TEST(ServerCommandsTest, InitTotalsRecalcAndReportRunOnTheServer) {
    WONING_REQUIRE_BACKEND(Backend::Postgres);
    ServerSchema schema;
    const QString dsn = QString::fromStdString(schema.dsn());

    // The later steps use what this one makes, client 1 among the demo clients included, so a
    // failure here ends the test.
    const ProgramOutput init = zurvHost({"init", "--server", dsn, "--demo"});
    ASSERT_EQ(init.exitCode, 0) << init.err;
    EXPECT_NE(init.out.find("Database aangemaakt: PostgreSQL-server host="), std::string::npos) << init.out;
    EXPECT_NE(init.out.find("(met demoklanten)"), std::string::npos) << init.out;
    // Planner statistics from the start: a table never analysed has no row estimate (-1).
    auto db = engine::Database::connect(schema.dsn());
    // relkind 'r' keeps to ordinary tables, and current_schema() to the schema this connection
    // works in, so tables elsewhere on the server do not count.
    auto unanalysed = db->prepare(
        "SELECT count(*) FROM pg_class WHERE relnamespace = current_schema()::regnamespace AND relkind = 'r' "
        "AND reltuples < 0");
    ASSERT_TRUE(unanalysed.step());
    EXPECT_EQ(std::get<std::int64_t>(unanalysed.column(0)), 0);

    // A second init must fail and leave the demo data alone; the totals for client 1 below still
    // rely on it.
    const ProgramOutput again = zurvHost({"init", "--server", dsn});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("er is niets overschreven"), std::string::npos) << again.err;

    const ProgramOutput totals = zurvHost({"totals", "--server", dsn, "1"});
    ASSERT_EQ(totals.exitCode, 0) << totals.err;
    EXPECT_NE(totals.out.find("Klant 1: "), std::string::npos) << totals.out;
    EXPECT_NE(totals.out.find("Belastingplichtige: eigen woning "), std::string::npos) << totals.out;

    const ProgramOutput recalc = zurvHost({"recalc", "--server", dsn});
    EXPECT_EQ(recalc.exitCode, 0) << recalc.err;
    EXPECT_NE(recalc.out.find("Herberekend: "), std::string::npos) << recalc.out;

    // The schema name in the file name keeps runs with different schemas from writing to the same
    // PDF.
    const std::filesystem::path pdf =
        std::filesystem::temp_directory_path() / ("woning-server-report-" + schema.name() + ".pdf");
    const ProgramOutput report = zurvHost({"report", "--server", dsn, "1", "-o", QString::fromStdString(pdf.string())});
    EXPECT_EQ(report.exitCode, 0) << report.err;
    // file_size throws for a missing file, so absence is turned into 0 and shows as a failed
    // expectation together with the program's error text. The limit of 1,000 bytes rules out an
    // empty or barely started file.
    EXPECT_GT(std::filesystem::exists(pdf) ? std::filesystem::file_size(pdf) : 0, 1000u) << report.err;
    std::error_code ignored;
    // With an error code the removal does not throw, so a PDF that was never made causes no second
    // failure here.
    std::filesystem::remove(pdf, ignored);
}

TEST(ServerCommandsTest, APasswordInTheConnectionStringIsRefusedAndNeverPrinted) {
    WONING_REQUIRE_BACKEND(Backend::Postgres);
    ServerSchema schema;
    // A connection string is a row of key=value pairs with spaces between them, so the password
    // can simply be added at the end.
    const QString dsn = QString::fromStdString(schema.dsn() + " password=geheim");
    for (const QStringList& args : {QStringList{"init", "--server", dsn}, QStringList{"totals", "--server", dsn, "1"},
                                    QStringList{"recalc", "--server", dsn}}) {
        const ProgramOutput result = zurvHost(args);
        EXPECT_NE(result.exitCode, 0) << args.join(' ').toStdString();
        // Both streams are searched, as the password could appear in a normal message as well as
        // in an error.
        EXPECT_EQ((result.out + result.err).find("geheim"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("~/.pgpass"), std::string::npos) << result.err;
    }
}

// A server whose processes are stopped answers nothing, not even a reset; the command ends all
// the same, with the Dutch message, and works again once the server goes on.
TEST(ServerCommandsTest, TotalsAgainstAServerThatDoesNotAnswerEndsWithTheMessage) {
    WONING_REQUIRE_BACKEND(Backend::Postgres);
    // A server of its own, because freezing a shared one would also stall whoever else is using
    // it.
    PrivateCluster cluster;
    ASSERT_TRUE(cluster.running());
    // connect_timeout is libpq's limit in seconds for making the connection; a small value keeps
    // the wait on the frozen server short.
    const QString dsn = QString::fromStdString(cluster.dsn() + " connect_timeout=2");
    // init has to run before the freeze, as totals needs a filled database once the server goes
    // on.
    ASSERT_EQ(zurvHost({"init", "--server", dsn, "--demo"}).exitCode, 0);

    cluster.freeze();
    const ProgramOutput frozen = zurvHost({"totals", "--server", dsn, "1"});
    // The server goes on before the results are judged, so a failed expectation cannot leave it
    // frozen.
    cluster.thaw();
    EXPECT_EQ(frozen.exitCode, 1);
    EXPECT_NE(frozen.err.find("de server antwoordt niet"), std::string::npos) << frozen.err;
    EXPECT_EQ(zurvHost({"totals", "--server", dsn, "1"}).exitCode, 0);
}

TEST(ServerCommandsTest, AnEmptyServerNameIsRefusedBeforeAnythingIsTried) {
    // To libpq an empty string is valid and means its defaults, so without this refusal a command,
    // client delete among them, could reach a database nobody named. A name of one space counts as
    // empty too.
    for (const QStringList& args :
         {QStringList{"totals", "--server", "", "1"}, QStringList{"init", "--server", " "},
          QStringList{"recalc", "--server", ""}, QStringList{"client", "delete", "--server", "", "1", "--ja"}}) {
        const ProgramOutput result = zurvHost(args);
        // 64 is the customary exit code for wrong usage; the failures at the server in the tests
        // above give 1.
        EXPECT_EQ(result.exitCode, 64) << args.join(' ').toStdString() << ": " << result.err;
        EXPECT_NE(result.err.find("een lege servernaam kan niet"), std::string::npos) << result.err;
    }
}

// A desk connects as its service file says; the messages name the service, and libpq's English
// warning about a password file that others may read comes as one Dutch sentence.
TEST(ServerCommandsTest, AServiceIsNamedAndAnOpenPasswordFileIsSaidInDutch) {
    WONING_REQUIRE_BACKEND(Backend::Postgres);
    ServerSchema schema;
    QTemporaryDir dir;
    const std::string services = dir.filePath("pg_service.conf").toStdString();
    const std::string passwords = dir.filePath("pgpass").toStdString();
    const auto server = serverDirectory();
    // The value is dereferenced in the service file below, so the test cannot go on without it.
    ASSERT_TRUE(server);
    // The service supplies host, database, user and, through options, the search path, so init
    // works in this test's schema although the command line names only the service. The stream is
    // a temporary and closes at the end of the statement, so the file is complete before the
    // program starts.
    std::ofstream(services) << "[kantoor]\nhost=" << *server << "\ndbname=postgres\nuser=woning\noptions=-c search_path="
                            << schema.name() << "\n";
    std::ofstream(passwords) << "*:*:*:woning:nietnodig\n";
    // libpq ignores a password file that group or others have access to. Here both may read it,
    // which is what brings up the warning.
    std::filesystem::permissions(passwords, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                                std::filesystem::perms::group_read |
                                                std::filesystem::perms::others_read);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGSERVICEFILE", QString::fromStdString(services));
    env.insert("PGPASSFILE", QString::fromStdString(passwords));
    // A password in PGPASSWORD goes before the password file; libpq would then not look at the
    // file and there would be no warning to translate.
    env.remove("PGPASSWORD");

    const ProgramOutput init =
        runProgram(QStringLiteral(ZURV_HOST_PATH), {"init", "--server", "service=kantoor", "--demo"}, env);
    // The ignored password file is only a warning: init must still succeed without it.
    ASSERT_EQ(init.exitCode, 0) << init.err;
    EXPECT_NE(init.out.find("PostgreSQL-server service=kantoor"), std::string::npos) << init.out;
    EXPECT_NE(init.err.find("Het wachtwoordbestand " + passwords +
                            " is ook door anderen te lezen en wordt daarom niet gebruikt; maak het alleen voor "
                            "uzelf leesbaar (chmod 600 " +
                            passwords + ")"),
              std::string::npos)
        << init.err;
    // libpq's own line begins with WARNING, so this shows that the Dutch sentence replaces it and
    // does not just follow it.
    EXPECT_EQ(init.err.find("WARNING"), std::string::npos) << init.err;
}

// libpq's own text about a string it cannot read repeats the string, password and all.
TEST(ServerCommandsTest, AMalformedConnectionStringIsRefusedWithoutItsText) {
    // Never written: the string is refused before the report is made.
    const QString pdf =
        QString::fromStdString((std::filesystem::temp_directory_path() / "woning-malformed-dsn.pdf").string());
    // Every malformed string goes through four commands, so one that reads its connection text in
    // its own way is caught too.
    for (const auto& malformed : MalformedDsns) {
        const QString dsn = QString::fromUtf8(malformed.dsn);
        for (const QStringList& args :
             {QStringList{"init", "--server", dsn}, QStringList{"totals", "--server", dsn, "1"},
              QStringList{"recalc", "--server", dsn}, QStringList{"report", "--server", dsn, "1", "-o", pdf}}) {
            const ProgramOutput result = zurvHost(args);
            EXPECT_NE(result.exitCode, 0) << malformed.name << ": " << args.first().toStdString();
            EXPECT_EQ((result.out + result.err).find(DsnPassword), std::string::npos)
                << malformed.name << ": " << result.out << result.err;
            // The message must be about the connection details; without this check a failure for
            // some other reason would pass as a refusal.
            EXPECT_NE(result.err.find("verbindingsgegevens"), std::string::npos) << malformed.name << ": " << result.err;
        }
    }
}

// The window's report button against a server: the report goes into the report folder, and "Ja"
// to recomputing stale figures recomputes them on the server itself.
TEST(ServerCommandsTest, TheWindowsReportRecomputesOnTheServer) {
    WONING_REQUIRE_BACKEND(Backend::Postgres);
    ServerSchema schema;
    ASSERT_EQ(zurvHost({"init", "--server", QString::fromStdString(schema.dsn()), "--demo"}).exitCode, 0);
    auto db = engine::Database::connect(schema.dsn());
    // Plain SQL changes the costs without recomputing anything, so the stored totals of client 1
    // are now stale and the report has a reason to ask.
    db->exec("UPDATE Woningaftr SET KOSTEN = 5000 WHERE ID = 1 AND CAT = 3");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // No library exists at this path: the report has to work without loading the module.
    host::ModuleLoader loader(QStringLiteral("/nergens/libWoning.so"));
    host::HostWindow window(db, loader, host::DatabasePlace::server(schema.dsn()));
    const UnexpectedBoxes noOtherBox;
    window.setReportFolder(tmp.path() + "/Zurv");
    int asked = 0;
    // Counts the question and answers yes in one go: the first call makes asked 1, and 1 > 0 is
    // true.
    window.questions().confirmRecalc = [&](const QString&) { return ++asked > 0; };
    // Stands in for opening the finished report, so the test starts no PDF viewer.
    window.questions().openReport = [](const QString&) { return true; };
    ASSERT_TRUE(window.selectClient(1));
    // The checks that follow rely on the report being finished when click() returns.
    window.findChild<QPushButton*>("reportButton")->click();
    EXPECT_EQ(asked, 1);
    const std::filesystem::path file = tmp.path().toStdString() + "/Zurv/klant-1-eigen-woning-2013.pdf";
    EXPECT_TRUE(std::filesystem::exists(file)) << window.statusBar()->currentMessage().toStdString();
    auto total = db->prepare("SELECT WONINGKOSTEN_CAT1 FROM TotWoning WHERE ID = 1");
    ASSERT_TRUE(total.step());
    // The stored value is first turned into the engine's money type, so the comparison does not
    // depend on how the server hands it over. 9,600 + 2,700 + 5,000 = 17,300, the last amount
    // being the one set above; without the recomputation it would be missing.
    EXPECT_EQ(std::get<engine::Currency>(engine::coerceToKind(total.column(0), engine::FieldKind::Money)),
              engine::Currency::fromWhole(9600 + 2700 + 5000));
}

// The module called from the host's window against a server: the host names the connection it
// opened, the module accepts the alias that names the same one and writes the host totals there.
TEST(ServerCommandsTest, TheModuleOpensFromTheWindowOnTheServerTheHostShows) {
    WONING_REQUIRE_BACKEND(Backend::Postgres);
    ServerSchema schema;
    ASSERT_EQ(zurvHost({"init", "--server", QString::fromStdString(schema.dsn()), "--demo"}).exitCode, 0);
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const host::DatabasePlace place = host::DatabasePlace::server(schema.dsn());
    const std::filesystem::path aliases = tmp.path().toStdString() + "/aliases.ini";
    // The alias file and the window get the same place, because the module must find that its
    // alias names the connection the host shows.
    host::writeAliasesFile(aliases, place);
    // This changes the environment of the whole test process, so it is undone at the end of the
    // test.
    qputenv("ZURV_ALIASES", QByteArray::fromStdString(aliases.string()));
    auto db = engine::Database::connect(schema.dsn());
    // A new client has no host totals yet, so the count going from 0 to 1 can only come from the
    // module call.
    const std::int64_t id = host::addClient(*db, {"Nieuw, N.", "", false});
    // The query is prepared anew on each call and so sees the current state. COUNT gives a row
    // even when nothing matches, so there is a column to read in both cases.
    const auto hostTotalsRows = [&] {
        auto rows = db->prepare("SELECT COUNT(*) FROM B_Totalen WHERE ID = ?");
        rows.bind(1, engine::Value(id));
        rows.step();
        return rows.column(0);
    };
    ASSERT_EQ(hostTotalsRows(), engine::Value(std::int64_t{0}));
    host::ModuleLoader loader(QStringLiteral(WONING_LIBRARY_PATH));
    {
        host::HostWindow window(db, loader, place);
        window.show();
        ASSERT_TRUE(window.selectClient(id));
        // The closer must be ready before openModule, since a modal window keeps control away from
        // the lines after that call.
        ModalCloser closer;
        window.openModule(host::HostWindow::Declarant::Belastingplichtige);
        EXPECT_FALSE(closer.timedOut());
        EXPECT_TRUE(closer.sawModuleWindow());
    }
    // Counted after the block has destroyed the window. Exactly one row means the totals arrived
    // in the schema that this test's own connection reads.
    EXPECT_EQ(hostTotalsRows(), engine::Value(std::int64_t{1}));
    qunsetenv("ZURV_ALIASES");
    qunsetenv("ZURV_HOST_DATABASE");
}

}  // namespace
}  // namespace woning::testing
