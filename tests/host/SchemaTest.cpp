// The suite's tables as other programs of the suite see them with plain SQL: names, storage
// types, the indexes the module selects by name, and the one-row-per-client guarantees.
#include "engine/Database.h"
#include "engine/Errors.h"
#include "host/schema/Schema.h"
#include "support/SuiteDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace woning::host {
namespace {

using engine::Value;
namespace fs = std::filesystem;

// Creates suite databases and questions them with plain SQL, partly through SQLite's own catalogue
// and partly by inserting rows that must be accepted or refused. The initDatabase tests work on
// files in a temporary directory, the others on a SuiteDatabase of their own, so no test depends
// on rows another has left. column() is the shared reader: it binds the parameters in list order,
// steps through the result and returns the first column as text. Integers become decimal text and
// a value that is neither text nor integer becomes an empty string, so a NULL row still counts as
// a row.
std::vector<std::string> column(engine::Database& db, const std::string& sql,
                                std::initializer_list<Value> params = {}) {
    auto query = db.prepare(sql);
    // SQL parameters count from 1, so the first value of the list goes to the first question mark.
    int n = 1;
    for (const Value& param : params) query.bind(n++, param);
    std::vector<std::string> values;
    while (query.step()) {
        const Value v = query.column(0);
        if (const auto* s = std::get_if<std::string>(&v))
            values.push_back(*s);
        else if (const auto* i = std::get_if<std::int64_t>(&v))
            values.push_back(std::to_string(*i));
        else
            values.push_back("");
    }
    return values;
}

// What one index must look like. Only the leading column is compared, because a look-up by that
// key needs it in front; columns added behind it do not fail the test.
struct Index {
    const char* table;
    const char* name;
    bool unique;
    const char* firstColumn;
};

// The indexes the module selects by name; the engine finds them as TABLE__NAME.
constexpr Index Indexes[] = {
    {"Woning", "Woning__Index_Woning", false, "ID"},
    {"Woningaftr", "Woningaftr__Index_Woningaftr", false, "ID"},
    {"Woningalg", "Woningalg__Index_Woningalg", true, "ID"},
    {"TotWoning", "TotWoning__Index_Totalen", true, "ID"},
    {"B_Totalen", "B_Totalen__Index_Totalen", true, "ID"},
    {"P_Totalen", "P_Totalen__Index_Totalen", true, "ID"},
    {"Landcodes", "Landcodes__Index_Code", true, "LANDCODE"},
};

TEST(InitDatabase, CreatesEveryTableAndIndexOfTheSuite) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Neither "nieuw" nor "map" exists yet, so initDatabase has to make both levels itself.
    const fs::path dir = fs::path(tmp.path().toStdString()) / "nieuw" / "map";
    const fs::path file = initDatabase(dir, false);
    EXPECT_EQ(file, dir / "zurv.sqlite");
    auto db = engine::Database::open(file);

