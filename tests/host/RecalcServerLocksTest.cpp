// zurv-host recalc on a server beside desks that write the same clients: it never writes a figure
// from rows a desk changed after recalc read them, and a row a desk holds past the wait leaves
// that one client unchanged and listed while the others are written.
#include "RecalcFixture.h"
#include "host/HostCommands.h"
#include "host/schema/Schema.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace woning::host {
namespace {

using namespace recalctest;

struct RecalcBesideDesks : Recalc {
    RecalcBesideDesks() : Recalc(testing::Backend::Postgres) {}
    void SetUp() override { WONING_REQUIRE_BACKEND(testing::Backend::Postgres); }

    // A client as the module left it: one dwelling of 300,000 for the whole year with its FORFAIT
    // and every total formed from it (the run that makes them so is part of the arrangement), a
    // row in every table recalc reads or writes.
    int formedClient(const char* name) {
        const int id = client(name);
        dwelling(id, "Kerkstraat 1", 1, real(300'000), real(100), text("2013-01-01"), text("2013-12-31"), real(1));
        cost(id, 1, 200'000, 9'000);
        suite.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 50, 50)", {whole(id)});
        for (const char* table : {"TotWoning", "B_Totalen", "P_Totalen"})
            suite.exec(std::string("INSERT INTO ") + table + " (ID) VALUES (?)", {whole(id)});
        return id;
    }
    std::string rowsOf(int id) { return dump(*suite.database(), "ID = ?", id); }

    // Starts the real program on the clients, so that its wait is a server session of its own that
    // the test can see, and returns whether it came to wait for a lock. Watchdog, not a
    // measurement: the run is given every chance to reach the desk's lock.
    bool startsAndWaits(QProcess& run, const std::string& application, const QStringList& ids) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZURV_RECALC_BUSY_MILLISECONDS", "600000");
        run.setProcessEnvironment(env);
        run.start(QStringLiteral(ZURV_HOST_PATH),
                  QStringList{"recalc", "--server",
                              QString::fromStdString(suite.alias().dsn() + " application_name=" + application)} +
                      ids);
        if (!run.waitForStarted()) return false;
        for (int poll = 0; poll < 6000 && run.state() == QProcess::Running; ++poll) {
            if (suite.queryInt("SELECT count(*) FROM pg_stat_activity WHERE application_name = ? AND "
                               "wait_event_type = 'Lock'",
                               {text(application.c_str())}) > 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

// A desk deletes a client while recalc is about to work on it; the client has no rows yet, so
// only its own row is there to hold. Recalc waits for the deletion, finds the client gone, names
// it and writes nothing of it: no totals rows of a client that does not exist.
TEST_F(RecalcBesideDesks, AClientDeletedWhileRecalcWaitsGetsNoRowsAndIsNamed) {
    const int kept = formedClient("blijft");
    const int gone = client("weg");

    auto desk = openSuiteDatabase(place());
    desk->exec("BEGIN");
    // As a deletion starts: the client's own row first.
    desk->exec("SELECT 1 FROM Belplichtige WHERE ID = " + std::to_string(gone) + " FOR UPDATE");

    QProcess run;
    const bool waiting = startsAndWaits(run, "recalc_delete_" + std::to_string(::getpid()), {arg(kept), arg(gone)});
    for (const char* table : {"Woning", "Woningaftr", "Woningalg", "TotWoning", "B_Totalen", "P_Totalen", "Belplichtige"})
        desk->exec(std::string("DELETE FROM ") + table + " WHERE ID = " + std::to_string(gone));
    desk->exec("COMMIT");
    ASSERT_TRUE(waiting) << "the run never waited for the desk: " << run.readAllStandardError().toStdString();
    ASSERT_TRUE(run.waitForFinished(120'000));
    const std::string err = run.readAllStandardError().toStdString();
    EXPECT_EQ(run.exitCode(), ExitFailure) << err;
    EXPECT_NE(err.find("klant " + std::to_string(gone) + " bestaat niet"), std::string::npos) << err;

    for (const char* table : {"Woning", "Woningaftr", "Woningalg", "TotWoning", "B_Totalen", "P_Totalen"})
        EXPECT_EQ(number((std::string("SELECT COUNT(*) FROM ") + table + " WHERE ID = ?").c_str(), gone), 0) << table;
    EXPECT_EQ(number("SELECT FORFAIT FROM Woning WHERE ID = ?", kept), 1'800);
}

// The deterministic lost update: a desk's transaction changes dwelling 1 of client 1 (WOZ,
// FORFAIT, the totals and the host totals) and commits only while recalc of that client waits
// for it. Recalc must form its figures from the committed rows, so a second run finds nothing
// to change.
TEST_F(RecalcBesideDesks, AChangeCommittedWhileRecalcWaitsIsWhatItsFiguresComeFrom) {
    const int id = formedClient("klant");
    ASSERT_EQ(recalc({id}).exitCode, ExitOk);

    auto desk = openSuiteDatabase(place());
    desk->exec("BEGIN");
    desk->exec("UPDATE Woning SET WOZ = 500000, FORFAIT = 3000 WHERE ID = " + std::to_string(id));
    desk->exec("UPDATE TotWoning SET WONINGFF_CAT1 = 3000 WHERE ID = " + std::to_string(id));
    desk->exec("UPDATE B_Totalen SET WONING = 1 WHERE ID = " + std::to_string(id));

    QProcess run;
    const bool waiting = startsAndWaits(run, "recalc_under_test_" + std::to_string(::getpid()), {arg(id)});
    desk->exec("COMMIT");
    ASSERT_TRUE(waiting) << "the run never waited for the desk's rows: " << run.readAllStandardError().toStdString();
    ASSERT_TRUE(run.waitForFinished(120'000));
    EXPECT_EQ(run.exitCode(), ExitOk) << run.readAllStandardError().toStdString();

    EXPECT_EQ(number("SELECT WOZ FROM Woning WHERE ID = ?", id), 500'000) << "the desk's change is kept";
    const std::string afterRun = rowsOf(id);
    ASSERT_EQ(recalc({id}).exitCode, ExitOk);
    EXPECT_EQ(rowsOf(id), afterRun) << "the first run wrote figures of the rows as they were before the desk's commit";
    EXPECT_EQ(number("SELECT WONINGFF_CAT1 FROM TotWoning WHERE ID = ?", id),
              number("SELECT FORFAIT FROM Woning WHERE ID = ?", id));
}

// What another desk or program holds while the run works on five clients. A row is about one
// client: after the wait that client is left as it was and listed, and the other four are
// written. A whole table locked is about every client: the run stops with one message.
TEST_F(RecalcBesideDesks, ARowHeldPastTheWaitLeavesItsClientAloneAndATableHeldStopsTheRun) {
    const struct {
        const char* name;
        const char* hold;  // %1: the held client's ID
        const char* table;  // nullptr: the run stops
        const char* wait = "50";  // ZURV_RECALC_BUSY_MILLISECONDS
    } cases[] = {
        // A row of every table recalc reads or writes.
        {"a dwelling row", "SELECT 1 FROM Woning WHERE ID = %1 FOR UPDATE", "Woning"},
        {"a cost row being deleted", "DELETE FROM Woningaftr WHERE ID = %1", "Woningaftr"},
        {"a desk typing the shares", "UPDATE Woningalg SET AANDEELBELPL = 60 WHERE ID = %1", "Woningalg"},
        {"a desk's totals run", "UPDATE TotWoning SET WONINGFF_CAT1 = 5 WHERE ID = %1", "TotWoning"},
        {"a desk writing the host totals", "UPDATE B_Totalen SET WONING = 5 WHERE ID = %1", "B_Totalen"},
        {"a desk writing the partner's host totals", "UPDATE P_Totalen SET WONING = 5 WHERE ID = %1", "P_Totalen"},
        // The server takes a lock_timeout of 0 as no limit; the setting's 0 means no wait.
        {"a dwelling row without a wait", "SELECT 1 FROM Woning WHERE ID = %1 FOR UPDATE", "Woning", "0"},
        {"the totals table", "LOCK TABLE TotWoning IN SHARE MODE", nullptr},
    };
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(formedClient("klant"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Figures the run will replace, so that a written client shows.
        suite.exec("UPDATE B_Totalen SET WONING = 777");
        suite.exec("INSERT INTO B_Totalen (ID, WONING) SELECT ID, 777 FROM Belplichtige WHERE ID NOT IN "
                   "(SELECT ID FROM B_Totalen)");
        const int held = ids[2];
        const std::string before = c.table ? rowsOf(held) : dumpAll();
        auto other = openSuiteDatabase(place());
        other->exec("BEGIN");
        other->exec(QString::fromLatin1(c.hold).arg(held).toStdString());

        setenv("ZURV_RECALC_BUSY_MILLISECONDS", c.wait, 1);
        const Output result = recalc({});
        unsetenv("ZURV_RECALC_BUSY_MILLISECONDS");
        other->exec("ROLLBACK");

        if (!c.table) {
            expectStoppedByALock(result, place().shown(), 5);
            EXPECT_EQ(dumpAll(), before);
            continue;
        }
        EXPECT_EQ(result.exitCode, ExitFailure);
        const std::vector<std::string> lines = messageLines(result.err);
        ASSERT_EQ(lines.size(), 1u) << result.err;
        EXPECT_EQ(lines[0], "zurv-host recalc: klant " + std::to_string(held) + ": " + c.table +
                                ": wordt langer dan de wachttijd vastgehouden door een andere gebruiker of een ander "
                                "programma; niet herberekend, probeer het later opnieuw");
        EXPECT_NE(result.out.find("Herberekend: 4 van 5 klanten"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("mislukt: 1"), std::string::npos) << result.out;
        EXPECT_EQ(rowsOf(held), before) << "the held client is left as it was";
        for (int id : ids) {
            if (id == held) continue;
            EXPECT_NE(number("SELECT WONING FROM B_Totalen WHERE ID = ?", id), 777) << id;
        }
    }
}

}  // namespace
}  // namespace woning::host
