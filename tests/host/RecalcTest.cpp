// zurv-host recalc: what opening and closing the module does after every dwelling row was entered
// again, for all or the given clients, without the window; failures per client, idempotence and
// what a crash in the middle of a run leaves.
#include "RecalcFixture.h"
#include "engine/Database.h"
#include "host/HostCommands.h"
#include "host/recalc/Recalc.h"
#include "host/recalc/RecalcWrites.h"
#include "host/schema/Schema.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace woning::host {
namespace {

using namespace recalctest;

TEST_P(RecalcOnBackends, RecomputesForfaitByTheCurrentRuleAndEveryFigureThatFollowsIt) {
    const int a = client("Jansen");
    oldRuleDwelling(a);
    dwelling(a, "monument zonder periode", 2, real(300'000), real(50), empty, empty, empty);                 // 900
    dwelling(a, "half jaar", 1, real(300'000), real(100), text("2013-01-01"), text("2013-06-30"), real(0));  // 892
    cost(a, 1, 200'000, 9'000);
    cost(a, 2, 10'000, 300);
    cost(a, 3, 0, 400);
    cost(a, 4, 50'000, 250);
    cost(a, 5, 999, 999);  // counts in no total
    suite.exec(
        "INSERT INTO Woningalg (ID, KAPITAALVERZ, VERHUUR, AANDEELBELPL, AANDEELPARTNER, EW_RESERVE_EINDJAAR, "
        "BOX1_SCHULD, BOX3_SCHULD, AANKOOPPRIJS_EW_NIEUW, EW_SCHULD_NIEUW) "
        "VALUES (?, 1000, 500, 60, 40, 12345, 111, 222, 300000, 250000)",
        {whole(a)});
    suite.exec(
        "INSERT INTO TotWoning (ID, WONINGFF_CAT1, WONINGFF, VERHUUR, ERFPACHT, AANGEVER) "
        "VALUES (?, 13490, 777, 88, 55, 'B')",
        {whole(a)});
    suite.exec(
        "INSERT INTO B_Totalen (ID, WONING, Aftrek_EWschuld, LOON, PENSIOEN, RENTE_BOX3, GIFTEN) "
        "VALUES (?, 1, 2, 40000, 1234.56, 7, 50)",
        {whole(a)});
    // Another client, with a figure of the old rule and no totals row: left alone when not named.
    const int other = client("Pietersen");
    oldRuleDwelling(other);
    suite.exec("INSERT INTO B_Totalen (ID, LOON) VALUES (?, 30000)", {whole(other)});
    const std::string othersBefore = dump(*suite.database(), "ID IS NOT ?", a);

    const Output result = recalc({a});
    ASSERT_EQ(result.exitCode, ExitOk) << result.err;

    EXPECT_EQ(number("SELECT FORFAIT FROM Woning WHERE ID = ? AND OMSCHRIJVING = 'oud'", a), 13'370);
    const struct {
        const char* field;
        double value;
    } totals[] = {
        {"WONINGFF_CAT1", 13'370 + 892},
        {"WONINGFF_CAT2", 900},
        {"WOZ_CAT2", 300'000},
        {"WONINGSALDO_CAT1", 200'000},
        {"WONINGSALDO_CAT2", 10'000},
        {"WONINGKOSTEN_CAT1", 9'000 + 400 + 250},
        {"WONINGKOSTEN_CAT2", 300},
        {"WONINGSALDO", 50'000},
        {"KOSTEN", 400},
        {"KAPITAALVERZ", 250},
        // Not the module's to write.
        {"WONINGFF", 777},
        {"VERHUUR", 88},
        {"ERFPACHT", 55},
    };
    for (const auto& total : totals)
        EXPECT_EQ(suite.queryDouble(std::string("SELECT ") + total.field + " FROM TotWoning WHERE ID = ?", {whole(a)}),
                  total.value)
            << total.field;
    EXPECT_EQ(suite.queryText("SELECT AANGEVER FROM TotWoning WHERE ID = ?", {whole(a)}), "B");

    // Balance 14,262 + 900 + 1,000 + 500 - 9,950 = 6,712; deduction base 14,262 + 900 - 9,950 = 5,212.
    const struct {
        const char* sql;
        double value;
    } host[] = {
        {"SELECT WONING FROM B_Totalen WHERE ID = ?", 4'027},           // 60 % of 6,712 = 4,027.2
        {"SELECT Aftrek_EWschuld FROM B_Totalen WHERE ID = ?", 3'127},  // 60 % of 5,212 = 3,127.2
        {"SELECT WONING FROM P_Totalen WHERE ID = ?", 2'684},           // 40 % of 6,712 = 2,684.8
        {"SELECT Aftrek_EWschuld FROM P_Totalen WHERE ID = ?", 2'084},  // 40 % of 5,212 = 2,084.8
        {"SELECT LOON FROM B_Totalen WHERE ID = ?", 40'000},
        {"SELECT PENSIOEN FROM B_Totalen WHERE ID = ?", 1'234.56},
        {"SELECT RENTE_BOX3 FROM B_Totalen WHERE ID = ?", 7},
        {"SELECT GIFTEN FROM B_Totalen WHERE ID = ?", 50},
        // Without a share in the new home there is no box 1 or box 3 debt; the stored reserve
        // may be one the user typed, and stays.
        {"SELECT EW_RESERVE_EINDJAAR FROM Woningalg WHERE ID = ?", 12'345},
        {"SELECT BOX1_SCHULD FROM Woningalg WHERE ID = ?", 0},
        {"SELECT BOX3_SCHULD FROM Woningalg WHERE ID = ?", 0},
    };
    for (const auto& figure : host) EXPECT_EQ(number(figure.sql, a), figure.value) << figure.sql;
    // The missing partner row is created with only the module's two fields.
    EXPECT_EQ(number("SELECT COUNT(*) FROM P_Totalen WHERE ID = ?", a), 1);
    EXPECT_TRUE(isNull("SELECT COALESCE(LOON, PENSIOEN, RENTE_BOX3, GIFTEN) FROM P_Totalen WHERE ID = ?", a));

    EXPECT_EQ(dump(*suite.database(), "ID IS NOT ?", a), othersBefore);
    EXPECT_NE(result.out.find("Herberekend: 1 van 1 klanten"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("recalc: 1 van 1 klanten (100%)"), std::string::npos) << result.err;
}

// FORFAIT as the post of the dwelling grid stores it, from each form a stored value can have
// within the storage contract (the forms outside it fail the client, RecalcFailuresTest.cpp).
TEST_P(RecalcOnBackends, ReadsEveryStoredFormOfADwellingRowAsTheModuleDoes) {
    const int id = client("Vormen");
    const struct {
        const char* label;
        Value woz;
        Value perc;
        Value van;
        Value tot;
        double forfait;
    } rows[] = {
        {"bovenste schijf", real(1'040'001), real(100), text("2013-01-01"), text("2013-12-31"), 6'240},
        {"geen periode", real(300'000), real(100), empty, empty, 1'800},
        {"geen einddatum", real(300'000), real(100), text("2013-07-01"), empty, 907},
        {"geen begindatum", real(300'000), real(100), empty, text("2013-06-30"), 892},
        {"219 dagen precies 1.080", real(300'000), real(100), text("2013-01-01"), text("2013-08-07"), 1'080},
        {"gehele getallen", whole(300'000), whole(50), text("2013-01-01"), text("2013-12-31"), 900},
        {"WOZ met een halve euro", real(12'500.5), real(100), text("2013-01-01"), text("2013-12-31"), 0},
        {"geen WOZ", empty, real(100), text("2013-01-01"), text("2013-12-31"), 0},
        {"geen percentage", real(300'000), empty, text("2013-01-01"), text("2013-12-31"), 0},
        {"een dag", real(300'000), real(100), text("2013-06-01"), text("2013-06-01"), 4},
    };
    for (const auto& row : rows) dwelling(id, row.label, 1, row.woz, row.perc, row.van, row.tot, real(1));

    const Output result = recalc({id});
    ASSERT_EQ(result.exitCode, ExitOk) << result.err;
    double sum = 0;
    for (const auto& row : rows) {
        const double stored = suite.queryDouble("SELECT FORFAIT FROM Woning WHERE OMSCHRIJVING = ?", {text(row.label)});
        EXPECT_EQ(stored, row.forfait) << row.label;
        sum += row.forfait;
    }
    EXPECT_EQ(number("SELECT WONINGFF_CAT1 FROM TotWoning WHERE ID = ?", id), sum);
}

// The two debts of the borrowing rule, as the window's change handler forms them from the inputs
// stored in Woningalg; a stored reserve stays (it may be typed over the rule's), an empty one is
// formed; the inputs themselves and the other fields stay as they were.
TEST_P(RecalcOnBackends, FormsTheBorrowingRuleResultsFromTheStoredInputs) {
    struct Inputs {
        Value opbrengst, verkoopkosten, schuldOud, aandeelOud, ewrVerleden, aankoopprijs, aankoopkosten, schuldNieuw,
            aflossing, aandeelNieuw;
    };
    const Inputs none{empty, empty, empty, empty, empty, empty, empty, empty, empty, empty};
    const Inputs movingUp{real(300'000), real(5'000),  real(200'000), real(100),   empty,
                          real(350'000), real(15'000), real(330'000), real(2'000), real(100)};
    Inputs movingUpNoShare = movingUp;
    movingUpNoShare.aandeelNieuw = empty;
    const struct {
        const char* name;
        Inputs in;
        Value storedReserve, storedBox1, storedBox3;
        std::optional<double> reserve, box1, box3;  // nullopt: left empty
    } cases[] = {
        {"niets ingevuld", none, empty, empty, empty, std::nullopt, std::nullopt, std::nullopt},
        {"niets ingevuld, oude uitkomsten", none, real(12'345), real(111), real(222), 12'345, 0, 0},
        {"verhuizing naar duurder", movingUp, empty, empty, empty, 58'000, 270'000, 60'000},
        {"al juist", movingUp, real(58'000), real(270'000), real(60'000), 58'000, 270'000, 60'000},
        {"half eigendom",
         {real(250'001), real(3'000), real(150'000), real(50), empty, real(300'001), real(10'000), real(280'001), empty,
          real(50)},
         empty,
         empty,
         empty,
         33'500,
         106'501,
         33'500},
        {"eerste woning",
         {empty, empty, empty, empty, empty, real(200'000), real(8'000), real(190'000), real(1'000), real(100)},
         empty,
         empty,
         empty,
         -19'000,
         190'000,
         0},
        {"verlies bij verkoop",
         {real(180'000), real(4'000), real(200'000), real(100), empty, real(250'000), real(10'000), real(260'000),
          empty, real(100)},
         empty,
         empty,
         empty,
         -24'000,
         260'000,
         0},
        {"verhuizing naar goedkoper",
         {real(300'000), real(5'000), real(200'000), real(100), empty, real(100'000), real(5'000), real(50'000),
          real(5'000), real(100)},
         empty,
         empty,
         empty,
         35'000,
         10'000,
         40'000},
        {"reserve uit het verleden",
         {empty, empty, empty, empty, real(95'000), real(100'000), real(5'000), real(50'000), empty, real(100)},
         empty,
         empty,
         empty,
         40'000,
         10'000,
         40'000},
        {"geen aandeel in de nieuwe woning", movingUpNoShare, real(1), real(2), real(3), 1, 0, 0},
        {"geen aandeel, reserve nog leeg", movingUpNoShare, empty, real(2), real(3), 93'000, 0, 0},
    };
    std::vector<int> ids;
    for (const auto& c : cases) {
        // A client's name holds 30 characters (the server refuses more).
        const int id = client(std::string(c.name).substr(0, 30).c_str());
        ids.push_back(id);
        const Inputs& in = c.in;
        suite.exec(
            "INSERT INTO Woningalg (ID, AANDEELBELPL, LANDCODE, OPBRENGST_EW_OUD, VERKOOPKOSTEN_EW_OUD, "
            "EW_SCHULD_OUD, AANDEEL_EW_OUD, EWR_VERLEDEN, AANKOOPPRIJS_EW_NIEUW, AANKOOPKOSTEN_EW_NIEUW, "
            "EW_SCHULD_NIEUW, AFLOS_EW_SCHULD_NIEUW, AANDEEL_EW_NIEUW, EW_RESERVE_EINDJAAR, BOX1_SCHULD, "
            "BOX3_SCHULD) VALUES (?, 100, 'NL', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {whole(id), in.opbrengst, in.verkoopkosten, in.schuldOud, in.aandeelOud, in.ewrVerleden, in.aankoopprijs,
             in.aankoopkosten, in.schuldNieuw, in.aflossing, in.aandeelNieuw, c.storedReserve, c.storedBox1,
             c.storedBox3});
    }
    // Every other field of Woningalg, each with its storage class (on the server, whose columns
    // have one type each, its text).
    const char* others =
        suite.onServer()
            ? "SELECT string_agg(concat_ws(',', ID, AANDEELBELPL, LANDCODE, OPBRENGST_EW_OUD, "
              "VERKOOPKOSTEN_EW_OUD, EW_SCHULD_OUD, AANDEEL_EW_OUD, EWR_VERLEDEN, AANKOOPPRIJS_EW_NIEUW, "
              "AANKOOPKOSTEN_EW_NIEUW, EW_SCHULD_NIEUW, AFLOS_EW_SCHULD_NIEUW, AANDEEL_EW_NIEUW), '|' "
              "ORDER BY rowid) FROM Woningalg"
            : "SELECT group_concat(ID || quote(AANDEELBELPL) || quote(LANDCODE) || quote(OPBRENGST_EW_OUD) || "
              "quote(VERKOOPKOSTEN_EW_OUD) || quote(EW_SCHULD_OUD) || quote(AANDEEL_EW_OUD) || "
              "quote(EWR_VERLEDEN) || quote(AANKOOPPRIJS_EW_NIEUW) || quote(AANKOOPKOSTEN_EW_NIEUW) || "
              "quote(EW_SCHULD_NIEUW) || quote(AFLOS_EW_SCHULD_NIEUW) || quote(AANDEEL_EW_NIEUW), '|') "
              "FROM Woningalg";
    const std::string othersBefore = suite.queryText(others);

    const Output result = recalc({});
    ASSERT_EQ(result.exitCode, ExitOk) << result.err;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const struct {
            const char* column;
            std::optional<double> expected;
        } results[] = {{"EW_RESERVE_EINDJAAR", c.reserve}, {"BOX1_SCHULD", c.box1}, {"BOX3_SCHULD", c.box3}};
        for (const auto& r : results) {
            const std::string sql = std::string("SELECT ") + r.column + " FROM Woningalg WHERE ID = ?";
            if (!r.expected)
                EXPECT_TRUE(isNull(sql.c_str(), ids[i])) << c.name << ": " << r.column;
            else
                EXPECT_EQ(number(sql.c_str(), ids[i]), *r.expected) << c.name << ": " << r.column;
        }
    }
    EXPECT_EQ(suite.queryText(others), othersBefore);
}

TEST_P(RecalcOnBackends, ASecondRunChangesNothing) {
    const int a = client("Jansen");
    oldRuleDwelling(a);
    cost(a, 1, 100'000, 4'000);
    suite.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 50, 50)", {whole(a)});
    const int bare = client("Zonder rijen");  // no totals, general or host rows at all
    const int partial = client("Half");
    dwelling(partial, "fractie", 2, real(250'000.75), real(33.3333), text("2013-02-01"), text("2013-09-30"), empty);
    suite.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 33.3333, 66.6667)",
               {whole(partial)});
    suite.exec("INSERT INTO P_Totalen (ID, WONING, LOON) VALUES (?, 5, 20000)", {whole(partial)});
    const std::string before = dumpAll();

    const Output first = recalc({});
    ASSERT_EQ(first.exitCode, ExitOk) << first.err;
    const std::string afterFirst = dumpAll();
    ASSERT_NE(afterFirst, before);
    EXPECT_EQ(number("SELECT COUNT(*) FROM TotWoning WHERE ID = ?", bare), 1);
    EXPECT_EQ(number("SELECT WONING FROM B_Totalen WHERE ID = ?", bare), 0);

    // On the server a row written again gets a new version even with the same values: a second
    // run must leave every dwelling row as it is, not rewrite its FORFAIT.
    const char* newestDwelling = "SELECT MAX(CAST(CAST(xmin AS text) AS bigint)) FROM Woning WHERE ID <> ?";
    const double dwellingsBefore = suite.onServer() ? number(newestDwelling, 0) : 0;

    const Output second = recalc({});
    ASSERT_EQ(second.exitCode, ExitOk) << second.err;
    EXPECT_EQ(dumpAll(), afterFirst);
    if (suite.onServer()) {
        EXPECT_EQ(number(newestDwelling, 0), dwellingsBefore);
    }
    EXPECT_NE(second.out.find("Herberekend: 3 van 3 klanten"), std::string::npos) << second.out;
}

// Three clients of one group; the database refuses the middle one's host totals row (a trigger on
// SQLite, a check on the server). The host totals are the last step, so that client's FORFAIT and
// totals were written by then and must be undone with it.
struct RefusedClient {
    int first;
    int failing;
    int last;
    std::string failingBefore;
};

// A client with a dwelling of the earlier rule and the whole share of the home.
int staleClient(Recalc& t, const char* name) {
    const int id = t.client(name);
    t.oldRuleDwelling(id);
    t.suite.exec("INSERT INTO Woningalg (ID, AANDEELBELPL) VALUES (?, 100)", {whole(id)});
    return id;
}

// The database refuses the client's new host totals row.
void refuseHostTotals(Recalc& t, int id) {
    const std::string refused = std::to_string(id);
    if (t.suite.onServer())
        t.suite.exec("ALTER TABLE B_Totalen ADD CONSTRAINT blokkeer CHECK (ID <> " + refused + ")");
    else
        t.suite.exec("CREATE TRIGGER blokkeer BEFORE INSERT ON B_Totalen WHEN NEW.ID = " + refused +
                     " BEGIN SELECT RAISE(ABORT, 'B_Totalen is op slot'); END");
}

RefusedClient clientsWithOneRefused(Recalc& t) {
    RefusedClient c{staleClient(t, "Eerste"), staleClient(t, "Geblokkeerd"), staleClient(t, "Laatste"), {}};
    refuseHostTotals(t, c.failing);
    c.failingBefore = dump(*t.suite.database(), "ID = ?", c.failing);
    return c;
}

// The refused client alone undone and reported (and the unknown client 999 named when it was
// asked for), the others written.
void expectRefusedAloneUndone(Recalc& t, const RefusedClient& c, const Output& result, const char* name,
                              bool unknownNamed) {
    EXPECT_EQ(result.exitCode, ExitFailure) << name << ": " << result.err;
    EXPECT_NE(result.err.find("zurv-host recalc: klant " + std::to_string(c.failing) + ": B_Totalen: "),
              std::string::npos)
        << name << ": " << result.err;
    EXPECT_EQ(result.err.find("klant 999 bestaat niet\n") != std::string::npos, unknownNamed)
        << name << ": " << result.err;
    for (int done : {c.first, c.last}) {
        EXPECT_EQ(t.number("SELECT FORFAIT FROM Woning WHERE ID = ?", done), 13'370) << name;
        EXPECT_EQ(t.number("SELECT WONING FROM B_Totalen WHERE ID = ?", done), 13'370) << name;
    }
    EXPECT_EQ(dump(*t.suite.database(), "ID = ?", c.failing), c.failingBefore) << name;
    EXPECT_NE(result.out.find("Herberekend: 2 van "), std::string::npos) << name << ": " << result.out;
}

TEST_F(Recalc, AFailingClientIsRolledBackAloneAndReportedWhileTheOthersAreDone) {
    const RefusedClient refused = clientsWithOneRefused(*this);
    const QString dir = QString::fromStdString(suite.dir().string());

    const struct {
        const char* name;
        QStringList args;
        bool unknownNamed;
    } cases[] = {
        {"met ID's", {"recalc", dir, arg(refused.first), arg(refused.failing), "999", arg(refused.last)}, true},
        {"alle klanten", {"recalc", dir}, false},
    };
    for (const auto& c : cases) {
        const Output result = runProgram(c.args);
        expectRefusedAloneUndone(*this, refused, result, c.name, c.unknownNamed);
        const std::string reason = "klant " + std::to_string(refused.failing) + ": B_Totalen: B_Totalen is op slot\n";
        EXPECT_NE(result.err.find("zurv-host recalc: " + reason), std::string::npos) << c.name << ": " << result.err;
    }
}

// The same in one group of a server, whose clients are read and written together.
TEST_P(RecalcOnBackends, AClientTheDatabaseRefusesIsUndoneAloneAndTheOthersAreWritten) {
    const RefusedClient refused = clientsWithOneRefused(*this);
    const struct {
        const char* name;
        std::vector<std::int64_t> ids;
        bool unknownNamed;
    } cases[] = {
        {"met ID's", {refused.first, refused.failing, 999, refused.last}, true},
        {"alle klanten", {}, false},
    };
    for (const auto& c : cases) expectRefusedAloneUndone(*this, refused, recalc(c.ids), c.name, c.unknownNamed);
}

// The same where the refused row is one of many rows of one write, which SQLite takes in statements
// of many rows each: such a statement fails whole, and the one client is still found and undone.
TEST_P(RecalcOnBackends, AClientRefusedAmongTheRowsOfAManyRowWriteIsUndoneAlone) {
    std::vector<int> ids;
    for (std::size_t i = 0; i < RowWrites::SqliteRowsPerStatement + 2; ++i) ids.push_back(staleClient(*this, "Klant"));
    const int failing = ids[ids.size() / 2];
    refuseHostTotals(*this, failing);
    const std::string failingBefore = dump(*suite.database(), "ID = ?", failing);

    const Output result = recalc({});
    EXPECT_EQ(result.exitCode, ExitFailure) << result.err;
    EXPECT_NE(result.err.find("klant " + std::to_string(failing) + ": B_Totalen: "), std::string::npos) << result.err;
    for (int id : ids) {
        if (id == failing) continue;
        EXPECT_EQ(number("SELECT FORFAIT FROM Woning WHERE ID = ?", id), 13'370) << id;
        EXPECT_EQ(number("SELECT WONING FROM B_Totalen WHERE ID = ?", id), 13'370) << id;
    }
    EXPECT_EQ(dump(*suite.database(), "ID = ?", failing), failingBefore);
}

// An error that takes the whole transaction with it (here a trigger's RAISE(ROLLBACK); disk full or
// an I/O error can do the same) cannot be undone for one client alone: the run stops, keeps what
// it had committed and says so.
TEST_F(Recalc, StopsWhenSQLiteRollsTheGroupBackAndKeepsTheGroupsBefore) {
    const int first = client("Eerste");
    const int failing = client("Terugdraaien");
    const int last = client("Laatste");
    for (int id : {first, failing, last}) oldRuleDwelling(id);
    suite.exec(
        "CREATE TRIGGER terugdraaien BEFORE INSERT ON B_Totalen "
        "WHEN NEW.ID = (SELECT ID FROM Belplichtige WHERE CORRESP_NAAM = 'Terugdraaien') "
        "BEGIN SELECT RAISE(ROLLBACK, 'alles terug'); END");
    const std::string untouched = dump(*suite.database(), "ID <> ?", first);
    setenv("ZURV_RECALC_GROUP_SIZE", "1", 1);
    const Output result = recalc({});
    unsetenv("ZURV_RECALC_GROUP_SIZE");

    EXPECT_EQ(result.exitCode, ExitFailure);
    EXPECT_NE(result.err.find("afgebroken: klant " + std::to_string(failing) + ": B_Totalen: alles terug"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("1 van 3 klanten waren al vastgelegd"), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_EQ(number("SELECT FORFAIT FROM Woning WHERE ID = ?", first), 13'370);
    EXPECT_EQ(dump(*suite.database(), "ID <> ?", first), untouched);
}

// Killed (SIGKILL: no handler, no flush, no rollback of its own) in the fourth group, after that
// group wrote every table but the host totals and one host totals row: the three groups before
// stay whole, and nothing of the fourth.
TEST_F(Recalc, AKilledRunLosesAtMostTheGroupInProgressAndNeverHalfAClient) {
    constexpr int clients = 1'000;
    constexpr int groupSize = 50;
    constexpr int groupsCommitted = 3;
    seedBulkClients(*suite.database(), clients, 2, 2);
    // Stale figures everywhere, so a done client differs from one left alone in every table.
    suite.exec("UPDATE Woning SET FORFAIT = 1");

    QProcess process;
    process.start(QStringLiteral(KILLED_RECALC_PATH),
                  {QString::fromStdString((suite.dir() / DatabaseFileName).string()), QString::number(groupSize),
                   QString::number(groupsCommitted)});
    ASSERT_TRUE(process.waitForFinished(120'000));
    const std::string err = process.readAllStandardError().toStdString();
    ASSERT_EQ(process.exitStatus(), QProcess::CrashExit) << "the run was not killed: " << err;
    ASSERT_EQ(err, "killed\n");

    const auto count = [&](const char* sql) { return suite.queryInt(sql); };
    EXPECT_EQ(suite.queryText("PRAGMA integrity_check"), "ok");
    const std::int64_t done = count("SELECT COUNT(*) FROM B_Totalen WHERE WONING IS NOT NULL");
    EXPECT_EQ(done, groupsCommitted * groupSize);
    // The clients done are the first ones, each with every table written; the rest is untouched.
    for (const char* mismatch : {
             "SELECT COUNT(*) FROM B_Totalen WHERE (WONING IS NOT NULL) <> (ID <= ?)",
             "SELECT COUNT(*) FROM P_Totalen WHERE (WONING IS NOT NULL) <> (ID <= ?)",
             "SELECT COUNT(*) FROM TotWoning WHERE (WONINGFF_CAT1 IS NOT NULL) <> (ID <= ?)",
             "SELECT COUNT(*) FROM Woning WHERE (FORFAIT <> 1) <> (ID <= ?)",
         })
        EXPECT_EQ(suite.queryInt(mismatch, {whole(done)}), 0) << mismatch << " with " << done;

    // Running again finishes the work.
    const Output rerun = runProgram({"recalc", QString::fromStdString(suite.dir().string())});
    EXPECT_EQ(rerun.exitCode, ExitOk) << rerun.err;
    EXPECT_EQ(count("SELECT COUNT(*) FROM B_Totalen WHERE WONING IS NULL"), 0);
}

TEST_F(Recalc, ShowsALineAfterEachGroupWhenAskedAndRefusesABadSetting) {
    for (int i = 0; i < 3; ++i) client("Klant");
    setenv("ZURV_RECALC_GROUP_SIZE", "1", 1);
    setenv("ZURV_RECALC_PROGRESS_SECONDS", "0", 1);
    const Output lines = recalc({});
    EXPECT_EQ(lines.exitCode, ExitOk) << lines.err;
    std::string shown;
    for (std::size_t at = 0; (at = lines.err.find("recalc: ", at)) != std::string::npos; at += 8)
        shown += lines.err.substr(at + 8, lines.err.find(" klanten", at) - at - 8) + ";";
    EXPECT_EQ(shown, "1 van 3;2 van 3;3 van 3;") << lines.err;

    setenv("ZURV_RECALC_GROUP_SIZE", "0", 1);
    const Output refused = recalc({});
    EXPECT_EQ(refused.exitCode, ExitUsage);
    EXPECT_NE(refused.err.find("ZURV_RECALC_GROUP_SIZE"), std::string::npos) << refused.err;
    unsetenv("ZURV_RECALC_GROUP_SIZE");
    unsetenv("ZURV_RECALC_PROGRESS_SECONDS");
}

// A setting beyond what the run can use (a lock wait past SQLite's 32-bit milliseconds, an
// interval past the clock's range) is refused by name, not turned into another value.
TEST_F(Recalc, RefusesASettingOutsideItsRangeByName) {
    const int id = client("Klant");
    const std::string before = dumpAll();
    const struct {
        const char* name;
        const char* value;
        const char* range;
    } cases[] = {
        {"ZURV_RECALC_BUSY_MILLISECONDS", "9999999999", "van 0 tot en met 2.147.483.647"},
        {"ZURV_RECALC_BUSY_MILLISECONDS", "-1", "van 0 tot en met"},
        {"ZURV_RECALC_PROGRESS_SECONDS", "9999999999999", "van 0 tot en met 9.223.372.036"},
        {"ZURV_RECALC_PROGRESS_SECONDS", "3s", "van 0 tot en met"},
        {"ZURV_RECALC_GROUP_SIZE", "0", "van 1 tot en met"},
    };
    for (const auto& c : cases) {
        setenv(c.name, c.value, 1);
        const Output refused = recalc({id});
        unsetenv(c.name);
        EXPECT_EQ(refused.exitCode, ExitUsage) << c.name << "=" << c.value;
        EXPECT_NE(refused.err.find(std::string(c.name) + " is '" + c.value + "'; verwacht een geheel getal " + c.range),
                  std::string::npos)
            << refused.err;
        EXPECT_EQ(dumpAll(), before) << c.name << "=" << c.value;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RecalcOnBackends,
                         ::testing::Values(testing::Backend::Sqlite, testing::Backend::Postgres), testing::backendName);

}  // namespace
}  // namespace woning::host