    // The list leaves out SQLite's internal tables and those whose name starts with
    // Belplichtige_Zoek. An underscore in LIKE matches any character; the escape character ! makes
    // this one literal.
    const auto tables =
        column(*db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND name NOT LIKE "
                   "'Belplichtige!_Zoek%' ESCAPE '!' ORDER BY name");
    // The whole list is compared, so an extra table fails as much as a missing one. The order is
    // by byte value: B_Totalen comes before Belplichtige because the underscore (95) sorts before
    // the letter e (101).
    EXPECT_EQ(tables, (std::vector<std::string>{"B_Totalen", "Belplichtige", "Landcodes", "P_Totalen", "TotWoning",
                                                "Woning", "Woningaftr", "Woningalg"}));
    for (const Index& index : Indexes) {
        SCOPED_TRACE(index.name);
        const Value name{std::string(index.name)};
        // A missing index gives an empty list, which differs from the one expected table name, so
        // this line checks both that the index exists and that it belongs to the right table.
        EXPECT_EQ(column(*db, "SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?", {name}),
                  std::vector<std::string>{index.table});
        // seqno is the rank of a column within the index, so the first row is the leading column.
        const auto columns = column(*db, "SELECT name FROM pragma_index_info(?) ORDER BY seqno", {name});
        // front() on an empty list is undefined, so the test has to stop here and not merely
        // record a failure.
        ASSERT_FALSE(columns.empty());
        EXPECT_EQ(columns.front(), index.firstColumn);
        EXPECT_EQ(column(*db, "SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?",
                         {Value(std::string(index.table)), name}),
                  std::vector<std::string>{index.unique ? "1" : "0"});
        // The catalogue checks above do not prove that the engine finds the index under this name,
        // so its own look-up is asked as well.
        EXPECT_TRUE(db->hasIndex(index.name));
    }
    // Called with false, initDatabase must leave the client table empty.
    EXPECT_EQ(column(*db, "SELECT COUNT(*) FROM Belplichtige"), std::vector<std::string>{"0"});
    EXPECT_TRUE(hasClientSearchIndex(*db));
}

