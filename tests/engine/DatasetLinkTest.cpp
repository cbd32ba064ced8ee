/*
 * Tests how a detail dataset follows the cursor of its master through a data source, and how an
 * unlinked dataset moves through a table without reading it whole. The linked tests share one
 * fixture: they move or close the master, then look at the rows, state and position of the detail,
 * and check stored results with SQL of their own. They count on client 1 having the dwellings
 * Dorpsstraat 1 and Molen 3, client 2 having Kade 9 and client 3 having none. The two scale tests
 * build their own tables and check the number of rows read and the order of the walk.
 */
#include "engine/Errors.h"
#include "support/EngineTables.h"
#include "support/Tracing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace woning::engine {
namespace {

using testing::sqlCount;
using testing::sqlValue;
using woning::testing::RowsRead;
using woning::testing::TempAlias;

// A client table as master and the dwelling table linked to it by ID, as the window opens them.
class DatasetLinkTest : public ::testing::TestWithParam<testing::Backend> {
protected:
    // The tables must exist before the datasets open, and the link comes last, so each test starts
    // with the detail already narrowed to the master's current client.
    void SetUp() override {
        WONING_REQUIRE_BACKEND(GetParam());
        testing::createClientTables(alias);
        testing::openClients(clients);
        testing::openDwellings(dwellings);
        // Within one client this index orders the dwellings by CAT; the expected lists and the row
        // numbers below depend on that order.
        dwellings.setIndexName("Index_Woning");
        dwellings.setMasterSource(&clientSource, "ID");
    }

    // Reads by row number and leaves the cursor where it was, so a test can call it between a move
    // and a check of the position.
    std::vector<std::string> descriptions() {
        std::vector<std::string> out;
        for (int row = 0; row < dwellings.recordCount(); ++row)
            out.push_back(std::get<std::string>(dwellings.valueAt(row, dwellings.fieldByName("OMSCHRIJVING"))));
        return out;
    }

