// Stored figures that differ from what the client's rows give, and rows left without a client:
// `check`, `totals` and the report say so by recalc's own figures, and a recalc or `client
// delete` puts them right.
#include "host/CheckCommand.h"
#include "host/ClientCommands.h"
#include "host/HostCommands.h"
#include "host/recalc/StoredStanding.h"
#include "tests/host/RecalcFixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace woning::host {
namespace {

using namespace recalctest;

struct Standing : RecalcOnBackends {
    Output check(std::vector<std::int64_t> ids = {}) {
        std::ostringstream out, err;
        const int exitCode = checkCommand(place(), ids, out, err);
        return {exitCode, out.str(), err.str()};
    }
    Output totals(std::int64_t id) {
        std::ostringstream out, err;
        const int exitCode = totalsCommand(place(), id, out, err);
        return {exitCode, out.str(), err.str()};
    }
    Output clientDelete(std::int64_t id) {
        std::ostringstream out, err;
        const int exitCode = clientCommand(place(), {"delete", std::to_string(id), "--ja"}, out, err);
        return {exitCode, out.str(), err.str()};
    }
    // A client whose figures a recalc made current: a dwelling, a loan and shares.
    int currentClient(const char* name) {
        const int id = client(name);
        oldRuleDwelling(id);
        cost(id, 1, 200'000, 9'000);
        suite.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 60, 40)", {whole(id)});
        EXPECT_EQ(recalc({id}).exitCode, ExitOk);
        return id;
    }
};

// Each stored figure a recalc would change is a finding of `check` (exit 1) that names it as a
// preparer knows it, and the standing the report lists names where it is stored with both
// figures; after a recalc the client checks clean (exit 0).
TEST_P(Standing, AStoredFigureOffWhatTheRowsGiveIsAFindingUntilARecalc) {
    const struct {
        const char* name;
        const char* change;
        const char* kind;    // in check's finding
        const char* stored;  // in the standing
    } cases[] = {
        {"host-totalen 1.000 te hoog", "UPDATE B_Totalen SET WONING = WONING + 1000 WHERE ID = ?",
         "totalen van de belastingplichtige", "B_Totalen.WONING 3.622, volgens het overzicht 2.622"},
        {"aftrek van de partner", "UPDATE P_Totalen SET Aftrek_EWschuld = 0 WHERE ID = ?", "totalen van de partner",
         "P_Totalen.Aftrek_EWschuld 0, volgens het overzicht 1.748"},
        {"categorietotaal", "UPDATE TotWoning SET WONINGKOSTEN_CAT1 = 8000 WHERE ID = ?", "totalen per categorie",
         "TotWoning.WONINGKOSTEN_CAT1 8.000, som van de regels 9.000"},
        {"forfait", "UPDATE Woning SET FORFAIT = 13490 WHERE ID = ?", "eigenwoningforfait",
         "FORFAIT 13.490, volgens de regel 13.370"},
        {"box 1 schuld", "UPDATE Woningalg SET BOX1_SCHULD = 5 WHERE ID = ?", "box 1- en box 3-schuld",
         "Woningalg.BOX1_SCHULD 5, volgens de bijleenregeling 0"},
    };
    for (const auto& c : cases) {
        const int id = currentClient(c.name);
        const Output clean = check({id});
        EXPECT_EQ(clean.exitCode, ExitOk) << c.name << ": " << clean.out << clean.err;

        suite.exec(c.change, {whole(id)});
        const Output stale = check({id});
        EXPECT_EQ(stale.exitCode, ExitFailure) << c.name << ": " << stale.err;
        EXPECT_NE(stale.out.find("Opgeslagen cijfers verouderd; herbereken de klant: "), std::string::npos)
            << c.name << stale.out;
        EXPECT_NE(stale.out.find(c.kind), std::string::npos) << c.name << ": " << stale.out;
        const StoredStanding standing = storedStanding(*suite.database(), id);
        ASSERT_EQ(standing.stale.size(), 1u) << c.name;
        EXPECT_NE(standing.stale[0].text.find(c.stored), std::string::npos) << c.name << ": " << standing.stale[0].text;

        ASSERT_EQ(recalc({id}).exitCode, ExitOk) << c.name;
        EXPECT_EQ(check({id}).exitCode, ExitOk) << c.name;
    }
}