// Every stored field the module declares, with the storage type other programs rely on.
TEST(InitDatabase, StoresEveryFieldOfTheModuleInItsContractType) {
    struct Field {
        const char* table;
        const char* name;
        const char* type;
    };
    // Table and field name together form the key, since a name can return with another type:
    // WONING is INTEGER in Woning but REAL in B_Totalen. A column that exists but is not listed
    // here goes unnoticed, so a new field needs its own line.
    const std::vector<Field> fields = {
        {"Belplichtige", "ID", "INTEGER"},
        {"Belplichtige", "CORRESP_NAAM", "TEXT"},
        {"Belplichtige", "P_NAAM", "TEXT"},
        {"Belplichtige", "FISCAAL_PARTNER", "TEXT"},
        {"Woning", "ID", "INTEGER"},
        {"Woning", "CAT", "REAL"},
        {"Woning", "WONING", "INTEGER"},
        {"Woning", "OMSCHRIJVING", "TEXT"},
        {"Woning", "WOZ", "REAL"},
        {"Woning", "PERC_GERECHT", "REAL"},
        {"Woning", "VAN", "TEXT"},
        {"Woning", "TOT", "TEXT"},
        {"Woning", "FORFAIT", "REAL"},
        {"Woningaftr", "ID", "INTEGER"},
        {"Woningaftr", "CAT", "REAL"},
        {"Woningaftr", "OMSCHRIJVING", "TEXT"},
        {"Woningaftr", "SALDO", "REAL"},
        {"Woningaftr", "KOSTEN", "REAL"},
        {"Woningalg", "ID", "INTEGER"},
        {"Woningalg", "AANGEVER", "TEXT"},
        {"Woningalg", "KAPITAALVOORDEEL", "TEXT"},
        {"Woningalg", "KAPITAALVERZ", "REAL"},
        {"Woningalg", "VRIJST_EW_KAPVERZ", "REAL"},
        {"Woningalg", "VERHUUR", "REAL"},
        {"Woningalg", "AANDEELPARTNER", "REAL"},
        {"Woningalg", "AANDEELBELPL", "REAL"},
        {"Woningalg", "GEBR_VRIJ_KAPVERZ", "REAL"},
        {"Woningalg", "LANDCODE", "TEXT"},
        {"Woningalg", "EW_RESERVE_EINDJAAR", "REAL"},
        {"Woningalg", "OPBRENGST_EW_OUD", "REAL"},
        {"Woningalg", "VERKOOPKOSTEN_EW_OUD", "REAL"},
        {"Woningalg", "EW_SCHULD_OUD", "REAL"},
        {"Woningalg", "AANDEEL_EW_OUD", "REAL"},
        {"Woningalg", "EWR_VERLEDEN", "REAL"},
        {"Woningalg", "AANKOOPPRIJS_EW_NIEUW", "REAL"},
        {"Woningalg", "AANKOOPKOSTEN_EW_NIEUW", "REAL"},
        {"Woningalg", "EW_SCHULD_NIEUW", "REAL"},
        {"Woningalg", "KOSTEN_VERB_EW_NIEUW", "REAL"},
        {"Woningalg", "SCHULD_VERB_EW_NIEUW", "REAL"},
        {"Woningalg", "AFLOS_EW_SCHULD_NIEUW", "REAL"},
        {"Woningalg", "AANDEEL_EW_NIEUW", "REAL"},
        {"Woningalg", "BOX1_SCHULD", "REAL"},
        {"Woningalg", "BOX3_SCHULD", "REAL"},
        {"TotWoning", "ID", "INTEGER"},
        {"TotWoning", "WONINGKOSTEN_CAT1", "REAL"},
        {"TotWoning", "WONINGKOSTEN_CAT2", "REAL"},
        {"TotWoning", "KOSTEN", "REAL"},
        {"TotWoning", "WONINGFF_CAT1", "REAL"},
        {"TotWoning", "WONINGFF_CAT2", "REAL"},
        {"TotWoning", "WONINGFF", "REAL"},
        {"TotWoning", "KAPITAALVERZ", "REAL"},
        {"TotWoning", "VERHUUR", "REAL"},
        {"TotWoning", "ERFPACHT", "REAL"},
        {"TotWoning", "AANGEVER", "TEXT"},
        {"TotWoning", "WOZ_CAT2", "REAL"},
        {"TotWoning", "WONINGSALDO_CAT1", "REAL"},
        {"TotWoning", "WONINGSALDO_CAT2", "REAL"},
        {"TotWoning", "WONINGSALDO", "REAL"},
        {"B_Totalen", "ID", "INTEGER"},
        {"B_Totalen", "WONING", "REAL"},
        {"B_Totalen", "Aftrek_EWschuld", "REAL"},
        {"P_Totalen", "ID", "INTEGER"},
        {"P_Totalen", "WONING", "REAL"},
        {"P_Totalen", "Aftrek_EWschuld", "REAL"},
        {"Landcodes", "LANDCODE", "TEXT"},
    };
    testing::SuiteDatabase suite;
    for (const Field& field : fields) {
        EXPECT_EQ(suite.queryText("SELECT type FROM pragma_table_info(?) WHERE name = ?",
                                  {Value(std::string(field.table)), Value(std::string(field.name))}),
                  field.type)
            << field.table << "." << field.name;
    }
    // The calculated overview figures are never stored.
    EXPECT_EQ(suite.queryInt("SELECT COUNT(*) FROM pragma_table_info('TotWoning') WHERE name LIKE 'CALC_%'"), 0);
}

TEST(InitDatabase, RefusesADirectoryThatHoldsADatabaseAndLeavesItUntouched) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const fs::path dir = tmp.path().toStdString();
    const fs::path file = initDatabase(dir, false);
    // The handle is a temporary that goes at the end of this statement, so the row is written
    // before the second initDatabase call meets the file.
    engine::Database::open(file)->exec("INSERT INTO Belplichtige (CORRESP_NAAM) VALUES ('Eerste')");

    // The other value of the second argument is used on purpose: it must not get round the
    // refusal.
    EXPECT_THROW(initDatabase(dir, true), DatabaseExistsError);

    auto db = engine::Database::open(file);
    // Exactly this one name shows both that the file was not replaced and that the refused call
    // added no clients.
    EXPECT_EQ(column(*db, "SELECT CORRESP_NAAM FROM Belplichtige"), std::vector<std::string>{"Eerste"});
}

