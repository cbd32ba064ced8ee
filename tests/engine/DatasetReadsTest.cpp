#include "engine/Errors.h"
#include "support/EngineTables.h"
#include "support/Tracing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace woning::engine {
namespace {

using woning::testing::TempAlias;

// What the opening steps read: rows are read once, when the dataset is used, whatever index and
// link changes came between its open and that use.
class DatasetReadsTest : public ::testing::TestWithParam<testing::Backend> {
protected:
    void SetUp() override {
        WONING_REQUIRE_BACKEND(GetParam());
        testing::createClientTables(alias);
        db = alias.database();
        testing::openClients(clients);
        testing::openDwellings(dwellings);
    }

    // The row reads (statements on the dwelling table) an action runs.
    std::vector<std::string> dwellingReads(const std::function<void()>& action) {
        return testing::statementsRunBy(*db, action, {alias.onServer() ? "FROM \"woning\"" : "FROM \"Woning\""});
    }

    std::string description() { return dwellings.fieldByName("OMSCHRIJVING").asText(); }

    TempAlias alias{GetParam()};
    std::shared_ptr<Database> db;
    Dataset clients{"Tbl_Belastingplichtige"};
    DataSource clientSource{"DtSrc_Belastingplichtige", &clients};
    Dataset dwellings{"Tbl_WoningInkomsten"};
};

TEST_P(DatasetReadsTest, OpenIndexAndLinkReadTheLinkedRowsOnceWhenUsed) {
    Dataset ds("Tbl_Opened");
    EXPECT_EQ(dwellingReads([&] {
                  testing::openDwellings(ds);
                  ds.setIndexName("Index_Woning");
                  ds.setMasterSource(&clientSource, "ID");
                  ASSERT_TRUE(clients.findKey(Value(std::int64_t{2})));
                  ASSERT_TRUE(clients.findKey(Value(std::int64_t{1})));
              }).size(),
              0u);
    std::vector<std::string> seen;
    auto reads = dwellingReads([&] {
        for (ds.first(); !ds.eof(); ds.next()) seen.push_back(ds.fieldByName("OMSCHRIJVING").asText());
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"Dorpsstraat 1", "Molen 3"}));
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_NE(reads[0].find("WHERE \"" + alias.storedName("ID") + "\" = ?1"), std::string::npos)
        << "the client's rows only: " << reads[0];
}

// Opened in one order and switched to another before any read, the dataset stands on the row
// that came first in the order it was opened in, as it did when open read at once.
// The first move of a dataset whose rows were not read yet both reads them and shows the first
// record whole, its calculated fields included.
TEST_P(DatasetReadsTest, TheFirstMoveAfterALinkShowsTheFirstRecordWithItsCalculatedFields) {
    Dataset ds("Tbl_Calc");
    ds.setAlias("ZURV13");
    ds.setTableName("Woning");
    testing::declareWoningFields(ds);
    ds.addField({.name = "WOZ_DUIZEND", .kind = FieldKind::Money, .calculated = true});
    ds.onCalcFields = [](Dataset& d) {
        d.fieldByName("WOZ_DUIZEND").setCurrency(Currency::fromRaw(d.fieldByName("WOZ").asCurrency().raw() / 1000));
    };
    ds.open();
    ds.setIndexName("Index_Woning");
    ds.setMasterSource(&clientSource, "ID");
    ds.first();
    EXPECT_EQ(ds.fieldByName("OMSCHRIJVING").asText(), "Dorpsstraat 1");
    EXPECT_EQ(ds.fieldByName("WOZ_DUIZEND").asCurrency(), Currency::fromWhole(250));
    ds.next();
    EXPECT_EQ(ds.fieldByName("WOZ_DUIZEND").asCurrency(), Currency::fromWhole(400));
}