// `totals` marks the host's row that differs from what the rows give, and only that one.
TEST_P(Standing, TotalsMarksTheRowThatIsOutOfDate) {
    const int id = currentClient("Jansen");
    const Output current = totals(id);
    EXPECT_EQ(current.exitCode, ExitOk) << current.err;
    EXPECT_EQ(current.out.find("verouderd"), std::string::npos) << current.out;

    suite.exec("UPDATE B_Totalen SET WONING = WONING - 1000 WHERE ID = ?", {whole(id)});
    const Output stale = totals(id);
    EXPECT_EQ(stale.exitCode, ExitOk) << stale.err;
    EXPECT_NE(stale.out.find("Belastingplichtige: eigen woning 1.622; aftrek wegens geen of geringe "
                             "eigenwoningschuld 2.622 (verouderd; herbereken)\n"),
              std::string::npos)
        << stale.out;
    EXPECT_NE(stale.out.find("Partner: eigen woning 1.748; aftrek wegens geen of geringe eigenwoningschuld 1.748\n"),
              std::string::npos)
        << stale.out;
}

// A reserve typed over the rule's stays through a recalc, and `check` names it.
TEST_P(Standing, ATypedReserveSurvivesRecalcAndIsNamed) {
    const int id = client("Reserve");
    suite.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, OPBRENGST_EW_OUD, VERKOOPKOSTEN_EW_OUD, EW_SCHULD_OUD, "
               "AANDEEL_EW_OUD, EW_RESERVE_EINDJAAR) VALUES (?, 100, 300000, 5000, 200000, 100, 12345)",
               {whole(id)});
    ASSERT_EQ(recalc({id}).exitCode, ExitOk);
    EXPECT_EQ(number("SELECT EW_RESERVE_EINDJAAR FROM Woningalg WHERE ID = ?", id), 12'345);
    const Output result = check({id});
    EXPECT_EQ(result.exitCode, ExitFailure);
    EXPECT_NE(result.out.find("De eigenwoningreserve op 31 december is 12.345, volgens de bijleenregeling 95.000"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("verouderd"), std::string::npos) << result.out;
}

// Rows of a client deleted while a desk still posted for it: `check` names them (exit 1) and
// `client delete` removes them, after which the database checks clean.
TEST_P(Standing, RowsOfAClientThatIsGoneAreFoundAndDeleted) {
    const int kept = currentClient("Blijft");
    const int gone = client("Weg");
    suite.exec("DELETE FROM Belplichtige WHERE ID = ?", {whole(gone)});
    oldRuleDwelling(gone);
    cost(gone, 1, 1'000, 10);
    cost(gone, 2, 1'000, 10);

    const Output found = check();
    EXPECT_EQ(found.exitCode, ExitFailure) << found.err;
    EXPECT_NE(found.out.find("Tabel Woning heeft 1 rij van klant " + std::to_string(gone) + ", die niet bestaat"),
              std::string::npos)
        << found.out;
    EXPECT_NE(found.out.find("Tabel Woningaftr heeft 2 rijen van klant " + std::to_string(gone)), std::string::npos)
        << found.out;
    EXPECT_NE(found.out.find("client delete"), std::string::npos) << found.out;
    // Named by its ID, the gone client is the same finding rather than a client not checked.
    EXPECT_EQ(check({gone}).exitCode, ExitFailure);

    const Output removed = clientDelete(gone);
    EXPECT_EQ(removed.exitCode, ExitOk) << removed.err;
    EXPECT_NE(removed.out.find("3 achtergebleven rijen verwijderd"), std::string::npos) << removed.out;
    EXPECT_EQ(number("SELECT COUNT(*) FROM Woning WHERE ID = ?", gone), 0);
    EXPECT_EQ(check().exitCode, ExitOk);
    EXPECT_EQ(number("SELECT COUNT(*) FROM Woning WHERE ID = ?", kept), 1);
    // Nothing left: the client is unknown as before.
    EXPECT_EQ(clientDelete(gone).exitCode, ExitFailure);
}

INSTANTIATE_TEST_SUITE_P(Backends, Standing,
                         ::testing::Values(testing::Backend::Sqlite, testing::Backend::Postgres), testing::backendName);

}  // namespace
}  // namespace woning::host
