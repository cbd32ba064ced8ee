/*
 * Tests the translation of local SQL into text that SQLite accepts, first as strings and then by
 * running the result. The table-driven tests compare the translated text, the parameter names and
 * the table names, and check that unterminated quotes are refused. The fixture then opens an
 * in-memory database, builds pairs of sum and update statements from one list of mappings, and
 * runs them through translation, prepare, bind and step. A sum read from the first statement is
 * bound into the second, and the totals row is read back to compare it with the expected figure.
 */
#include "engine/Errors.h"
#include "engine/LocalSql.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace woning::engine {
namespace {

using Names = std::vector<std::string>;

// Each row gives a statement and the three results expected from it. Everything outside the
// translated tokens, including spaces, line breaks and the case of keywords, must come through
// unchanged.
TEST(LocalSqlTest, TranslatesTokenByToken) {
    struct Case {
        const char* name;
        const char* statement;
        const char* text;
        Names parameters;
        Names tables;
    };
    // A double-quoted word is a table name after FROM, JOIN, INTO or UPDATE and a string literal
    // elsewhere, so the same quotes either stay or become single ones. A ".db" ending is cut off
    // table names in any case. Parameters are put in upper case and listed once, in order of first
    // use; tables are listed once too, ignoring case and keeping the first spelling. Comments,
    // single-quoted literals and bracketed names are copied as they are, so a ":IDD" inside them
    // is no parameter.
    const Case cases[] = {
        {"dwelling sum",
         "SELECT SUM (FORFAIT) AS WAARDE FROM \"Woning.db\" \nWHERE CAT = \"1\" AND ID = :IDD",
         "SELECT SUM (FORFAIT) AS WAARDE FROM \"Woning\" \nWHERE CAT = '1' AND ID = :IDD",
         {"IDD"},
         {"Woning"}},
        {"totals update",
         "UPDATE \"TOTWONING.DB\" SET WONINGFF_CAT1 =  :Temp\nWHERE ID = :IDD",
         "UPDATE \"TOTWONING\" SET WONINGFF_CAT1 =  :TEMP\nWHERE ID = :IDD",
         {"TEMP", "IDD"},
         {"TOTWONING"}},
        {"insert",
         "INSERT INTO \"TotWoning.db\" (ID) VALUES (:idd)",
         "INSERT INTO \"TotWoning\" (ID) VALUES (:IDD)",
         {"IDD"},
         {"TotWoning"}},
        {"delete, keyword in lower case",
         "delete from \"woning.DB\" where id = :Idd",
         "delete from \"woning\" where id = :IDD",
         {"IDD"},
         {"woning"}},
        {"table without extension", "SELECT * FROM \"Woning\"", "SELECT * FROM \"Woning\"", {}, {"Woning"}},
        {"unquoted table with extension",
         "SELECT * FROM Woning.db WHERE ID = 1",
         "SELECT * FROM Woning WHERE ID = 1",
         {},
         {"Woning"}},
        {"unquoted table without extension",
         "UPDATE TotWoning SET KOSTEN = 0",
         "UPDATE TotWoning SET KOSTEN = 0",
         {},
         {"TotWoning"}},
        {"quote inside a table name", "SELECT * FROM \"a\"\"b.db\"", "SELECT * FROM \"a\"\"b\"", {}, {"a\"b"}},
        {"join",
         "SELECT 1 FROM \"Woning.db\" W JOIN \"WoningAftr.db\" A ON A.ID = W.ID",
         "SELECT 1 FROM \"Woning\" W JOIN \"WoningAftr\" A ON A.ID = W.ID",
         {},
         {"Woning", "WoningAftr"}},
        {"same table twice",
         "SELECT 1 FROM \"Woning.db\" WHERE ID IN (SELECT ID FROM \"WONING.DB\")",
         "SELECT 1 FROM \"Woning\" WHERE ID IN (SELECT ID FROM \"WONING\")",
         {},
         {"Woning"}},
        {"comment between keyword and table",
         "SELECT 1 FROM /* x */ \"Woning.db\"",
         "SELECT 1 FROM /* x */ \"Woning\"",
         {},
         {"Woning"}},
        {"doubled double quote in a literal", "SELECT \"it\"\"s\"", "SELECT 'it\"s'", {}, {}},
        {"single quote in a double-quoted literal", "WHERE X = \"it's\"", "WHERE X = 'it''s'", {}, {}},
        {"empty double-quoted literal", "WHERE X = \"\"", "WHERE X = ''", {}, {}},
        {"single-quoted literal unchanged", "WHERE X = 'it''s \"so\"'", "WHERE X = 'it''s \"so\"'", {}, {}},
        {"parameter name in a single-quoted literal",
         "WHERE X = ':IDD' AND Y = :Idd",
         "WHERE X = ':IDD' AND Y = :IDD",
         {"IDD"},
         {}},
        {"parameter name in a double-quoted literal", "WHERE X = \":TEMP\"", "WHERE X = ':TEMP'", {}, {}},
        {"one parameter in three cases", "SELECT :Temp + :TEMP + :temp", "SELECT :TEMP + :TEMP + :TEMP", {"TEMP"}, {}},
        {"parameters in order of first appearance",
         "SELECT :b, :A, :B, :c1_x",
         "SELECT :B, :A, :B, :C1_X",
         {"B", "A", "C1_X"},
         {}},
        {"line comment",
         "SELECT 1 -- note: :IDD \"x\"\nFROM \"Woning.db\"",
         "SELECT 1 -- note: :IDD \"x\"\nFROM \"Woning\"",
         {},
         {"Woning"}},
        {"line comment at the end", "SELECT 1 -- :IDD", "SELECT 1 -- :IDD", {}, {}},
        {"block comment", "SELECT /* :IDD 'x */ 1", "SELECT /* :IDD 'x */ 1", {}, {}},
        {"colon without a name", "SELECT '12:30', 1 :", "SELECT '12:30', 1 :", {}, {}},
        {"literal after FROM clause is no table",
         "SELECT * FROM \"Woning.db\" WHERE OMSCHRIJVING = \"FROM\"",
         "SELECT * FROM \"Woning\" WHERE OMSCHRIJVING = 'FROM'",
         {},
         {"Woning"}},
        {"word ending in from", "SELECT XFROM \"a\"", "SELECT XFROM 'a'", {}, {}},
        {"bracketed identifier unchanged", "SELECT [A \"b\"] FROM T", "SELECT [A \"b\"] FROM T", {}, {"T"}},
        {"empty", "", "", {}, {}},
    };
    for (const Case& c : cases) {
        // Text, parameters and tables are checked separately, so one wrong row shows which of the
        // three results went astray.
        const TranslatedSql t = translateLocalSql(c.statement);
        EXPECT_EQ(t.text, c.text) << c.name;
        EXPECT_EQ(t.parameters, c.parameters) << c.name;
        EXPECT_EQ(t.tables, c.tables) << c.name;
    }
}

TEST(LocalSqlTest, UnterminatedQuotesAreEngineErrors) {
    // A doubled quote stands for one quote inside the literal and does not close it. That is why
    // 'it'' is still open at the end of the text, just like "it""s without a closing quote.
    const char* statements[] = {
        "SELECT \"abc", "SELECT 'abc", "SELECT * FROM \"Woning.db", "SELECT \"it\"\"s", "SELECT 'it''",
        "SELECT [abc",  "SELECT `abc",
    };
    for (const char* statement : statements) EXPECT_THROW(translateLocalSql(statement), EngineError) << statement;
}

// The ten mappings of the two totals runs, with the statement texts built from the same fixed
// texts as the runs build them, executed against a small in-memory database.
class TotalsStatementsTest : public ::testing::Test {
protected:
    // Client 7 has the rows that are to be summed. Client 8 has large figures that would stand out
    // in any total that forgot the client filter, and the category 5 row of client 7 does the same
    // for the category filter. Client 9 has only a totals row, for the case where nothing matches.
    void SetUp() override {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
        // From here the fixture owns the connection, so it is closed when the fixture is
        // destroyed, also when one of the statements below fails.
        db_.reset(raw);
        exec(
            "CREATE TABLE Woning (ID INTEGER, CAT REAL, FORFAIT REAL, WOZ REAL);"
            "CREATE TABLE WoningAftr (ID INTEGER, CAT REAL, SALDO REAL, KOSTEN REAL);"
            "CREATE TABLE TotWoning (ID INTEGER, WONINGKOSTEN_CAT1 REAL, WONINGKOSTEN_CAT2 REAL, KOSTEN REAL,"
            " WONINGFF_CAT1 REAL, WONINGFF_CAT2 REAL, WONINGFF REAL, KAPITAALVERZ REAL, VERHUUR REAL,"
            " ERFPACHT REAL, AANGEVER TEXT, WOZ_CAT2 REAL, WONINGSALDO_CAT1 REAL, WONINGSALDO_CAT2 REAL,"
            " WONINGSALDO REAL);"
            "INSERT INTO Woning VALUES (7, 1, 1800, 200000), (7, 1, 907, 100000), (7, 2, 450, 75001),"
            " (8, 1, 99999, 1), (8, 2, 99999, 1);"
            "INSERT INTO WoningAftr VALUES (7, 1, 200000, 9000), (7, 2, 5000, 120), (7, 3, 0, 400),"
            " (7, 4, 10000, 250), (7, 5, 777, 777), (8, 1, 55555, 55555), (8, 4, 55555, 55555);"
            "INSERT INTO TotWoning (ID) VALUES (7), (8), (9);");
    }

