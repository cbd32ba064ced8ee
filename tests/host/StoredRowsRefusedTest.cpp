// Stored rows that no figure may be formed from, as another program can leave them: zurv-host
// recalc lists the client with what is wrong and leaves it as it was, and the report refuses it
// with the same words, on both backends.
#include "RecalcFixture.h"
#include "engine/Errors.h"
#include "host/HostCommands.h"
#include "host/report/ReportData.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace woning::host {
namespace {

using namespace recalctest;

// Runs one set of damaged rows against both backends. filledClient builds a client that
// recalculates without complaint, a case then spoils its rows, and rowsOf and inClient supply what
// the checks compare: the client's rows as text before and after, and the expected message with
// the client's number filled in. The database lives as long as one test, so the cases in the loop
// share it and each adds clients of its own.
struct StoredRowsRefused : Recalc, ::testing::WithParamInterface<testing::Backend> {
    StoredRowsRefused() : Recalc(GetParam()) {}
    void SetUp() override { WONING_REQUIRE_BACKEND(GetParam()); }

    // One dwelling over the year, one loan, shares 100/0 and host totals the module wrote (777).
    int filledClient(const char* name) {
        const int id = client(name);
        dwelling(id, "Kerkstraat 1", 1, real(300'000), real(100), text("2013-01-01"), text("2013-12-31"), real(1'800));
        cost(id, 1, 200'000, 9'000);
        suite.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 100, 0)", {whole(id)});
        suite.exec("INSERT INTO TotWoning (ID) VALUES (?)", {whole(id)});
        // 777 is no figure these rows give: 1,800 less 9,000 is -7,200. A client still holding 777
        // was therefore left alone, and one holding -7,200 was recalculated.
        suite.exec("INSERT INTO B_Totalen (ID, WONING, Aftrek_EWschuld) VALUES (?, 777, 777)", {whole(id)});
        return id;
    }
    std::string rowsOf(int id) { return dump(*suite.database(), "ID = ?", id); }
    std::string inClient(const std::string& text, int id) {
        std::string out = text;
        // Each search restarts at the front, which ends because the digits put in never contain
        // the mark again.
        for (auto at = out.find("{id}"); at != std::string::npos; at = out.find("{id}"))
            out.replace(at, 4, std::to_string(id));
        return out;
    }
};