TEST_P(DatasetReadsTest, AnIndexChangeBeforeTheReadKeepsTheFirstRowOfTheOpeningOrder) {
    alias.exec("CREATE INDEX Woning__Index_Woz ON Woning (WOZ)");
    struct Case {
        const char* what;
        bool linked;
        std::vector<std::string> rowsFromThere;  // in WOZ order
    };
    const Case cases[] = {
        {"unlinked", false, {"Dorpsstraat 1", "Molen 3"}},  // Kade 9 (lowest WOZ) lies before it
        {"linked to client 1", true, {"Dorpsstraat 1", "Molen 3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Dataset ds("Tbl_Order");
        testing::openDwellings(ds);  // rowid order: Dorpsstraat 1, Molen 3, Kade 9
        if (c.linked) ds.setMasterSource(&clientSource, "ID");
        ds.setIndexName("Index_Woz");
        std::vector<std::string> seen;
        for (; !ds.eof(); ds.next()) seen.push_back(ds.fieldByName("OMSCHRIJVING").asText());
        EXPECT_EQ(seen, c.rowsFromThere);
        ds.first();
        EXPECT_EQ(ds.fieldByName("OMSCHRIJVING").asText(), c.linked ? "Dorpsstraat 1" : "Kade 9");
    }
}

TEST_P(DatasetReadsTest, AKeySearchRightAfterOpenReadsOnlyTheRowItFinds) {
    Dataset ds("Tbl_Clients");
    testing::openClients(ds);
    {
        const std::string table = "FROM \"" + alias.storedName("Belplichtige") + "\"";
        testing::StatementsStarted reads(*db, {table});
        EXPECT_TRUE(ds.findKey(Value(std::int64_t{2})));
        EXPECT_EQ(ds.fieldByName("CORRESP_NAAM").asText(), "De Vries");
        EXPECT_EQ(reads.texts().size(), 1u);
    }

    Dataset missing("Tbl_Clients2");
    testing::openClients(missing);
    EXPECT_FALSE(missing.findKey(Value(std::int64_t{99})));
    EXPECT_EQ(missing.fieldByName("CORRESP_NAAM").asText(), "Jansen") << "not found: still on the first row";
    EXPECT_FALSE(missing.eof());
}

// The buffer of a new row is the user's from the start: a read the dataset still owed must not
// load over it later.
TEST_P(DatasetReadsTest, ARowStartedBeforeAnyReadIsPostedAsTyped) {
    Dataset ds("Tbl_New");
    testing::openDwellings(ds);
    ds.setMasterSource(&clientSource, "ID");
    ds.append();
    EXPECT_EQ(ds.fieldByName("ID").asInteger(), 1);
    ds.fieldByName("OMSCHRIJVING").setText("Nieuwbouw");
    EXPECT_EQ(ds.recordCount(), 2);
    ds.post();
    EXPECT_EQ(ds.fieldByName("OMSCHRIJVING").asText(), "Nieuwbouw");
    EXPECT_TRUE(ds.fieldByName("WOZ").isNull()) << "nothing of the first row came in";
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(testing::sqlCount(*db,
                                "SELECT COUNT(*) FROM Woning WHERE ID = 1 AND OMSCHRIJVING = 'Nieuwbouw' "
                                "AND WOZ IS NULL AND CAT IS NULL"),
              1);
}

TEST_P(DatasetReadsTest, AFailingDeferredReadIsAnEngineErrorOfTheCallThatUsesTheDataset) {
    Dataset ds("Tbl_Gone");
    testing::openDwellings(ds);
    alias.otherProgram()->exec("ALTER TABLE Woning RENAME TO Woning_Oud");
    EXPECT_THROW(ds.first(), EngineError);
    EXPECT_TRUE(ds.isOpen());
    alias.otherProgram()->exec("ALTER TABLE Woning_Oud RENAME TO Woning");
    EXPECT_EQ(ds.fieldByName("OMSCHRIJVING").asText(), "Dorpsstraat 1") << "the read is tried again";
}

TEST_P(DatasetReadsTest, AnIndexChangeReadsOnceAndKeepsTheRow) {
    dwellings.last();  // rowid 3, "Kade 9": last by rowid, first of client 2 by index
    EXPECT_EQ(dwellingReads([&] {
                  dwellings.setIndexName("Index_Woning");
                  EXPECT_EQ(description(), "Kade 9");
              }).size(),
              1u);
    dwellings.next();
    EXPECT_TRUE(dwellings.eof()) << "client 2 is last in the index";

    dwellings.setMasterSource(&clientSource, "ID");
    dwellings.last();
    ASSERT_EQ(description(), "Molen 3");
    EXPECT_EQ(dwellingReads([&] {
                  dwellings.setIndexName("");
                  EXPECT_EQ(description(), "Molen 3");
              }).size(),
              1u)
        << "a linked dataset too";
    EXPECT_EQ(dwellings.recordCount(), 2);
}

TEST_P(DatasetReadsTest, AnIndexChangeOnARowDeletedMeanwhileStandsOnTheFirstRow) {
    dwellings.last();
    alias.otherProgram()->exec("DELETE FROM Woning WHERE rowid = 3");
    dwellings.setIndexName("Index_Woning");
    EXPECT_EQ(description(), "Dorpsstraat 1");
    EXPECT_EQ(dwellings.currentRow(), 0);
}

WONING_ON_BOTH_BACKENDS(DatasetReadsTest);

}  // namespace
}  // namespace woning::engine
