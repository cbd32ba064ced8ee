/*
 * Checks, against a database, the two runs that sum a client's rows and store the results in that
 * client's TotWoning row: one run reads Woning, the other Woningaftr. The fixture creates the
 * schema, gives two clients a totals row filled with a marker value, and points one query at the
 * database by alias. A test seeds source rows, calls a run with that query, a current mark and a
 * progress recorder, then reads the totals back through db_. Later tests make a run fail partway
 * and repeat it with the same query. Two plain tests check statement and message texts without a
 * database.
 */
#include "calc/CategoryTotals.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Text.h"
#include "host/schema/Schema.h"
#include "support/TempAlias.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace woning::calc {
namespace {

using engine::Value;

// Records the progress a run signals, and at every step the statement text the query then holds,
// which shows where in the run each step falls.
class RecordingProgress : public TotalsProgress {
public:
    explicit RecordingProgress(const engine::Query& query) : query_(query) {}
    void started(int steps) override { events.push_back("started " + std::to_string(steps)); }
    void step() override { events.push_back("step after: " + query_.sqlText()); }
    void finished() override { events.push_back("finished"); }

    std::vector<std::string> events;

private:
    // Held by reference so that step() reads the text of that moment; a copy would keep showing
    // the text from construction. The query must outlive the recorder.
    const engine::Query& query_;
};

// Every field a run writes, as the host's schema names them.
const char* const dwellingFields[] = {"WONINGFF_CAT1", "WONINGFF_CAT2", "WOZ_CAT2"};
const char* const costFields[] = {"WONINGSALDO_CAT1", "WONINGSALDO_CAT2", "WONINGKOSTEN_CAT1", "WONINGKOSTEN_CAT2",
                                  "WONINGSALDO",      "KOSTEN",           "KAPITAALVERZ"};

// The locked-database test writes these two ids as the literals 7 and 8 in its SQL, so they must
// change together.
constexpr std::int32_t client = 7;
constexpr std::int32_t otherClient = 8;
// A marker that equals no total the tests expect and is not zero, so a field that was overwritten,
// zeroed or emptied can be told from one left alone.
constexpr double oldTotal = 111;

class CategoryTotalsTest : public ::testing::TestWithParam<testing::Backend> {
protected:
    CategoryTotalsTest() : query_("Qry_Totalen"), progress_(query_) {}

    // The runs store their sums with UPDATE, which changes nothing when the client has no row, so
    // both clients get a totals row before a test starts.
    void SetUp() override {
        WONING_REQUIRE_BACKEND(GetParam());
        db_ = alias_.database();
        host::createSuiteSchema(*db_);
        // The runs receive only the query, never db_, so the alias is their way to the database
        // and must be set before the first run.
        query_.setAlias(testing::TempAlias::Alias);
        for (std::int32_t id : {client, otherClient}) insertTotalsRow(id, oldTotal);
    }