TEST_P(StoredRowsRefused, RecalcListsTheClientUnchangedAndTheReportRefusesIt) {
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        bool sqliteOnly;
        bool serverOnly;
        // A std::function rather than a plain function pointer, since the case with infinity
        // captures a local.
        std::function<void(testing::SuiteDatabase&, int)> arrange;
        const char* message;  // {id} stands for the client
        // Null where both backends word the value alike; the loop then falls back to message.
        const char* serverMessage = nullptr;
    } cases[] = {
        {"a second general record", false, false,
         [](testing::SuiteDatabase& db, int id) {
             // As another program leaves it: the unique index rebuilt on more columns.
             db.exec("DROP INDEX Woningalg__Index_Woningalg");
             // With the share in the key, 100 and 60 differ, so the second record for the same ID
             // is accepted. The wider index stays for the later cases, which insert one record per
             // client.
             db.exec("CREATE UNIQUE INDEX Woningalg__Index_Woningalg ON Woningalg (ID, AANDEELBELPL)");
             db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 60, 40)", {whole(id)});
         },
         "Tabel Woningalg bevat meer dan één algemeen record voor cliënt {id}"},
        {"a period over three years", false, false,
         [](testing::SuiteDatabase& db, int id) {
             db.exec("UPDATE Woning SET VAN = ?, TOT = ? WHERE ID = ?",
                     {text("2012-06-01"), text("2014-03-01"), whole(id)});
         },
         "Het jaar moet gelijk zijn aan het belastingjaar: 13 (woning 'Kerkstraat 1': VAN 01-06-2012, TOT "
         "01-03-2014)"},
        {"a period over the whole calendar", false, false,
         [](testing::SuiteDatabase& db, int id) {
             db.exec("UPDATE Woning SET VAN = ?, TOT = ? WHERE ID = ?",
                     {text("0001-01-01"), text("9999-12-31"), whole(id)});
         },
         "Het jaar moet gelijk zijn aan het belastingjaar: 13 (woning 'Kerkstraat 1': VAN 01-01-0001, TOT "
         "31-12-9999)"},
        {"an empty start and an end in the next year", false, false,
         [](testing::SuiteDatabase& db, int id) {
             // An empty VAN is reported as 01-01-2013, the start of the tax year, so the end date
             // alone is what gets this dwelling refused.
             db.exec("UPDATE Woning SET VAN = NULL, TOT = ? WHERE ID = ?", {text("2014-01-31"), whole(id)});
         },
         "Het jaar moet gelijk zijn aan het belastingjaar: 13 (woning 'Kerkstraat 1': VAN 01-01-2013, TOT "
         "31-01-2014)"},
        {"an infinite category", false, false,
         [infinity](testing::SuiteDatabase& db, int id) {
             db.exec("UPDATE Woning SET CAT = ? WHERE ID = ?", {real(infinity), whole(id)});
         },
         "in tabel Woning, kolom CAT, cliënt {id}"},
        {"a category of 9.2e18", false, false,
         [](testing::SuiteDatabase& db, int id) {
             // Still within a 64-bit integer, whose lower end is about -9.223e18, so a test for
             // that range alone would let it through.
             db.exec("UPDATE Woningaftr SET CAT = ? WHERE ID = ?", {real(-9.2e18), whole(id)});
         },
         "'-9.2e+18' in tabel Woningaftr, kolom CAT, cliënt {id}"},
        {"a category that is no number", false, true,
         [](testing::SuiteDatabase& db, int id) {
             // Server only, because SQLite turns a bound NaN into NULL and the row would hold no
             // such value.
             db.exec("UPDATE Woning SET CAT = ? WHERE ID = ?",
                     {real(std::numeric_limits<double>::quiet_NaN()), whole(id)});
         },
         "in tabel Woning, kolom CAT, cliënt {id}"},
        {"an entitlement that takes FORFAIT out of range", false, false,
         [](testing::SuiteDatabase& db, int id) {
             // The percentage is itself the largest whole amount that can be read; only the result
             // overflows. A forfait of 1,800 at 100 percent would become about 1.66e16, far past
             // 922,337,203,685,477.
             db.exec("UPDATE Woning SET PERC_GERECHT = 922337203685477 WHERE ID = ?", {whole(id)});
         },
         "FORFAIT van woning 'Kerkstraat 1' in tabel Woning, cliënt {id}, valt buiten het bereik van een bedrag "
         "(WOZ 300000, PERC_GERECHT 922337203685477)"},
        {"ten costs whose sum leaves the range", false, false,
         [](testing::SuiteDatabase& db, int id) {
             // Each cost is a valid amount. Nine of them with the loan's 9,000 make just over
             // 9.0e14, still in range; the tenth brings the sum past 10^15.
             for (int i = 0; i < 10; ++i)
                 db.exec("INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, 1, 'x', 0, ?)",
                         {whole(id), real(100'000'000'000'000.0)});
         },
         "De som van kolom KOSTEN in tabel Woningaftr voor cliënt {id} valt buiten het bereik van een bedrag"},
        {"an amount just past the range", false, false,
         [](testing::SuiteDatabase& db, int id) {
             // Written as a literal, since binding it as a double would round it to 10^15 before
             // the server saw it.
             db.exec("UPDATE Woningaftr SET SALDO = 999999999999999.9999 WHERE ID = ?", {whole(id)});
         },
         // SQLite keeps the nearest double, 10^15; the server the exact decimal.
         "'1000000000000000' in tabel Woningaftr, kolom SALDO, cliënt {id}",
         "'999999999999999.9999' in tabel Woningaftr, kolom SALDO, cliënt {id}"},
        {"a whole number of 10^15 in an amount", true, false,
         [](testing::SuiteDatabase& db, int id) {
             db.exec("UPDATE Woning SET WOZ = ? WHERE ID = ?", {whole(1'000'000'000'000'000), whole(id)});
         },
         "'1000000000000000' in tabel Woning, kolom WOZ, cliënt {id}"},
    };
    for (const auto& c : cases) {
        if ((c.sqliteOnly && suite.onServer()) || (c.serverOnly && !suite.onServer())) continue;
        SCOPED_TRACE(c.name);
        const int good = filledClient("goed");
        const int bad = filledClient("fout");
        c.arrange(suite, bad);
        // Taken after the damage, so the comparisons below also fail if a refusal repairs or
        // removes the bad rows.
        const std::string before = rowsOf(bad);
        const std::string message = inClient(c.serverMessage && suite.onServer() ? c.serverMessage : c.message, bad);

        // Both clients go through one run, to show that the refused one sets the exit code without
        // stopping the other.
        const Output result = recalc({good, bad});
        EXPECT_EQ(result.exitCode, ExitFailure);
        std::vector<std::string> lines;
        std::istringstream err(result.err);
        for (std::string line; std::getline(err, line);)
            if (line.rfind("zurv-host recalc: klant", 0) == 0) lines.push_back(line);
        // Must be an ASSERT, as lines[0] is read next. Exactly one line also means the good client
        // was not listed.
        ASSERT_EQ(lines.size(), 1u) << result.err;
        EXPECT_EQ(lines[0].rfind("zurv-host recalc: klant " + std::to_string(bad) + ": ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(message), std::string::npos) << lines[0];
        EXPECT_EQ(rowsOf(bad), before);
        // The shares are 100/0, so the full -7,200 lands in B_Totalen.
        EXPECT_EQ(number("SELECT WONING FROM B_Totalen WHERE ID = ?", good), 1'800 - 9'000);

        try {
            readReportData(*suite.database(), bad);
            // ADD_FAILURE records the failure without throwing, so the handler below does not
            // catch it.
            ADD_FAILURE() << "the report was formed";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
        EXPECT_EQ(rowsOf(bad), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, StoredRowsRefused,
                         ::testing::Values(testing::Backend::Sqlite, testing::Backend::Postgres), testing::backendName);

}  // namespace
}  // namespace woning::host
