// What recalc keeps of a client that fails, whatever the group it is done in, and the rows that
// belong to no client.
#include "host/CheckCommand.h"
#include "host/HostCommands.h"
#include "tests/host/RecalcFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace woning::host {
namespace {

using namespace recalctest;

// The group size for one run of the command, as a user sets it.
struct GroupSize {
    explicit GroupSize(const char* size) { ::setenv("ZURV_RECALC_GROUP_SIZE", size, 1); }
    ~GroupSize() { ::unsetenv("ZURV_RECALC_GROUP_SIZE"); }
};

// A client that fails after a write of it was already formed (its first dwelling's FORFAIT) gets
// nothing written, in a group of its own or among others, and no later group writes it.
TEST_P(RecalcOnBackends, AFailingClientKeepsEveryStoredFigureInGroupsOfAnySize) {
    for (const char* size : {"1", "2", "1000"}) {
        SCOPED_TRACE(std::string("groepen van ") + size);
        const int failing = client("Faalt");
        oldRuleDwelling(failing);
        dwelling(failing, "omgekeerd", 1, real(300'000), real(100), text("2013-07-01"), text("2013-06-01"), real(0));
        suite.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, EW_SCHULD_NIEUW, AANDEEL_EW_NIEUW, "
                   "AANKOOPPRIJS_EW_NIEUW, BOX1_SCHULD) VALUES (?, 100, 100000, 100, 200000, 5)",
                   {whole(failing)});
        suite.exec("INSERT INTO B_Totalen (ID, WONING, Aftrek_EWschuld) VALUES (?, 777, 777)", {whole(failing)});
        const int empty1 = client("Leeg 1");
        const int empty2 = client("Leeg 2");
        const int later = client("Later");
        oldRuleDwelling(later);
        const std::string failingBefore = dump(*suite.database(), "ID = ?", failing);

        const GroupSize group(size);
        const Output result = recalc({failing, empty1, empty2, later});
        EXPECT_EQ(result.exitCode, ExitFailure);
        const std::vector<std::string> lines = messageLines(result.err);
        ASSERT_EQ(lines.size(), 1u) << result.err;
        EXPECT_EQ(lines[0].rfind("zurv-host recalc: klant " + std::to_string(failing) + ": Woning: ", 0), 0u)
            << lines[0];
        EXPECT_NE(result.out.find("Herberekend: 3 van 4 klanten"), std::string::npos) << result.out;
        EXPECT_EQ(dump(*suite.database(), "ID = ?", failing), failingBefore);
        EXPECT_EQ(number("SELECT FORFAIT FROM Woning WHERE ID = ?", later), 13'370);
        EXPECT_EQ(number("SELECT WONINGFF_CAT1 FROM TotWoning WHERE ID = ?", later), 13'370);
        EXPECT_EQ(number("SELECT COUNT(*) FROM TotWoning WHERE ID = ?", empty2), 1);
    }
}

// A row whose ID is no whole number, stored by another program beside a client's rows, fails that
// client by name on every path (a whole run, groups of one, the client named alone); the other
// clients are recalculated.
TEST_F(Recalc, ARowWithAnIdThatIsNoWholeNumberFailsTheClientItLiesWith) {
    const int first = client("Eerste");
    oldRuleDwelling(first);
    const int second = client("Tweede");
    oldRuleDwelling(second);
    suite.exec("INSERT INTO Woningaftr (ID, CAT, SALDO, KOSTEN) VALUES (?, 1, 1000, 100)", {real(first + 0.5)});
    const std::string firstBefore = dump(*suite.database(), "ID = ?", first);

    const struct {
        const char* size;
        std::vector<std::int64_t> ids;
    } runs[] = {{"1000", {}}, {"1", {}}, {"1000", {first, second}}, {"1000", {first}}};
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string("groepen van ") + run.size + ", " + std::to_string(run.ids.size()) + " ID's");
        suite.exec("UPDATE Woning SET FORFAIT = 13490 WHERE ID = ?", {whole(second)});
        const GroupSize group(run.size);
        const Output result = recalc(run.ids);
        EXPECT_EQ(result.exitCode, ExitFailure);
        const std::vector<std::string> lines = messageLines(result.err);
        ASSERT_EQ(lines.size(), 1u) << result.err;
        EXPECT_EQ(lines[0].rfind("zurv-host recalc: klant " + std::to_string(first) + ": Woningaftr: ", 0), 0u)
            << lines[0];
        EXPECT_NE(lines[0].find("'" + std::to_string(first) + ".5' in tabel Woningaftr, kolom ID"), std::string::npos)
            << lines[0];
        EXPECT_EQ(dump(*suite.database(), "ID = ?", first), firstBefore);
        if (run.ids.size() != 1) {
            EXPECT_EQ(number("SELECT FORFAIT FROM Woning WHERE ID = ?", second), 13'370);
        }
    }
}

// A date that another program stored as a BLOB spells a date in its bytes, yet is none: recalc
// fails its client by name, and check names the same value instead of forming figures from it.
TEST_F(Recalc, ADateStoredAsABlobFailsItsClientByNameInRecalcAndCheck) {
    const int id = client("Blob");
    oldRuleDwelling(id);
    suite.exec("UPDATE Woning SET VAN = CAST('2013-01-01' AS BLOB) WHERE ID = ?", {whole(id)});
    const std::string before = dump(*suite.database(), "ID = ?", id);
    const std::string named = "Datum als binaire waarde opgeslagen in tabel Woning, kolom VAN, cliënt " +
                              std::to_string(id);

    const Output recalculated = recalc({id});
    EXPECT_EQ(recalculated.exitCode, ExitFailure);
    EXPECT_NE(recalculated.err.find("klant " + std::to_string(id) + ": Woning: " + named), std::string::npos)
        << recalculated.err;
    EXPECT_EQ(dump(*suite.database(), "ID = ?", id), before);

    std::ostringstream out, err;
    EXPECT_EQ(checkCommand(place(), {id}, out, err), ExitNotChecked);
    EXPECT_NE(err.str().find(named), std::string::npos) << err.str();
}

// Run on both backends by the suite's one instantiation in RecalcTest.cpp: a second one here
// registered every test of the suite twice under the same name.

}  // namespace
}  // namespace woning::host
