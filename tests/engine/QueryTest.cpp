/*
 * Checks SQL run through a Query against the SQLite database of a temporary alias. Text is
 * gathered line by line, parameters are set by name, and then open reads rows one at a time until
 * eof, or execSql returns how many rows it touched. The fixture builds its tables anew for each
 * test, so a write in one does not reach the next. Later tests look past the results: at the
 * statements prepared on the connection, at the errors raised, and at a Dataset working on the
 * same connection.
 */
#include "support/EngineTables.h"

#include "data/engine/Errors.h"
#include "data/engine/Query.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace woning::engine {
namespace {

using testing::sqlValue;
using woning::testing::TempAlias;

class QueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::createClientTables(alias);
        alias.exec("CREATE TABLE TotWoning (ID INTEGER, WONINGFF_CAT1 REAL, WOZ_CAT2 REAL);"
                   "INSERT INTO TotWoning VALUES (1, NULL, NULL), (2, NULL, NULL);");
        query.setAlias("ZURV13");
    }

    // Replaces the text but leaves parameter values as they are, which the test with repeated
    // rounds depends on.
    void setSql(std::initializer_list<const char*> lines) {
        query.clearSql();
        for (const char* line : lines) query.addSql(line);
    }

    int statementsOnConnection() { return alias.database()->preparedStatementCount(); }

    // Declared before the query and so destroyed after it: the query goes while its alias still
    // exists.
    TempAlias alias;
    Query query{"Qry_Totalen"};
};

TEST_F(QueryTest, SelectInTheModulesDialectWithParametersByNameWithoutCase) {
    // Double quotes do two jobs here: around Woning.db they name a table, extension included,
    // while around x they hold a text value.
    setSql({"SELECT SUM(WOZ) AS TOTAAL, COUNT(*) AS AANTAL", "FROM \"Woning.db\"", "WHERE ID = :IDD AND OMSCHRIJVING <> \"x\""});
    query.setParamInteger("idd", 1);
    query.open();
    ASSERT_FALSE(query.eof());
    EXPECT_EQ(query.asCurrency("totaal"), Currency::fromWhole(650000));
    EXPECT_EQ(std::get<std::int64_t>(query.value("AANTAL")), 2);
    query.next();
    EXPECT_TRUE(query.eof());
}

TEST_F(QueryTest, RowsAreReadInOrderAndNullReadsAsZero) {
    setSql({"SELECT ID, WOZ_CAT2 FROM \"TOTWONING.DB\" ORDER BY ID"});
    query.open();
    std::vector<std::int64_t> ids;
    for (; !query.eof(); query.next()) {
        ids.push_back(std::get<std::int64_t>(query.value("ID")));
        EXPECT_TRUE(query.isNull("WOZ_CAT2"));
        EXPECT_EQ(query.asCurrency("WOZ_CAT2"), Currency());
    }
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2}));
    EXPECT_THROW(query.value("ONBEKEND"), ModuleError);
}

TEST_F(QueryTest, ExecSqlReturnsTheChangedRowsAndIsStoredAtOnce) {
    setSql({"UPDATE \"TOTWONING.DB\" SET WONINGFF_CAT1 = :BEDRAG WHERE ID = :ID"});
    // Raw currency counts ten-thousandths: 12345678 is stored as 1234.5678, the number read back
    // below.
    query.setParamCurrency("Bedrag", Currency::fromRaw(12345678));
    query.setParamInteger("id", 2);
    EXPECT_EQ(query.execSql(), 1);
    query.setParamInteger("ID", 99);
    EXPECT_EQ(query.execSql(), 0);
    // Another connection sees the write without anything being flushed.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(alias.databaseFile().c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(other, "SELECT WONINGFF_CAT1 FROM TotWoning WHERE ID = 2", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_DOUBLE_EQ(sqlite3_column_double(st, 0), 1234.5678);
    sqlite3_finalize(st);
    sqlite3_close_v2(other);
}

TEST_F(QueryTest, EachTextIsPreparedOnceAndParametersKeepTheirValues) {
    const int before = statementsOnConnection();
    // Round 0 runs with ID 3, which no row has, so both statements give 0; from round 1 on, ID 1
    // gives 2. Three rounds set a text six times, yet only two statements may be added to the
    // connection.
    query.setParamInteger("ID", 3);
    for (int round = 0; round < 3; ++round) {
        setSql({"SELECT COUNT(*) AS N FROM \"Woning.db\" WHERE ID = :ID"});
        query.open();
        EXPECT_EQ(std::get<std::int64_t>(query.value("N")), round == 0 ? 0 : 2) << round;
        setSql({"UPDATE \"Woning.db\" SET CAT = CAT WHERE ID = :id"});
        EXPECT_EQ(query.execSql(), round == 0 ? 0 : 2) << round;
        query.setParamInteger("ID", 1);
    }
    EXPECT_EQ(statementsOnConnection() - before, 2);
}

TEST_F(QueryTest, FailuresAreEngineErrorsNamingTheCause) {
    struct Case {
        std::vector<const char*> lines;
        const char* expectedInMessage;
    };
    const std::vector<Case> cases = {
        {{"SELECT * FROM \"Onbekend.db\""}, "Onbekend"},
        {{"SELECT * FROM \"Woning.db\" WHERE ID = :NIET_GEZET"}, "NIET_GEZET"},
        {{"SELECT \"open"}, ""},
    };
    for (const auto& c : cases) {
        query.clearSql();
        for (const char* line : c.lines) query.addSql(line);
        try {
            query.open();
            ADD_FAILURE() << c.lines.front() << ": no error";
        } catch (const EngineError& e) {
            // An empty expected text is found at position 0 of whatever message, so the case with
            // the unclosed quote checks only the type of the error.
            EXPECT_NE(std::string(e.what()).find(c.expectedInMessage), std::string::npos) << e.what();
        }
        EXPECT_FALSE(query.isOpen()) << c.lines.front();
    }
}

TEST_F(QueryTest, QueryAndDatasetsShareTheConnectionAndSeeEachOthersWrites) {
    Dataset ds("Tbl_WoningInkomsten");
    testing::openDwellings(ds);
    ds.append();
    ds.fieldByName("ID").setValue(Value(std::int64_t{3}));
    ds.fieldByName("WOZ").setText("1000");
    ds.post();
    EXPECT_EQ(&query.database(), alias.database().get());
    setSql({"UPDATE \"Woning.db\" SET WOZ = WOZ * 2 WHERE ID = :ID"});
    query.setParamInteger("ID", 3);
    EXPECT_EQ(query.execSql(), 1);
    // The dataset stayed open during the update; the refresh makes it reread the row, whose WOZ
    // went from 1000 to 2000.
    ds.refresh();
    EXPECT_EQ(ds.fieldByName("WOZ").asCurrency(), Currency::fromWhole(2000));
}

}  // namespace
}  // namespace woning::engine