TEST(InitDatabase, RefusesAnyExistingFileByThatName) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const fs::path dir = tmp.path().toStdString();
    // Not a database at all, and a dangling link: both are someone's file, neither is replaced.
    { std::ofstream(dir / "zurv.sqlite") << "notities"; }
    // The refusal goes by the file name alone; the contents need not be a database.
    EXPECT_THROW(initDatabase(dir, false), DatabaseExistsError);
    std::ifstream in(dir / "zurv.sqlite");
    // Stream buffer iterators do not skip white space, so this compares the file byte for byte.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "notities");

    // The first directory already holds a zurv.sqlite, so the link needs a directory of its own to
    // be the only reason for refusal.
    const fs::path other = dir / "ander";
    fs::create_directory(other);
    // The link points to a file that does not exist. fs::exists follows links and answers false
    // here, so a check with that alone would take the name for free.
    fs::create_symlink(dir / "nergens.sqlite", other / "zurv.sqlite");
    EXPECT_THROW(initDatabase(other, false), DatabaseExistsError);
    // Opening a database through the link could create its target, so the target must still be
    // absent.
    EXPECT_FALSE(fs::exists(dir / "nergens.sqlite"));
}

// A second row for one client in a one-row table would make the module's key look-up pick either.
TEST(SuiteSchema, RefusesASecondRowForOneClientInTheOneRowTables) {
    testing::SuiteDatabase suite;
    const int first = suite.addClient("Eerste");
    const int second = suite.addClient("Tweede");
    for (const char* table : {"Woningalg", "TotWoning", "B_Totalen", "P_Totalen"}) {
        SCOPED_TRACE(table);
        // A table name cannot be a bound parameter, so it is joined into the text. ID is the only
        // column given, so the tables must accept a row with the rest left out.
        const std::string insert = std::string("INSERT INTO ") + table + " (ID) VALUES (?)";
        suite.exec(insert, {Value(std::int64_t{first})});
        EXPECT_THROW(suite.exec(insert, {Value(std::int64_t{first})}), engine::EngineError);
        // The other client still gets a row, which shows that the limit holds per client and not
        // for the table as a whole. Of three inserts one is refused, so the count below is 2.
        suite.exec(insert, {Value(std::int64_t{second})});
        EXPECT_EQ(suite.queryInt(std::string("SELECT COUNT(*) FROM ") + table), 2);
    }
}

TEST(SuiteSchema, KeepsManyRowsPerClientInTheListTablesButNoneWithoutAClient) {
    testing::SuiteDatabase suite;
    const Value id(std::int64_t{suite.addClient("Klant")});
    for (const char* table : {"Woning", "Woningaftr"}) {
        SCOPED_TRACE(table);
        const std::string insert = std::string("INSERT INTO ") + table + " (ID, CAT) VALUES (?, 1)";
        suite.exec(insert, {id});
        // The same ID and CAT again: in these tables neither the client nor the client with its
        // category may be made unique.
        suite.exec(insert, {id});
        EXPECT_EQ(suite.queryInt(std::string("SELECT COUNT(*) FROM ") + table + " WHERE ID = ?", {id}), 2);
        // With ID left out the insert must fail, because such a row would belong to no client.
        EXPECT_THROW(suite.exec(std::string("INSERT INTO ") + table + " (CAT) VALUES (1)"), engine::EngineError);
    }
}

TEST(SuiteSchema, NumbersClientsWithoutReusingTheIdOfARemovedClient) {
    testing::SuiteDatabase suite;
    suite.addClient("Eerste");
    const int second = suite.addClient("Tweede");
    // The client with the highest number is the one removed, since that is where reuse would show.
    // Numbering by highest plus one would go 1, 2, remove 2, and then hand out 2 again; the new
    // number must be above 2.
    suite.exec("DELETE FROM Belplichtige WHERE ID = ?", {Value(std::int64_t{second})});
    // A new client must not inherit the module rows that a removed client may have left behind.
    EXPECT_GT(suite.addClient("Derde"), second);
}

}  // namespace
}  // namespace woning::host
