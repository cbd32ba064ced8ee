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

// The schema is read once per connection; a change by another program (the host adding a column
// or an index while the module is loaded) is seen at the next open, and a new index also at an
// index change of an open dataset.
class SchemaCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::createClientTables(alias);
        db = alias.database();
        other = Database::open(alias.databaseFile());
    }

    // The statements an action runs that read the schema itself (the version check excluded).
    std::vector<std::string> schemaReads(const std::function<void()>& action) {
        return testing::statementsRunBy(*db, action, {"sqlite_master", "pragma_"});
    }

    void openDwellings(Dataset& ds, const char* index = "Index_Woning") {
        testing::openDwellings(ds, "Woning.db");
        ds.setIndexName(index);
    }

    TempAlias alias;
    std::shared_ptr<Database> db;
    std::shared_ptr<Database> other;
};

TEST_F(SchemaCacheTest, ASecondOpenAndIndexChangeReadNoSchema) {
    Dataset first("Tbl_First");
    EXPECT_FALSE(schemaReads([&] { openDwellings(first); }).empty()) << "the first open reads the schema";
    Dataset second("Tbl_Second");
    EXPECT_EQ(schemaReads([&] {
                  openDwellings(second);
                  second.setIndexName("");
                  second.setIndexName("index_woning");
              }),
              std::vector<std::string>{});
    EXPECT_EQ(db->resolveTable("WONING"), "Woning");

    // An index change of an open dataset goes by what its open checked: not even the version.
    const auto versionChecks =
        testing::statementsRunBy(*db, [&] { second.setIndexName("Index_Woning"); }, {"schema_version"});
    EXPECT_EQ(versionChecks.size(), 0u);
}

TEST_F(SchemaCacheTest, ChangesOfAnotherConnectionAreSeenAtTheNextLookUp) {
    Dataset warm("Tbl_Warm");
    openDwellings(warm);
    struct Case {
        const char* what;
        const char* otherSql;
        std::function<void(Dataset&)> check;
    };
    const Case cases[] = {
        {"a new column", "ALTER TABLE Woning ADD COLUMN HUUR REAL",
         [](Dataset& ds) {
             ds.setAlias("ZURV13");
             ds.setTableName("Woning");
             ds.addField({.name = "HUUR", .kind = FieldKind::Money});
             ds.open();
             EXPECT_TRUE(ds.isOpen());
         }},
        {"a new index on an open dataset", "CREATE INDEX Woning__Index_Omschrijving ON Woning (OMSCHRIJVING)",
         [&](Dataset&) {
             warm.setIndexName("Index_Omschrijving");
             warm.first();
             EXPECT_EQ(warm.fieldByName("OMSCHRIJVING").asText(), "Dorpsstraat 1");
             warm.last();
             EXPECT_EQ(warm.fieldByName("OMSCHRIJVING").asText(), "Molen 3");
         }},
        {"an index made again over other columns",
         "DROP INDEX Woning__Index_Woning; CREATE INDEX Woning__Index_Woning ON Woning (WOZ DESC)",
         [&](Dataset& ds) {
             openDwellings(ds);
             ds.first();
             EXPECT_EQ(ds.fieldByName("OMSCHRIJVING").asText(), "Kade 9") << "lowest WOZ first";
         }},
        {"a dropped table", "DROP TABLE Belplichtige",
         [&](Dataset&) { EXPECT_FALSE(db->findTable("Belplichtige").has_value()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        other->exec(c.otherSql);
        Dataset ds("Tbl_Case");
        c.check(ds);
    }
}

// SQLite gives the schema version back when a transaction that changed the schema rolls back;
// another connection's change can then bring the very number we saw inside the transaction.
TEST_F(SchemaCacheTest, ASchemaSeenInsideARolledBackTransactionIsNotKept) {
    {
        Transaction t(*db);
        db->exec("CREATE TABLE Ours (A INTEGER)");
        ASSERT_TRUE(db->findTable("Ours").has_value());
    }
    other->exec("CREATE TABLE Theirs (B INTEGER)");
    EXPECT_FALSE(db->findTable("Ours").has_value());
    ASSERT_TRUE(db->findTable("Theirs").has_value());
    ASSERT_EQ(db->tableColumns("Theirs").size(), 1u);
    EXPECT_EQ(db->tableColumns("Theirs")[0].name, "B");
}

TEST_F(SchemaCacheTest, AnExpressionIndexIsRefusedEveryTime) {
    alias.exec("CREATE INDEX Woning__Index_Lengte ON Woning (length(OMSCHRIJVING))");
    Dataset ds("Tbl_Expression");
    openDwellings(ds);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(ds.setIndexName("Index_Lengte"), EngineError) << attempt;
        EXPECT_EQ(ds.indexName(), "Index_Woning") << "the index in use stays";
    }
}

}  // namespace
}  // namespace woning::engine
