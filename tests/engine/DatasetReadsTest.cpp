#include "EngineFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace woning::engine {
namespace {

using woning::testing::TempAlias;

// What the opening steps read: each step reads its rows once.
class DatasetReadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::createClientTables(alias);
        db = alias.database();
        clients.setAlias("ZURV13");
        clients.setTableName("Belplichtige");
        testing::declareClientFields(clients);
        clients.open();
        dwellings.setAlias("ZURV13");
        dwellings.setTableName("Woning");
        testing::declareWoningFields(dwellings);
        dwellings.open();
    }

    // The row reads (statements on the dwelling table) an action runs.
    std::vector<std::string> dwellingReads(const std::function<void()>& action) {
        std::vector<std::string> reads;
        db->traceStatements([&](std::string_view sql) {
            if (sql.find("FROM \"Woning\"") != std::string_view::npos) reads.emplace_back(sql);
        });
        action();
        db->traceStatements({});
        return reads;
    }

    std::string description() { return dwellings.fieldByName("OMSCHRIJVING").asText(); }

    TempAlias alias;
    std::shared_ptr<Database> db;
    Dataset clients{"Tbl_Belastingplichtige"};
    DataSource clientSource{"DtSrc_Belastingplichtige", &clients};
    Dataset dwellings{"Tbl_WoningInkomsten"};
};

TEST_F(DatasetReadsTest, AnIndexChangeReadsOnceAndKeepsTheRow) {
    dwellings.last();  // rowid 3, "Kade 9": last by rowid, first of client 2 by index
    EXPECT_EQ(dwellingReads([&] { dwellings.setIndexName("Index_Woning"); }).size(), 1u);
    EXPECT_EQ(description(), "Kade 9");
    dwellings.next();
    EXPECT_TRUE(dwellings.eof()) << "client 2 is last in the index";

    dwellings.setMasterSource(&clientSource, "ID");
    dwellings.last();
    ASSERT_EQ(description(), "Molen 3");
    EXPECT_EQ(dwellingReads([&] { dwellings.setIndexName(""); }).size(), 1u) << "a linked dataset too";
    EXPECT_EQ(description(), "Molen 3");
    EXPECT_EQ(dwellings.recordCount(), 2);
}

TEST_F(DatasetReadsTest, AnIndexChangeOnARowDeletedMeanwhileStandsOnTheFirstRow) {
    dwellings.last();
    Database::open(alias.databaseFile())->exec("DELETE FROM Woning WHERE rowid = 3");
    dwellings.setIndexName("Index_Woning");
    EXPECT_EQ(description(), "Dorpsstraat 1");
    EXPECT_EQ(dwellings.currentRow(), 0);
}

}  // namespace
}  // namespace woning::engine