    void insertTotalsRow(std::int32_t id, double everyTotal) {
        engine::Statement insert = db_->prepare(
            "INSERT INTO TotWoning (ID, WONINGFF_CAT1, WONINGFF_CAT2, WOZ_CAT2, WONINGSALDO_CAT1, WONINGSALDO_CAT2, "
            "WONINGKOSTEN_CAT1, WONINGKOSTEN_CAT2, WONINGSALDO, KOSTEN, KAPITAALVERZ) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        insert.bind(1, Value(std::int64_t{id}));
        // Parameter 1 is the ID and 2 to 11 are the ten totals; a field added to the INSERT needs
        // a higher upper limit here.
        for (int column = 2; column <= 11; ++column) insert.bind(column, Value(everyTotal));
        insert.step();
    }

    // The category is a Value rather than a number so that a row can also be seeded with an empty
    // one, by passing Value().
    void insertDwelling(std::int32_t id, Value cat, double forfait, double woz) {
        engine::Statement insert = db_->prepare("INSERT INTO Woning (ID, CAT, FORFAIT, WOZ) VALUES (?, ?, ?, ?)");
        insert.bind(1, Value(std::int64_t{id}));
        insert.bind(2, cat);
        insert.bind(3, Value(forfait));
        insert.bind(4, Value(woz));
        insert.step();
    }

    void insertCostLine(std::int32_t id, Value cat, double saldo, double kosten) {
        engine::Statement insert = db_->prepare("INSERT INTO Woningaftr (ID, CAT, SALDO, KOSTEN) VALUES (?, ?, ?, ?)");
        insert.bind(1, Value(std::int64_t{id}));
        insert.bind(2, cat);
        insert.bind(3, Value(saldo));
        insert.bind(4, Value(kosten));
        insert.step();
    }

    // The stored totals of a client, by field name in upper case (the server keeps unquoted names
    // in lower case); an empty field is absent.
    std::map<std::string, double> totals(std::int32_t id) {
        // Selecting by * rather than by field name keeps this working after a test has renamed a
        // column. The ID ends up in the map as well.
        engine::Statement select = db_->prepare("SELECT * FROM TotWoning WHERE ID = ?");
        select.bind(1, Value(std::int64_t{id}));
        std::map<std::string, double> result;
        if (!select.step()) return result;
        for (int column = 0; column < select.columnCount(); ++column) {
            // A number may arrive as a double, a Currency or an integer, so the three are brought
            // to double for comparison. A value of another kind, such as an empty field, gets no
            // entry.
            Value v = select.column(column);
            if (const double* d = std::get_if<double>(&v))
                result[engine::text::upper(select.columnName(column))] = *d;
            else if (const engine::Currency* c = std::get_if<engine::Currency>(&v))
                result[engine::text::upper(select.columnName(column))] = c->toDouble();
            else if (const std::int64_t* i = std::get_if<std::int64_t>(&v))
                result[engine::text::upper(select.columnName(column))] = static_cast<double>(*i);
        }
        return result;
    }

    void expectTotals(std::int32_t id, const std::map<std::string, double>& expected) {
        std::map<std::string, double> stored = totals(id);
        // Indexing the map yields 0 for an absent field, so an expected 0 matches an empty field
        // too; the test for a client without rows checks presence separately. The comparison is
        // exact, which works because the seeded fractions, .5 and .25, have an exact binary form.
        for (const auto& [field, value] : expected) EXPECT_EQ(stored[field], value) << field << " of client " << id;
    }

    template <std::size_t N>
    void expectUnchanged(std::int32_t id, const char* const (&fields)[N]) {
        std::map<std::string, double> stored = totals(id);
        // An absent field reads as 0 here, which differs from the marker, so a field that was
        // emptied also fails the check.
        for (const char* field : fields) EXPECT_EQ(stored[field], oldTotal) << field << " of client " << id;
    }

    // For the client, category 1 has a FORFAIT sum of 1,800 + 907 = 2,707, and category 2 has one
    // row with 450 and a WOZ of 75,001. The rows with category 3 and with no category belong to no
    // total; their 999 would show in any sum that took them in.
    void seedDwellings() {
        insertDwelling(client, Value(1.0), 1'800, 300'000);
        insertDwelling(client, Value(1.0), 907, 300'000);
        insertDwelling(client, Value(2.0), 450, 75'001);
        insertDwelling(client, Value(3.0), 999, 999);
        insertDwelling(client, Value(), 999, 999);
        insertDwelling(otherClient, Value(1.0), 5'000, 800'000);
        insertDwelling(otherClient, Value(2.0), 600, 99'999);
    }

    void seedCostLines() {
        insertCostLine(client, Value(1.0), 200'000, 9'000);
        insertCostLine(client, Value(1.0), 50'000.5, 0.25);
        insertCostLine(client, Value(2.0), 0, 300);
        insertCostLine(client, Value(3.0), 0, 400);
        insertCostLine(client, Value(4.0), 20'000, 250);
        // Categories outside 1 to 4 count nowhere.
        insertCostLine(client, Value(5.0), 7'777, 7'777);
        insertCostLine(client, Value(0.0), 7'777, 7'777);
        // Lies between two valid categories and must match neither: rounding it to 1 or 2 would
        // add 7,777 to a total.
        insertCostLine(client, Value(1.5), 7'777, 7'777);
        insertCostLine(client, Value(), 7'777, 7'777);
        // Amounts far larger than the client's own, so a sum that ignored the ID would be plainly
        // wrong.
        insertCostLine(otherClient, Value(1.0), 1'000'000, 50'000);
        insertCostLine(otherClient, Value(4.0), 1'000'000, 50'000);
    }

    // Members are destroyed in reverse order, so the recorder and the query go first, then db_,
    // and the alias last, once nothing in the fixture uses its database any more.
    testing::TempAlias alias_{GetParam()};
    std::shared_ptr<engine::Database> db_;
    engine::Query query_;
    RecordingProgress progress_;
};

// The texts are compared exactly, including the space at the end of the first sum line and the two
// spaces before :Temp. The indexes rely on the order of the mappings: 0 is WONINGFF_CAT1 in the
// dwelling run, 2 is WONINGKOSTEN_CAT1 in the cost run.
TEST(TotalsStatements, KeepTheModulesTextsCharacterForCharacter) {
    const TotalsMapping& first = totalsMappings(TotalsRun::Dwelling)[0];
    auto sum = sumStatement(TotalsRun::Dwelling, first);
    auto update = updateStatement(first);
    EXPECT_EQ(sum[0], "SELECT SUM (FORFAIT) AS WAARDE FROM \"Woning.db\" ");
    EXPECT_EQ(sum[1], "WHERE CAT = \"1\" AND ID = :IDD");
    EXPECT_EQ(update[0], "UPDATE \"TOTWONING.DB\" SET WONINGFF_CAT1 =  :Temp");
    EXPECT_EQ(update[1], "WHERE ID = :IDD");

    const TotalsMapping& costs = totalsMappings(TotalsRun::Cost)[2];
    sum = sumStatement(TotalsRun::Cost, costs);
    EXPECT_EQ(sum[0], "SELECT SUM (KOSTEN) AS WAARDE");
    // The parentheses matter: AND binds tighter than OR, so without them the ID would restrict
    // category 4 only, and lines of other clients in categories 1 and 3 would be counted.
    EXPECT_EQ(sum[1], "FROM \"WoningAftr.db\" WHERE (CAT = \"1\" OR CAT = \"3\" OR CAT = \"4\") AND ID = :IDD");
    EXPECT_EQ(updateStatement(costs)[0], "UPDATE \"TOTWONING.DB\" SET WONINGKOSTEN_CAT1 =  :Temp");
}

// The error is built with code 5, which does not appear in the message; only its text follows the
// line feed.
TEST(TotalsFailureMessage, IsTheRunsTextALineFeedAndTheError) {
    engine::EngineError error("database is locked", 5);
    EXPECT_EQ(totalsFailureMessage(TotalsRun::Dwelling, error), "Probleem met Query inkomsten ()\ndatabase is locked");
    EXPECT_EQ(totalsFailureMessage(TotalsRun::Cost, error), "Fout: Berekening aftrekposten\ndatabase is locked");
}

TEST_P(CategoryTotalsTest, DwellingRunSumsTheClientsRowsPerCategory) {
    seedDwellings();
    bool current = false;
    runDwellingTotals(query_, client, current, progress_);

    EXPECT_TRUE(current);
    expectTotals(client, {{"WONINGFF_CAT1", 2'707}, {"WONINGFF_CAT2", 450}, {"WOZ_CAT2", 75'001}});
    // Both runs write to the same TotWoning row, so this shows that the dwelling run stays away
    // from the fields of the cost run.
    expectUnchanged(client, costFields);
    expectUnchanged(otherClient, dwellingFields);
    EXPECT_FALSE(query_.isOpen());
}

TEST_P(CategoryTotalsTest, CostRunSumsTheClientsLinesPerCategory) {
    seedCostLines();
    bool current = false;
    runCostTotals(query_, client, current, progress_);

    EXPECT_TRUE(current);
    // WONINGKOSTEN_CAT1 takes the KOSTEN of categories 1, 3 and 4: 9,000 + 0.25 + 400 + 250 =
    // 9,650.25. The 400 of category 3 and the 250 of category 4 are also stored on their own, as
    // KOSTEN and KAPITAALVERZ. WONINGSALDO is the SALDO of category 4 alone.
    expectTotals(client, {{"WONINGSALDO_CAT1", 250'000.5},
                          {"WONINGSALDO_CAT2", 0},
                          {"WONINGKOSTEN_CAT1", 9'650.25},
                          {"WONINGKOSTEN_CAT2", 300},
                          {"WONINGSALDO", 20'000},
                          {"KOSTEN", 400},
                          {"KAPITAALVERZ", 250}});
    expectUnchanged(client, dwellingFields);
    expectUnchanged(otherClient, costFields);
}

TEST_P(CategoryTotalsTest, ClientWithoutRowsGetsZeroInEveryTotal) {
    seedDwellings();
    seedCostLines();
    const std::int32_t newcomer = 9;
    // The row must exist for the UPDATEs to have something to change. SUM over no rows gives NULL
    // in SQL, and the run has to store that as 0.
    insertTotalsRow(newcomer, oldTotal);
    bool dwellingCurrent = false;
    bool costCurrent = false;
    runDwellingTotals(query_, newcomer, dwellingCurrent, progress_);
    runCostTotals(query_, newcomer, costCurrent, progress_);

    std::map<std::string, double> stored = totals(newcomer);
    // The presence check comes first because indexing the map would create the missing field with
    // 0 and hide an empty total.
    for (const char* field : dwellingFields) EXPECT_TRUE(stored.contains(field) && stored[field] == 0) << field;
    for (const char* field : costFields) EXPECT_TRUE(stored.contains(field) && stored[field] == 0) << field;
}

TEST_P(CategoryTotalsTest, ProgressStepsBeforeEachDwellingSumAndAfterEachCostSum) {
    bool dwellingCurrent = false;
    // No rows are seeded, since the order of statements and steps does not depend on the data. The
    // first step comes before any statement, hence the empty text; the next two show the update of
    // the previous total. The last update is followed by no step, so it is read from the query
    // afterwards.
    runDwellingTotals(query_, client, dwellingCurrent, progress_);
    const std::vector<std::string> dwelling = {
        "started 3",
        "step after: ",
        "step after: UPDATE \"TOTWONING.DB\" SET WONINGFF_CAT1 =  :Temp\nWHERE ID = :IDD",
        "step after: UPDATE \"TOTWONING.DB\" SET WONINGFF_CAT2 =  :Temp\nWHERE ID = :IDD",
        "finished",
    };
    EXPECT_EQ(progress_.events, dwelling);
    EXPECT_EQ(query_.sqlText(), "UPDATE \"TOTWONING.DB\" SET WOZ_CAT2 =  :Temp\nWHERE ID = :IDD");

    progress_.events.clear();
    bool costCurrent = false;
    runCostTotals(query_, client, costCurrent, progress_);
    // One start, seven steps and one finish. Here a step follows the sum and precedes its update,
    // so the recorded text is a SELECT.
    ASSERT_EQ(progress_.events.size(), 9u);
    EXPECT_EQ(progress_.events.front(), "started 7");
    EXPECT_EQ(progress_.events[1],
              "step after: SELECT SUM (SALDO) AS WAARDE\nFROM \"WoningAftr.db\" WHERE CAT = \"1\" AND ID = :IDD");
    EXPECT_EQ(progress_.events[7],
              "step after: SELECT SUM (KOSTEN) AS WAARDE\nFROM \"WoningAftr.db\" WHERE CAT = \"4\" AND ID = :IDD");
    EXPECT_EQ(progress_.events.back(), "finished");
}

TEST_P(CategoryTotalsTest, CurrentMarkSkipsTheRunEntirely) {
    seedDwellings();
    seedCostLines();
    bool dwellingCurrent = true;
    bool costCurrent = true;
    runDwellingTotals(query_, client, dwellingCurrent, progress_);
    runCostTotals(query_, client, costCurrent, progress_);

    EXPECT_TRUE(dwellingCurrent);
    EXPECT_TRUE(costCurrent);
    EXPECT_TRUE(progress_.events.empty());
    // An empty statement text shows that the run returned before giving the query any SQL, not
    // merely that it wrote the same values.
    EXPECT_EQ(query_.sqlText(), "");
    expectUnchanged(client, dwellingFields);
    expectUnchanged(client, costFields);
}

// A statement that fails after earlier ones of the same run have written: the run is rolled back
// as a whole, its mark stays false, progress still finishes, and the next call succeeds.
TEST_P(CategoryTotalsTest, DwellingRunFailingHalfWayWritesNothing) {
    seedDwellings();
    db_->exec("ALTER TABLE Woning RENAME COLUMN WOZ TO WOZ_WEG");  // the third sum cannot run
    bool current = false;
    EXPECT_THROW(runDwellingTotals(query_, client, current, progress_), engine::EngineError);

    EXPECT_FALSE(current);
    EXPECT_FALSE(query_.isOpen());
    EXPECT_FALSE(db_->inTransaction());
    expectUnchanged(client, dwellingFields);
    // The start, three steps and the finish: the third step is signalled before the sum that
    // fails. By then two totals had been updated, so the unchanged fields above prove the
    // rollback.
    ASSERT_EQ(progress_.events.size(), 5u);
    EXPECT_EQ(progress_.events.front(), "started 3");
    EXPECT_EQ(progress_.events.back(), "finished");

    db_->exec("ALTER TABLE Woning RENAME COLUMN WOZ_WEG TO WOZ");
    // Repeats the run with the same query and mark, so the failure must have left both in a usable
    // state.
    runDwellingTotals(query_, client, current, progress_);
    EXPECT_TRUE(current);
    expectTotals(client, {{"WONINGFF_CAT1", 2'707}, {"WONINGFF_CAT2", 450}, {"WOZ_CAT2", 75'001}});
}

TEST_P(CategoryTotalsTest, CostRunFailingAtTheLastUpdateWritesNothing) {
    seedCostLines();
    db_->exec("ALTER TABLE TotWoning RENAME COLUMN KAPITAALVERZ TO KAPITAALVERZ_WEG");
    bool current = false;
    EXPECT_THROW(runCostTotals(query_, client, current, progress_), engine::EngineError);

    EXPECT_FALSE(current);
    EXPECT_FALSE(db_->inTransaction());
    // expectUnchanged with costFields does not fit here: KAPITAALVERZ is renamed at this point and
    // would read as 0 instead of the marker. The six fields below are the ones updated before the
    // failure.
    std::map<std::string, double> stored = totals(client);
    for (const char* field :
         {"WONINGSALDO_CAT1", "WONINGSALDO_CAT2", "WONINGKOSTEN_CAT1", "WONINGKOSTEN_CAT2", "WONINGSALDO", "KOSTEN"})
        EXPECT_EQ(stored[field], oldTotal) << field;
    ASSERT_EQ(progress_.events.size(), 9u);  // seven steps: the last sum was read before its update failed
    EXPECT_EQ(progress_.events.back(), "finished");

    db_->exec("ALTER TABLE TotWoning RENAME COLUMN KAPITAALVERZ_WEG TO KAPITAALVERZ");
    runCostTotals(query_, client, current, progress_);
    EXPECT_TRUE(current);
    expectTotals(client, {{"WONINGKOSTEN_CAT1", 9'650.25}, {"KAPITAALVERZ", 250}});
}

TEST_P(CategoryTotalsTest, RunAgainstALockedDatabaseFailsCleanlyAndRetries) {
    seedDwellings();
    {
        // Another program of the suite holds the write lock for longer than the busy timeout (on
        // the server: the lock of the client's own totals row, the only one the run must wait for).
        std::shared_ptr<engine::Database> other =
            alias_.onServer() ? engine::Database::connect(alias_.dsn()) : engine::Database::open(alias_.databaseFile());
        // A plain BEGIN locks nothing by itself on the server; the UPDATE below takes the row
        // lock. Locally, BEGIN IMMEDIATE takes the write lock on the whole database at once, so
        // there the UPDATE can touch the other client's row and still block the run.
        other->exec(alias_.onServer() ? "BEGIN" : "BEGIN IMMEDIATE");
        other->exec(alias_.onServer() ? "UPDATE TotWoning SET WONINGFF_CAT1 = 5 WHERE ID = 7"
                                      : "UPDATE TotWoning SET WONINGFF_CAT1 = 5 WHERE ID = 8");
        bool current = false;
        EXPECT_THROW(runDwellingTotals(query_, client, current, progress_), engine::EngineError);
        EXPECT_FALSE(current);
        EXPECT_EQ(progress_.events.back(), "finished");
        // Releases the lock before the retry below and discards the 5.
        other->exec("ROLLBACK");
    }
    bool current = false;
    runDwellingTotals(query_, client, current, progress_);
    EXPECT_TRUE(current);
    expectTotals(client, {{"WONINGFF_CAT1", 2'707}, {"WONINGFF_CAT2", 450}, {"WOZ_CAT2", 75'001}});
}

// Tests written with TEST_P run only once their suite is instantiated with parameters; the two
// plain TESTs above do not depend on this.
WONING_ON_BOTH_BACKENDS(CategoryTotalsTest);

}  // namespace
}  // namespace woning::calc
