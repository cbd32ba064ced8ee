// The data module's declarations against the suite's schema as the host creates it.
#include "DataModuleFixture.h"
#include "engine/Database.h"
#include "engine/Text.h"

#include <algorithm>
#include <string>

namespace woning::testing {
namespace {

// The storage type of a field's column: SQLite's declared type, or the server's type.
std::string storageTypeOf(const engine::Field& field, bool server) {
    // The server column is checked more strictly than the SQLite one: it includes the text length
    // and tells money from plain numbers, both of which are REAL in SQLite.
    if (server) {
        switch (field.kind()) {
        case engine::FieldKind::Integer:
        case engine::FieldKind::AutoIncrement: return "integer";
        case engine::FieldKind::Number: return "double precision";
        case engine::FieldKind::Money: return "numeric(19,4)";
        case engine::FieldKind::Text: return "character varying(" + std::to_string(field.def().size) + ")";
        case engine::FieldKind::Date: return "date";
        }
    }
    switch (field.kind()) {
    case engine::FieldKind::Integer:
    case engine::FieldKind::AutoIncrement: return "INTEGER";
    case engine::FieldKind::Number:
    case engine::FieldKind::Money: return "REAL";
    case engine::FieldKind::Text:
    case engine::FieldKind::Date: return "TEXT";
    }
    // Reached for a field kind that neither switch lists. No column is declared as "?", so such a
    // field fails the comparison instead of passing unnoticed.
    return "?";
}

TEST_P(DataModuleTest, EveryStoredFieldExistsInItsTableWithItsStorageType) {
    auto database = db.database();
    for (engine::Dataset* dataset :
         {&dm->Tbl_Belastingplichtige, &dm->Tbl_WoningInkomsten, &dm->Tbl_Woningaftr, &dm->Tbl_Woningalg,
          &dm->Tbl_Totalen, &dm->Tbl_B_EindTotaal, &dm->Tbl_P_EindTotaal}) {
        const std::string table = database->resolveTable(dataset->tableName());
        ASSERT_FALSE(dataset->fields().empty()) << dataset->name();
        for (const auto& field : dataset->fields()) {
            // Calculated fields have no column to compare with; the next test checks them.
            if (field->calculated()) continue;
            const std::string where = dataset->name() + "." + field->name() + " in " + table;
            const auto columns = database->tableColumns(table);
            const auto column = std::find_if(columns.begin(), columns.end(), [&](const auto& c) {
                return engine::text::equalsIgnoreCase(c.name, field->name());
            });
            // An ASSERT, because the next check reads through the iterator, which must not be the
            // end of the list.
            ASSERT_NE(column, columns.end()) << where;
            // SQLite hands back the type as it was written in the table's declaration, so its case
            // is evened out first. The server's type names are compared as they are.
            EXPECT_EQ(db.onServer() ? column->declaredType : engine::text::upper(column->declaredType),
                      storageTypeOf(*field, db.onServer()))
                << where;
        }
    }
}

TEST_P(DataModuleTest, CalculatedFieldsAreExactlyTheSevenOverviewFiguresAndAreNotColumns) {
    std::vector<std::string> calculated;
    for (engine::Dataset* dataset :
         {&dm->Tbl_Belastingplichtige, &dm->Tbl_WoningInkomsten, &dm->Tbl_Woningaftr, &dm->Tbl_Woningalg,
          &dm->Tbl_Totalen, &dm->Tbl_B_EindTotaal, &dm->Tbl_P_EindTotaal})
        for (const auto& field : dataset->fields())
            if (field->calculated()) calculated.push_back(dataset->name() + "." + field->name());
    // The order counts too: it is the order of the fields within Tbl_Totalen. A calculated field
    // added to any of the other datasets would also turn up here and fail the test.
    EXPECT_EQ(calculated, (std::vector<std::string>{
                              "Tbl_Totalen.CALC_SUB1", "Tbl_Totalen.CALC_SUB2", "Tbl_Totalen.CALC_AANDEELBELPL",
                              "Tbl_Totalen.CALC_AANDEELPARTNER", "Tbl_Totalen.CALC_EINDTOTAAL",
                              "Tbl_Totalen.CALC_AFTREK_EWSCHULD_BPL", "Tbl_Totalen.CALC_AFTREK_EWSCHULD_PAR"}));
    const auto database = db.database();
    const auto columns = database->tableColumns(database->resolveTable("TotWoning"));
    for (const auto& name : calculated) {
        // Cuts the dataset name off again: "Tbl_Totalen.CALC_SUB1" becomes "CALC_SUB1".
        const std::string column = name.substr(name.find('.') + 1);
        EXPECT_TRUE(std::none_of(columns.begin(), columns.end(), [&](const auto& c) {
            return engine::text::equalsIgnoreCase(c.name, column);
        })) << name;
    }
}

// The data module opens nothing itself; once the window has opened everything, every table of the
// alias is reachable, the country codes included, and the linked ones by their named index.
TEST_P(DataModuleTest, CreationSetsTheAliasOnlyAndEveryTableOpensUnderIt) {
    // The fixture has already called DataModuleCreate, so these checks show its effect before
    // anything is opened. They have to precede openForClient, which opens all of these tables but
    // the country codes.
    for (engine::Dataset* dataset :
         {&dm->Tbl_Belastingplichtige, &dm->Tbl_WoningInkomsten, &dm->Tbl_Woningaftr, &dm->Tbl_Woningalg,
          &dm->Tbl_Totalen, &dm->Tbl_B_EindTotaal, &dm->Tbl_P_EindTotaal, &dm->Tbl_Landcodes}) {
        EXPECT_EQ(dataset->alias(), "ZURV13") << dataset->name();
        EXPECT_FALSE(dataset->isOpen()) << dataset->name();
    }
    EXPECT_EQ(dm->Qry_Totalen.alias(), "ZURV13");

    openForClient();
    dm->Tbl_Landcodes.open();
    // The country codes have no link to a client, so they get an index but no master source. The
    // count above zero shows that a fresh database already holds codes.
    dm->Tbl_Landcodes.setIndexName("Index_Code");
    EXPECT_GT(dm->Tbl_Landcodes.recordCount(), 0);
    ASSERT_NE(dm->Tbl_Landcodes.findField("LANDCODE"), nullptr);
    EXPECT_FALSE(dm->DtSrc_Landcodes.autoEdit);
    EXPECT_TRUE(dm->DtSrc_Woningalg.autoEdit);
}

// Covers each DataModuleTest case in the program, including those written in
// DataModuleEventsTest.cpp, which instantiates just its derived fixtures.
WONING_ON_BOTH_BACKENDS(DataModuleTest);

}  // namespace
}  // namespace woning::testing
