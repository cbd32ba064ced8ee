// A post of an edited row writes the fields assigned since the row was read, and leaves every
// other column as it is in the file. The module's own statements write columns of rows that a
// dataset holds in an edit (the category totals into the totals record); another program may write
// to a row too. Writing back every field of the buffer would put back what the row held when it
// was read, over what was written since.
#include "support/EngineTables.h"

#include <gtest/gtest.h>

#include <string>

namespace woning::engine {
namespace {

using woning::testing::TempAlias;

TEST(DatasetPostColumnsTest, APostKeepsColumnsWrittenByAStatementSinceTheRowWasRead) {
    struct Case {
        const char* name;
        const char* writtenMeanwhile;  // by a statement, after the dataset read the row
        const char* assigned;          // by the user, in the edit
        double expectedWoz;
        const char* expectedText;
    } cases[] = {
        {"another column", "UPDATE Woning SET WOZ = 123456 WHERE OMSCHRIJVING = 'Dorpsstraat 1'", "OMSCHRIJVING",
         123456, "Getypt"},
        {"the same column", "UPDATE Woning SET OMSCHRIJVING = 'Elders' WHERE WOZ = 250000", "OMSCHRIJVING", 250000,
         "Getypt"},
        {"nothing assigned", "UPDATE Woning SET WOZ = 5 WHERE OMSCHRIJVING = 'Dorpsstraat 1'", "", 5,
         "Dorpsstraat 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAlias alias;
        woning::testing::createClientTables(alias);
        Dataset ds("Tbl_WoningInkomsten");
        woning::testing::openDwellings(ds);
        ASSERT_EQ(ds.fieldByName("OMSCHRIJVING").asText(), "Dorpsstraat 1");
        ds.edit();
        alias.exec(c.writtenMeanwhile);
        if (*c.assigned) ds.fieldByName(c.assigned).setText("Getypt");
        ds.post();

        const Value woz = woning::testing::sqlValue(*alias.database(), "SELECT WOZ FROM Woning WHERE rowid = 1");
        const Value text = woning::testing::sqlValue(*alias.database(), "SELECT OMSCHRIJVING FROM Woning WHERE rowid = 1");
        EXPECT_EQ(std::get<double>(woz), c.expectedWoz);
        EXPECT_EQ(std::get<std::string>(text), c.expectedText);
        EXPECT_EQ(ds.state(), DatasetState::Browse);
    }
}

}  // namespace
}  // namespace woning::engine