    // Members are destroyed in reverse order: the detail goes before the source it was linked to,
    // the source before the master it points at, and the database files last.
    TempAlias alias{GetParam()};
    Dataset clients{"Tbl_Belastingplichtige"};
    DataSource clientSource{"DtSrc_Belastingplichtige", &clients};
    Dataset dwellings{"Tbl_WoningInkomsten"};
};

TEST_P(DatasetLinkTest, LinkedDatasetShowsOnlyTheMastersRowsAndFollowsItsCursor) {
    EXPECT_EQ(descriptions(), (std::vector<std::string>{"Dorpsstraat 1", "Molen 3"}));
    struct Case {
        std::int64_t client;
        std::vector<std::string> expected;
    };
    // The client without rows comes between two that have them, so the last case also shows that
    // the detail recovers from an empty set.
    const Case cases[] = {{2, {"Kade 9"}}, {3, {}}, {1, {"Dorpsstraat 1", "Molen 3"}}};
    for (const auto& c : cases) {
        ASSERT_TRUE(clients.findKey(Value(c.client))) << c.client;
        EXPECT_EQ(descriptions(), c.expected) << "client " << c.client;
        EXPECT_EQ(dwellings.eof(), c.expected.empty()) << "client " << c.client;
    }
}

TEST_P(DatasetLinkTest, NewRowCarriesTheMastersIdBeforeTheNewRecordEvent) {
    ASSERT_TRUE(clients.findKey(Value(std::int64_t{3})));
    // No client has ID -1, so an event that never fires fails the check instead of passing by
    // accident.
    std::int64_t idSeenByNewRecord = -1;
    dwellings.onNewRecord = [&](Dataset& d) { idSeenByNewRecord = d.fieldByName("ID").asInteger(); };
    dwellings.append();
    EXPECT_EQ(idSeenByNewRecord, 3);
    EXPECT_FALSE(dwellings.isModified()) << "the stamped key is no typing";
    dwellings.fieldByName("OMSCHRIJVING").setText("Nieuw huis");
    dwellings.post();
    EXPECT_EQ(sqlCount(*alias.database(), "SELECT COUNT(*) FROM Woning WHERE ID = 3 AND OMSCHRIJVING = 'Nieuw huis'"),
              1);
    EXPECT_EQ(descriptions(), (std::vector<std::string>{"Nieuw huis"}));
}

// With no row to edit, edit() turns into an insert that already carries the master's key. Posting
// then stores the row although no field was typed in.
TEST_P(DatasetLinkTest, EditOnAMasterWithoutRowsStartsARowForIt) {
    ASSERT_TRUE(clients.findKey(Value(std::int64_t{3})));
    dwellings.edit();
    EXPECT_EQ(dwellings.state(), DatasetState::Insert);
    EXPECT_EQ(dwellings.fieldByName("ID").asInteger(), 3);
    dwellings.post();
    EXPECT_EQ(sqlCount(*alias.database(), "SELECT COUNT(*) FROM Woning WHERE ID = 3"), 1);
}

TEST_P(DatasetLinkTest, MasterMoveEndsTheDetailsPendingEditFirst) {
    dwellings.edit();
    dwellings.fieldByName("OMSCHRIJVING").setText("Dorpsstraat 1a");
    ASSERT_TRUE(clients.findKey(Value(std::int64_t{2})));
    EXPECT_EQ(dwellings.state(), DatasetState::Browse);
    // Read with SQL because the detail already shows client 2 by now and can no longer see the row
    // that was posted.
    EXPECT_EQ(std::get<std::string>(sqlValue(*alias.database(), "SELECT OMSCHRIJVING FROM Woning WHERE rowid = 1")),
              "Dorpsstraat 1a");
    EXPECT_EQ(descriptions(), (std::vector<std::string>{"Kade 9"}));
}

TEST_P(DatasetLinkTest, GotoKeyFindsOrKeepsThePosition) {
    struct Case {
        std::int64_t id;
        bool found;
        const char* nameAfter;
    };
    // Each miss follows a hit, so the name expected after it is the one the previous case left: 99
    // stays on De Vries, 0 on Jansen. Hit or miss, gotoKey() ends the SetKey state.
    const Case cases[] = {{2, true, "De Vries"}, {99, false, "De Vries"}, {1, true, "Jansen"}, {0, false, "Jansen"}};
    for (const auto& c : cases) {
        clients.setKey();
        EXPECT_EQ(clients.state(), DatasetState::SetKey);
        clients.fieldByName("ID").setValue(Value(c.id));
        EXPECT_EQ(clients.gotoKey(), c.found) << c.id;
        EXPECT_EQ(clients.state(), DatasetState::Browse) << c.id;
        EXPECT_EQ(clients.fieldByName("CORRESP_NAAM").asText(), c.nameAfter) << c.id;
    }
    // Within a linked dataset the key is searched among the master's rows only.
    clients.findKey(Value(std::int64_t{1}));
    // Both rows of client 1 share the ID, so CAT 2 decides, and the search lands on Molen 3, the
    // second row.
    dwellings.setKey();
    dwellings.fieldByName("ID").setValue(Value(std::int64_t{1}));
    dwellings.fieldByName("CAT").setValue(Value(2.0));
    EXPECT_TRUE(dwellings.gotoKey());
    EXPECT_EQ(dwellings.fieldByName("OMSCHRIJVING").asText(), "Molen 3");
    EXPECT_FALSE(dwellings.findKey(Value(std::int64_t{2}))) << "client 2's row is not visible here";
    EXPECT_EQ(dwellings.fieldByName("OMSCHRIJVING").asText(), "Molen 3");
}

// A bookmark names a row, not a place: it finds the row where a post has moved it in the order.
TEST_P(DatasetLinkTest, ABookmarkFindsItsRowWhereverAPostPutsIt) {
    // Row numbers count from zero, so row 1 is Molen 3 and row 2 lies past the end.
    const std::optional<std::int64_t> molen = dwellings.bookmarkAt(1);
    ASSERT_TRUE(molen);
    EXPECT_FALSE(dwellings.bookmarkAt(2)) << "no row there";
    dwellings.first();
    dwellings.edit();
    // CAT 3 sorts Dorpsstraat 1 behind Molen 3 once the edit is posted, so the bookmarked row
    // moves from number 1 to number 0.
    dwellings.fieldByName("CAT").setValue(Value(3.0));
    EXPECT_TRUE(dwellings.gotoBookmark(*molen));
    EXPECT_EQ(dwellings.state(), DatasetState::Browse) << "the pending edit is posted first";
    EXPECT_EQ(descriptions(), (std::vector<std::string>{"Molen 3", "Dorpsstraat 1"}));
    EXPECT_EQ(dwellings.currentRow(), 0);
    EXPECT_EQ(dwellings.fieldByName("OMSCHRIJVING").asText(), "Molen 3");

    dwellings.append();
    EXPECT_FALSE(dwellings.bookmarkAt(dwellings.currentRow())) << "a new row is not stored yet";
    dwellings.cancel();
    // Since the reordering the first row is Molen 3, so this deletes exactly the row the bookmark
    // names.
    dwellings.first();
    dwellings.deleteRecord();
    EXPECT_FALSE(dwellings.gotoBookmark(*molen)) << "deleted";
    EXPECT_EQ(dwellings.fieldByName("OMSCHRIJVING").asText(), "Dorpsstraat 1");
}

// The detail itself is neither closed nor reopened here; it empties and fills again purely by
// following the master.
TEST_P(DatasetLinkTest, ClosedMasterShowsNoRowsAndReopeningFollowsIt) {
    clients.close();
    EXPECT_EQ(dwellings.recordCount(), 0);
    clients.open();
    ASSERT_TRUE(clients.findKey(Value(std::int64_t{2})));
    EXPECT_EQ(descriptions(), (std::vector<std::string>{"Kade 9"}));
}

// The client table is never read whole: every operation reads a handful of rows, however many
// clients there are. SQLite reports each row a statement returns.
TEST(DatasetScaleTest, UnlinkedDatasetReadsOnlyTheRowsItNeeds) {
    TempAlias alias;
    alias.exec(
        "CREATE TABLE Belplichtige (ID INTEGER PRIMARY KEY, CORRESP_NAAM TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO Belplichtige SELECT i, 'Client ' || i FROM n;");
    auto db = alias.database();
    // Created before the dataset opens, so that the rows read by open() count toward the limit as
    // well.
    RowsRead rowsRead(*db);

    Dataset clients("Tbl_Belastingplichtige");
    testing::openClients(clients);
    ASSERT_TRUE(clients.findKey(Value(std::int64_t{12345})));
    clients.next();
    clients.prior();
    clients.last();
    EXPECT_EQ(clients.fieldByName("ID").asInteger(), 20000);
    // The limit below is on rows returned, not on rows counted: a counting query that answers
    // 20000 returns a single row.
    EXPECT_EQ(clients.recordCount(), 20000);
    clients.edit();
    clients.fieldByName("CORRESP_NAAM").setText("Nieuw");
    clients.post();
    EXPECT_LT(rowsRead.count(), 20) << "rows read for open, find, moves, count, edit and post";
    // Restarted so that reading by row number gets a limit of its own. Rows 19999 and 19990 lie
    // nine apart, close enough for one window to serve both.
    rowsRead.restart();
    EXPECT_EQ(std::get<std::int64_t>(clients.valueAt(19999, clients.fieldByName("ID"))), 20000);
    EXPECT_EQ(std::get<std::int64_t>(clients.valueAt(19990, clients.fieldByName("ID"))), 19991);
    EXPECT_LE(rowsRead.count(), 64) << "a row by number reads one window of rows around it";
}

// Moving along an index with repeated and empty keys visits every row once, in SQLite's order
// (empty first, then by key, then by rowid), forwards and backwards.
TEST(DatasetScaleTest, KeysetCursorWalksRepeatedAndNullKeysInIndexOrder) {
    TempAlias alias;
    // Rows are inserted out of order, with equal keys (b1, b1bis), wholly empty keys (n1, n2) and
    // half-empty ones. A cursor that resumes by comparing keys alone would skip or repeat such
    // rows, since NULL compares as neither smaller nor larger and equal keys need the rowid to
    // tell them apart.
    alias.exec(
        "CREATE TABLE Codes (CODE TEXT, SUB INTEGER, NAAM TEXT);"
        "CREATE INDEX Codes__Index_Code ON Codes (CODE, SUB);"
        "INSERT INTO Codes VALUES ('B', 1, 'b1'), (NULL, NULL, 'n1'), ('A', NULL, 'an'), ('B', 1, 'b1bis'),"
        "  ('A', 2, 'a2'), (NULL, 5, 'n5'), ('C', NULL, 'cn'), (NULL, NULL, 'n2'), ('A', 1, 'a1');");
    std::vector<std::string> expected;
    {
        // SQLite's own sort supplies the expected order: n1, n2, n5, an, a1, a2, b1, b1bis, cn.
        Statement st = alias.database()->prepare("SELECT NAAM FROM Codes ORDER BY CODE, SUB, rowid");
        while (st.step()) expected.push_back(std::get<std::string>(st.column(0)));
    }
    Dataset codes("Tbl_Codes");
    codes.setAlias("ZURV13");
    codes.setTableName("Codes");
    // The dataset takes the short name, while the index in the database carries the table name and
    // two underscores in front of it.
    codes.setIndexName("Index_Code");
    codes.open();
    Field& naam = codes.fieldByName("NAAM");

    std::vector<std::string> forward;
    for (codes.first(); !codes.eof(); codes.next()) {
        forward.push_back(naam.asText());
        EXPECT_EQ(codes.currentRow(), static_cast<int>(forward.size()) - 1) << naam.asText();
    }
    EXPECT_EQ(forward, expected);

    std::vector<std::string> backward;
    // Inserting at the front turns the backward walk around, so it can be compared with the same
    // list. The loop ends when prior() is called on the first row and sets bof().
    for (codes.last(); !codes.bof(); codes.prior()) backward.insert(backward.begin(), naam.asText());
    EXPECT_EQ(backward, expected);

    for (int row = 0; row < static_cast<int>(expected.size()); ++row)
        EXPECT_EQ(std::get<std::string>(codes.valueAt(row, naam)), expected[row]) << row;
    // A row number one past the end yields an empty value instead of an error.
    EXPECT_TRUE(isNull(codes.valueAt(static_cast<int>(expected.size()), naam)));
}

// A TEST_P body runs only for parameters supplied to its fixture; the plain DatasetScaleTest tests
// do not depend on this line.
WONING_ON_BOTH_BACKENDS(DatasetLinkTest);

}  // namespace
}  // namespace woning::engine