    void exec(const char* sql) {
        char* error = nullptr;
        const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, &error);
        // The message is copied before SQLite's buffer is freed, because the assertion after it
        // still prints the text. Freeing a null pointer does nothing, so the path without an error
        // needs no branch.
        const std::string message = error != nullptr ? error : "";
        sqlite3_free(error);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }

    using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

    // Prepares the translated text; a text SQLite cannot read fails the test with its message.
    Statement prepare(const std::string& text, const std::string& name) {
        // SQLite leaves the pointer null when the text cannot be prepared, and the unique_ptr then
        // never calls its deleter. EXPECT is used because ASSERT cannot return from a function
        // with a result, so runMapping tests for null before it steps the statement.
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v2(db_.get(), text.c_str(), -1, &raw, nullptr);
        EXPECT_EQ(rc, SQLITE_OK) << name << ": " << sqlite3_errmsg(db_.get()) << "\n" << text;
        return Statement(raw, &sqlite3_finalize);
    }

    static void bind(sqlite3_stmt* statement, const char* parameter, double value, const std::string& name) {
        // SQLite returns index 0 for an unknown name and compares names exactly, colon and case
        // included. Looking up ":TEMP" therefore works only because the translation has put
        // ":Temp" in upper case.
        const int index = sqlite3_bind_parameter_index(statement, parameter);
        ASSERT_GT(index, 0) << name << ": no parameter " << parameter;
        ASSERT_EQ(sqlite3_bind_double(statement, index, value), SQLITE_OK) << name;
    }

