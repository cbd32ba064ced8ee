// A post of an edited row never writes back what the row held when it was read over what a
// statement or another program wrote since. The module's own statements write columns of rows
// that a dataset may hold in an edit (the category totals into the totals record): the post is
// refused with the row-changed error, what was written since stays, and the typed values stay in
// the edit.
#include "engine/Errors.h"
#include "support/EngineTables.h"

#include <gtest/gtest.h>

#include <string>

namespace woning::engine {
namespace {

using woning::testing::TempAlias;

TEST(DatasetPostColumnsTest, APostNeverWritesTheRowAsReadOverAStatementsWriteSince) {
    struct Case {
        const char* name;
        const char* writtenMeanwhile;  // by a statement, after the dataset read the row
        const char* assigned;          // by the user, in the edit
        double wozAfter;
        const char* textAfter;
    } cases[] = {
        {"another column", "UPDATE Woning SET WOZ = 123456 WHERE OMSCHRIJVING = 'Dorpsstraat 1'", "OMSCHRIJVING",
         123456, "Dorpsstraat 1"},
        {"the same column", "UPDATE Woning SET OMSCHRIJVING = 'Elders' WHERE WOZ = 250000", "OMSCHRIJVING", 250000,
         "Elders"},
        {"nothing assigned", "UPDATE Woning SET WOZ = 5 WHERE OMSCHRIJVING = 'Dorpsstraat 1'", "", 5, "Dorpsstraat 1"},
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
        EXPECT_THROW(ds.post(), RowChangedError);

        const Value woz = woning::testing::sqlValue(*alias.database(), "SELECT WOZ FROM Woning WHERE rowid = 1");
        const Value text =
            woning::testing::sqlValue(*alias.database(), "SELECT OMSCHRIJVING FROM Woning WHERE rowid = 1");
        EXPECT_EQ(std::get<double>(woz), c.wozAfter);
        EXPECT_EQ(std::get<std::string>(text), c.textAfter);
        EXPECT_TRUE(ds.isEditing());
        if (*c.assigned) {
            EXPECT_EQ(ds.fieldByName(c.assigned).asText(), "Getypt");
        }
    }
}

}  // namespace
}  // namespace woning::engine
