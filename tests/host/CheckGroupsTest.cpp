// `check` and the report read many clients at once, as recalc reads a group: what a group gives
// each client must be what reading that client alone gives, whatever its neighbours hold.
#include "host/CheckCommand.h"
#include "host/ClientEdit.h"
#include "host/FilingChecks.h"
#include "host/OrphanRows.h"
#include "host/recalc/RecalcRun.h"
#include "host/recalc/StoredStanding.h"
#include "host/report/ReportRead.h"
#include "host/schema/Schema.h"
#include "tests/host/RecalcFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace woning::host {
namespace {

using namespace recalctest;

struct CheckGroups : RecalcOnBackends {
    Output check(std::vector<std::int64_t> ids) {
        std::ostringstream out, err;
        const int exitCode = checkCommand(place(), ids, out, err);
        return {exitCode, out.str(), err.str()};
    }

    // Clients side by side whose findings and failures differ, each with rows that a neighbour's
    // must not mix with; returns their IDs in ascending order, a deleted one among them.
    std::vector<std::int64_t> variedClients() {
        std::vector<std::int64_t> ids;
        const auto add = [&](const char* name, const std::string& partner = "", bool fiscal = false) {
            ids.push_back(suite.addClient(name, partner, fiscal));
            return static_cast<int>(ids.back());
        };
        const int current = add("Actueel");
        oldRuleDwelling(current);
        cost(current, 1, 200'000, 9'000);
        suite.exec("INSERT INTO Woningalg (ID, AANDEELBELPL) VALUES (?, 100)", {whole(current)});
        EXPECT_EQ(recalc({current}).exitCode, ExitOk);

        // Main homes that overlap, entered out of the order they are listed in, one of them a
        // line without category or amounts and one without a start date.
        const int homes = add("Twee huizen");
        dwelling(homes, "Later", 1, real(300'000), real(100), text("2013-06-01"), empty, empty);
        dwelling(homes, "Vroeg", 1, real(250'000), real(100), empty, text("2013-07-31"), empty);
        suite.exec("INSERT INTO Woning (ID, OMSCHRIJVING) VALUES (?, 'Leeg')", {whole(homes)});
        dwelling(homes, "Monument", 2, real(0), real(100), empty, empty, empty);

        const int stale = add("Oude regel");
        oldRuleDwelling(stale);
        cost(stale, 3, 0, 400);

        const int interest = add("Rente zonder huis");
        cost(interest, 1, 150'000, 6'000);
        cost(interest, 2, 0, 300);

        const int couple = add("Stel", "Partner", true);
        dwelling(couple, "Samen", 1, real(400'000), real(100), empty, empty, empty);
        suite.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 50, 40)", {whole(couple)});

        const int reversed = add("Omgekeerd");
        dwelling(reversed, "Achterstevoren", 1, real(300'000), real(100), text("2013-05-01"), text("2013-04-01"),
                 empty);

        const int gone = add("Verwijderd");
        cost(gone, 1, 1'000, 10);
        suite.exec("DELETE FROM Belplichtige WHERE ID = ?", {whole(gone)});

        // Stored by another program, in a database without the unique index.
        const int twice = add("Twee records");
        suite.exec("DROP INDEX Woningalg__Index_Woningalg");
        suite.exec("INSERT INTO Woningalg (ID, AANDEELBELPL) VALUES (?, 100)", {whole(twice)});
        suite.exec("INSERT INTO Woningalg (ID, AANDEELBELPL) VALUES (?, 100)", {whole(twice)});

        const int borrowing = add("Bijlenen");
        cost(borrowing, 1, 330'000, 12'000);
        suite.exec(
            "INSERT INTO Woningalg (ID, AANDEELBELPL, OPBRENGST_EW_OUD, VERKOOPKOSTEN_EW_OUD, EW_SCHULD_OUD, "
            "AANDEEL_EW_OUD, AANKOOPPRIJS_EW_NIEUW, AANKOOPKOSTEN_EW_NIEUW, EW_SCHULD_NIEUW, AANDEEL_EW_NIEUW, "
            "EW_RESERVE_EINDJAAR) VALUES (?, 100, 300000, 5000, 200000, 100, 350000, 15000, 330000, 100, 1)",
            {whole(borrowing)});

        add("Zonder rijen");
        if (!suite.onServer()) {
            // Values the server's column types refuse.
            const int text_ = add("Tekst in een bedrag");
            dwelling(text_, "Tekst", 1, text("drie ton"), real(100), empty, empty, empty);
            const int broken = add("Gebroken ID");
            oldRuleDwelling(broken);
            suite.exec("INSERT INTO Woningaftr (ID, CAT, SALDO) VALUES (?, 1, 100)", {real(broken + 0.5)});
        }
        return ids;
    }

    // What the report of each client gives as a check would show it: the client's name and its
    // findings, or why it could not be read; and its dwellings in the order they are listed.
    static std::string shown(const ReportOutcome& outcome) {
        if (outcome.failure) {
            try {
                std::rethrow_exception(outcome.failure);
            } catch (const std::exception& e) {
                return std::to_string(outcome.id) + " fails: " + e.what() + "\n";
            }
        }
        std::string out = std::to_string(outcome.id) + " " + outcome.data->client.name + "\n";
        for (const CheckFinding& finding : filingChecks(*outcome.data)) out += "  " + finding.text + "\n";
        for (const ReportDwelling& d : outcome.data->dwellings) out += "  woning " + d.description + "\n";
        for (const ReportCostLine& line : outcome.data->costLines)
            out += "  post " + line.description + " " + std::to_string(line.category) + "\n";
        for (const std::string& figure : outcome.data->stale) out += "  verouderd " + figure + "\n";
        return out;
    }
};

TEST_P(CheckGroups, AGroupGivesEachClientWhatReadingItAloneGives) {
    const std::vector<std::int64_t> ids = variedClients();
    ReportRead reader(*suite.database());
    std::string alone;
    for (const std::int64_t& id : ids) alone += shown(reader.read(std::span(&id, 1)).front());
    std::string grouped;
    for (const ReportOutcome& outcome : reader.read(ids)) grouped += shown(outcome);
    EXPECT_EQ(grouped, alone);
    // Every kind of client is there, so the comparison is about something.
    for (const char* part : {"overlappen", "Opgeslagen cijfers", "rente of kosten in categorie 1", "samen 90 %",
                             "bestaat niet", "Woningalg", "Actueel\n  woning oud\n  post lening 1\n"})
        EXPECT_NE(grouped.find(part), std::string::npos) << part << "\n" << grouped;

    // The dwellings in the order the database sorts them in, with the empty values where it puts
    // them.
    std::string sorted;
    auto rows = suite.database()->prepare("SELECT OMSCHRIJVING FROM Woning WHERE ID = ? ORDER BY CAT, VAN, rowid");
    rows.bind(1, whole(ids[1]));
    while (rows.step()) sorted += "  woning " + std::get<std::string>(rows.column(0)) + "\n";
    EXPECT_NE(grouped.find("Twee huizen\n"), std::string::npos);
    EXPECT_NE(grouped.find(sorted + "  verouderd"), std::string::npos) << sorted << "\n" << grouped;
}

// The command's own grouping: every client, a list with a client named twice, and one scattered
// far apart print for each client what checking it alone prints, in the order named.
TEST_P(CheckGroups, CheckOfManyPrintsWhatCheckingEachAlonePrints) {
    const std::vector<std::int64_t> ids = variedClients();
    // The client blocks and error lines of a run, without its summary, the rows left without a
    // client and the database's own findings, which a run names once for all the clients it checked.
    const auto perClient = [](const Output& run) {
        std::string blocks;
        std::istringstream out(run.out);
        bool inClient = false;
        for (std::string line; std::getline(out, line);) {
            if (line.rfind("  - ", 0) != 0) inClient = line.rfind("Klant ", 0) == 0;
            if (inClient) blocks += line + "\n";
        }
        return std::pair{blocks, run.err};
    };
    const auto expectAsAlone = [&](const std::vector<std::int64_t>& list, const std::vector<std::int64_t>& each) {
        SCOPED_TRACE(::testing::PrintToString(list));
        std::string aloneOut, aloneErr;
        int worst = ExitOk;
        for (const std::int64_t id : each) {
            const Output one = check({id});
            const auto [out, err] = perClient(one);
            aloneOut += out;
            aloneErr += err;
            worst = std::max(worst, one.exitCode);
        }
        const Output many = check(list);
        const auto [out, err] = perClient(many);
        EXPECT_EQ(out, aloneOut);
        EXPECT_EQ(err, aloneErr);
        EXPECT_EQ(many.exitCode, worst) << many.err;
    };
    std::vector<std::int64_t> existing = ids;
    std::erase(existing, ids[6]);  // deleted: a run over every client does not name it
    expectAsAlone({}, existing);
    expectAsAlone({ids[2], ids[1], ids[2]}, {ids[2], ids[1], ids[2]});
    suite.exec("INSERT INTO Belplichtige (ID, CORRESP_NAAM, FISCAAL_PARTNER) VALUES (900000, 'Ver weg', 'N')");
    suite.exec("INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (900000, 1, 'ver', 5, 5)");
    expectAsAlone({ids[3], 900000, ids[0]}, {ids[3], 900000, ids[0]});
}

// The report reads each stored value once and hands the standing the amounts it read: the
// standing must be the one recalc forms from the values as stored, also for a REAL that is no
// amount of four decimals, an empty reserve the rule fills and figures that are one tick off.
TEST_P(CheckGroups, TheReportsStandingIsTheOneRecalcFormsFromTheStoredValues) {
    std::vector<std::int64_t> ids = variedClients();
    const auto add = [&](const char* name) { return static_cast<int>(ids.emplace_back(suite.addClient(name))); };
    const int offGrid = add("Buiten de vier decimalen");
    dwelling(offGrid, "Scheef", 1, real(300'000.000049), real(99.99995), text("2013-01-01"), empty, real(1'800.00005));
    cost(offGrid, 1, 100'000.00015, 4'000.00025);
    suite.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 99.99995, 0.00005)",
               {whole(offGrid)});
    EXPECT_EQ(recalc({offGrid}).exitCode, ExitOk);
    suite.exec("UPDATE TotWoning SET WONINGKOSTEN_CAT1 = WONINGKOSTEN_CAT1 + 0.00004 WHERE ID = ?", {whole(offGrid)});
    suite.exec("UPDATE B_Totalen SET WONING = WONING + 0.00006 WHERE ID = ?", {whole(offGrid)});
    const int emptyReserve = add("Lege reserve");
    suite.exec(
        "INSERT INTO Woningalg (ID, AANDEELBELPL, OPBRENGST_EW_OUD, VERKOOPKOSTEN_EW_OUD, EW_SCHULD_OUD, "
        "AANDEEL_EW_OUD) VALUES (?, 100, 300000, 5000, 200000, 100)",
        {whole(emptyReserve)});

    ReportRead reader(*suite.database());
    std::size_t compared = 0;
    for (const ReportOutcome& outcome : reader.read(ids)) {
        if (!outcome.data) continue;
        ++compared;
        SCOPED_TRACE(outcome.data->client.name);
        const StoredStanding standing = storedStanding(*suite.database(), outcome.id);
        std::vector<std::string> stale;
        for (const StaleFigure& figure : standing.stale) stale.push_back(figure.text);
        EXPECT_EQ(outcome.data->stale, stale);
        EXPECT_EQ(outcome.data->declarantTotalsStale, standing.declarantStale);
        EXPECT_EQ(outcome.data->partnerTotalsStale, standing.partnerStale);
        EXPECT_EQ(outcome.data->typedReserve, standing.typedReserve);
    }
    EXPECT_GE(compared, 8u);
}

// The rows left without a client as check lists them: the lines after its heading.
std::string orphanLines(const std::string& out) {
    const std::string heading = "Rijen zonder klant:\n";
    const auto at = out.find(heading);
    if (at == std::string::npos) return "";
    std::string lines;
    std::istringstream rest(out.substr(at + heading.size()));
    for (std::string line; std::getline(rest, line) && line.rfind("  - ", 0) == 0;) lines += line + "\n";
    return lines;
}

// A run over every client finds the rows without a client as its groups read them, beside the
// rows below and above the clients' IDs: it must list what a scan of every table for them lists,
// wherever they lie against the groups' edges, and a run over named clients those of each named.
TEST_P(CheckGroups, RowsWithoutAClientAreWhatAScanOfEveryTableFinds) {
    // Three groups of a thousand clients as the command forms them, the last a short one.
    seedBulkClients(*suite.database(), 2'100, 0, 0);
    std::vector<std::int64_t> ids = allClientIds(*suite.database());
    ASSERT_EQ(ids.size(), 2'100u);
    const auto rowsOf = [&](const Value& id, std::initializer_list<const char*> tables) {
        for (const char* table : tables) suite.exec(std::string("INSERT INTO ") + table + " (ID) VALUES (?)", {id});
    };
    // Clients deleted with their rows left (each has its general record and totals): two between
    // the first group and the second, so that only a stretch up to the next group's least ID
    // reads them, one inside a group, the least and the greatest (below and above every client
    // left), and one that left nothing.
    const std::vector<std::int64_t> gone = {ids[0], ids[1'001], ids[1'002], ids[1'500], ids[2'099]};
    for (const std::int64_t id : gone) suite.exec("DELETE FROM Belplichtige WHERE ID = ?", {whole(id)});
    for (const char* table : ClientTables)
        suite.exec(std::string("DELETE FROM ") + table + " WHERE ID = ?", {whole(ids[1'200])});
    const std::vector<std::int64_t> left = allClientIds(*suite.database());
    ASSERT_TRUE(left[999] < ids[1'001] && ids[1'002] < left[1'000]);
    const std::int64_t least = left.front(), greatest = left.back();
    rowsOf(whole(ids[1'001]), {"Woning", "Woning"});
    rowsOf(whole(ids[1'002]), {"Woningaftr"});
    suite.exec("DELETE FROM TotWoning WHERE ID = ?", {whole(ids[1'002])});
    rowsOf(whole(ids[1'500]), {"Woning"});
    // Below the least ID and far above the greatest, as a desk or another program left them.
    rowsOf(whole(-7), {"Woningaftr", "B_Totalen"});
    rowsOf(whole(greatest + 500), {"Woningaftr", "TotWoning"});
    if (!suite.onServer()) {
        // IDs the server's column types refuse: halves beside a client that exists (which also
        // fails that client), beside one that is gone, just below the least client and just past
        // the greatest, and text, which sorts after every number.
        rowsOf(real(static_cast<double>(left[10]) + 0.5), {"Woning"});
        rowsOf(real(static_cast<double>(ids[1'001]) + 0.5), {"Woningaftr", "Woning"});
        rowsOf(real(static_cast<double>(left[999]) + 0.5), {"Woning"});
        rowsOf(real(static_cast<double>(least) - 0.5), {"Woning"});
        rowsOf(real(static_cast<double>(greatest) + 0.25), {"Woning", "Woning"});
        rowsOf(text("zoek"), {"Woning", "TotWoning"});
    }
    const std::string where = suite.onServer() ? "--server DSN" : suite.dir().string();
    const auto expected = [&](const std::vector<OrphanRows>& rows) {
        std::string lines;
        for (const OrphanRows& row : rows) lines += "  - " + orphanRowsText(row, where) + "\n";
        return lines;
    };

    const Output every = check({});
    const std::string scanned = expected(orphanRows(*suite.database()));
    EXPECT_EQ(orphanLines(every.out), scanned);
    for (const std::int64_t id : gone)
        EXPECT_NE(scanned.find("klant " + std::to_string(id) + ","), std::string::npos) << scanned;
    EXPECT_EQ(scanned.find("klant " + std::to_string(ids[1'200]) + ","), std::string::npos) << scanned;
    EXPECT_EQ(every.exitCode, suite.onServer() ? ExitFailure : ExitNotChecked) << every.err;

    // Named: each named client's own, in the order named, once per naming; a client that exists
    // has none, also when rows of an ID that is no whole number lie beside it.
    const std::vector<std::int64_t> named = {ids[1'500], left[10], ids[1'002], ids[1'500], ids[1'200], ids[2'099]};
    std::vector<OrphanRows> each;
    for (const std::int64_t id : named)
        for (OrphanRows& rows : orphanRows(*suite.database(), id)) each.push_back(std::move(rows));
    const Output some = check(named);
    EXPECT_EQ(orphanLines(some.out), expected(each));
    EXPECT_NE(expected(each).find("klant " + std::to_string(ids[1'002]) + ","), std::string::npos);
    // The client that left nothing is not known; the others are named by their rows.
    EXPECT_EQ(some.exitCode, ExitNotChecked);
    EXPECT_NE(some.err.find("klant " + std::to_string(ids[1'200]) + " bestaat niet"), std::string::npos) << some.err;
    EXPECT_EQ(some.err.find("klant " + std::to_string(ids[1'500]) + " "), std::string::npos) << some.err;

    // With every row of a client that is gone removed, nothing is left to name.
    for (const char* table : ClientTables)
        suite.exec(std::string("DELETE FROM ") + table + " WHERE ID NOT IN (SELECT ID FROM Belplichtige)");
    EXPECT_EQ(orphanLines(check({}).out), "");
}

INSTANTIATE_TEST_SUITE_P(Backends, CheckGroups, ::testing::Values(testing::Backend::Sqlite, testing::Backend::Postgres),
                         testing::backendName);

}  // namespace
}  // namespace woning::host