    // One mapping as the run does it: the sum for the client, then the update with the sum.
    void runMapping(const std::string& sumText, const std::string& updateText, int client, const std::string& name) {
        const TranslatedSql sum = translateLocalSql(sumText);
        EXPECT_EQ(sum.parameters, Names{"IDD"}) << name;
        Statement query = prepare(sum.text, name);
        ASSERT_NE(query, nullptr);
        bind(query.get(), ":IDD", client, name);
        // An aggregate without GROUP BY yields one row even when no record matches, so a row is
        // expected for every client, including one without data.
        ASSERT_EQ(sqlite3_step(query.get()), SQLITE_ROW) << name;
        ASSERT_STREQ(sqlite3_column_name(query.get(), 0), "WAARDE") << name;
        // SUM over no rows is NULL. It is turned into 0.0 explicitly, so that the update stores a
        // number and not an empty field.
        const double total =
            sqlite3_column_type(query.get(), 0) == SQLITE_NULL ? 0.0 : sqlite3_column_double(query.get(), 0);

        const TranslatedSql update = translateLocalSql(updateText);
        // The extra parentheses keep the comma between the braces from being taken as a separator
        // of macro arguments; the single-name lists above and below do not need them.
        EXPECT_EQ(update.parameters, (Names{"TEMP", "IDD"})) << name;
        // The table is reported in the spelling of the statement. SQLite ignores case in table
        // names, so the update still reaches TotWoning.
        EXPECT_EQ(update.tables, Names{"TOTWONING"}) << name;
        Statement command = prepare(update.text, name);
        ASSERT_NE(command, nullptr);
        bind(command.get(), ":TEMP", total, name);
        bind(command.get(), ":IDD", client, name);
        ASSERT_EQ(sqlite3_step(command.get()), SQLITE_DONE) << name << ": " << sqlite3_errmsg(db_.get());
        // Exactly one changed row shows that the ID filter was bound: 0 would mean that the client
        // has no totals row, 3 that every client was overwritten.
        EXPECT_EQ(sqlite3_changes(db_.get()), 1) << name;
    }

    // sqlite3_column_double gives 0.0 for a NULL, so a result of 0 does not tell a stored zero
    // from an empty column. Where that difference counts, the caller asks for typeof as well.
    double stored(const std::string& field, int client) {
        Statement s = prepare("SELECT " + field + " FROM TotWoning WHERE ID = " + std::to_string(client), field);
        EXPECT_EQ(sqlite3_step(s.get()), SQLITE_ROW) << field;
        return sqlite3_column_double(s.get(), 0);
    }

    struct Mapping {
        bool dwelling;
        const char* column;
        const char* filter;  // the category of a dwelling mapping, the row filter of a cost mapping
        const char* field;
        double expected;  // for client 7
    };

    // The two kinds put the filter in differently. A dwelling mapping holds the bare category,
    // which is wrapped here as CAT = "1"; a cost mapping holds a whole condition with its own
    // quotes. In both, the double quotes around the category have to become a string literal,
    // while those around the table name stay.
    static std::string sumStatement(const Mapping& m) {
        if (m.dwelling)
            return std::string("SELECT SUM (") + m.column + ") AS WAARDE FROM \"Woning.db\" " + "\n" +
                   "WHERE CAT = \"" + m.filter + "\" AND ID = :IDD";
        return std::string("SELECT SUM (") + m.column + ") AS WAARDE" + "\n" + "FROM \"WoningAftr.db\" WHERE " +
               m.filter + " AND ID = :IDD";
    }

    // The mixed-case :Temp and the table name in capitals exercise the same translation rules as
    // the string tests, now in a statement that is really executed.
    static std::string updateStatement(const Mapping& m) {
        return std::string("UPDATE \"TOTWONING.DB\" SET ") + m.field + " =  :Temp" + "\n" + "WHERE ID = :IDD";
    }

    // The expected figures follow from the rows in SetUp: 1800 + 907 = 2707 for FORFAIT in
    // category 1, and 9000 + 400 + 250 = 9650 for KOSTEN in categories 1, 3 and 4. The parentheses
    // round that OR filter are needed because AND binds tighter; without them the category 1 row
    // of client 8 would add its 55555.
    static constexpr Mapping mappings[] = {
        {true, "FORFAIT", "1", "WONINGFF_CAT1", 2707},
        {true, "FORFAIT", "2", "WONINGFF_CAT2", 450},
        {true, "WOZ", "2", "WOZ_CAT2", 75001},
        {false, "SALDO", "CAT = \"1\"", "WONINGSALDO_CAT1", 200000},
        {false, "SALDO", "CAT = \"2\"", "WONINGSALDO_CAT2", 5000},
        {false, "KOSTEN", "(CAT = \"1\" OR CAT = \"3\" OR CAT = \"4\")", "WONINGKOSTEN_CAT1", 9650},
        {false, "KOSTEN", "CAT = \"2\"", "WONINGKOSTEN_CAT2", 120},
        {false, "SALDO", "CAT = \"4\"", "WONINGSALDO", 10000},
        {false, "KOSTEN", "CAT = \"3\"", "KOSTEN", 400},
        {false, "KOSTEN", "CAT = \"4\"", "KAPITAALVERZ", 250},
    };

    // Statements are locals of the tests and helpers, so they are finalized before the fixture
    // closes the connection. sqlite3_close refuses to close while a statement is still open.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db_{nullptr, &sqlite3_close};
};

TEST_F(TotalsStatementsTest, NumericCategoryMatchesQuotedCategory) {
    // CAT is a REAL column; the translated literal '1' compares equal to 1.0 by column affinity.
    Statement s = prepare("SELECT typeof(CAT), COUNT(*) FROM Woning WHERE CAT = '1' AND ID = 7", "affinity");
    ASSERT_EQ(sqlite3_step(s.get()), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)), "real");
    // Client 7 has two dwelling rows in category 1, and both must match the quoted '1'. Comparing
    // as text would find none, since the stored value is a real.
    EXPECT_EQ(sqlite3_column_int(s.get(), 1), 2);
}

// All mappings run before the first field is checked, so an update that also touched the field of
// another mapping would show up in the second loop. Client 8 has rows in both source tables, yet
// its totals must still read as 0.
TEST_F(TotalsStatementsTest, EveryMappingSumsTheClientsRowsIntoItsField) {
    for (const Mapping& m : mappings) {
        const std::string sum = sumStatement(m);
        EXPECT_EQ(translateLocalSql(sum).tables, Names{m.dwelling ? "Woning" : "WoningAftr"}) << m.field;
        runMapping(sum, updateStatement(m), 7, m.field);
    }
    for (const Mapping& m : mappings) {
        EXPECT_DOUBLE_EQ(stored(m.field, 7), m.expected) << m.field;
        EXPECT_EQ(stored(m.field, 8), 0.0) << m.field << " of another client";
    }
}

// The columns of client 9 start as NULL, which would also read back as 0.0. Asking SQLite for
// typeof proves that the update really stored a number, because an untouched column would answer
// "null".
TEST_F(TotalsStatementsTest, ClientWithoutRowsGetsZeroTotals) {
    for (const Mapping& m : mappings) {
        runMapping(sumStatement(m), updateStatement(m), 9, m.field);
        Statement s = prepare(std::string("SELECT typeof(") + m.field + ") FROM TotWoning WHERE ID = 9", m.field);
        ASSERT_EQ(sqlite3_step(s.get()), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)), "real") << m.field;
        EXPECT_EQ(stored(m.field, 9), 0.0) << m.field;
    }
}

}  // namespace
}  // namespace woning::engine
