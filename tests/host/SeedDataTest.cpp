// What the host seeds: country codes, the demo clients (and that their stored figures are the
// module's own), bulk clients for benchmarks, and the aliases file the engine reads back.
#include "calc/BorrowingRule.h"
#include "calc/NotionalRentalValue.h"
#include "engine/Currency.h"
#include "engine/Database.h"
#include "engine/Date.h"
#include "engine/Errors.h"
#include "engine/Session.h"
#include "host/schema/Schema.h"
#include "support/SuiteDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace woning::host {
namespace {

using engine::Value;
namespace fs = std::filesystem;

// Short wrappers that select the integer or the text type of Value for a bound parameter.
Value id(std::int64_t v) { return Value(v); }
Value text(const char* s) { return Value(std::string(s)); }

// Checks a sample of names exactly and the whole table by rule. A new SuiteDatabase already holds
// the codes, which the last check relies on.
TEST(Landcodes, HoldTheCommonCountriesWithTheirDutchNames) {
    testing::SuiteDatabase suite;
    // The accented names compare byte for byte, so the stored text must use the same encoding as
    // these literals.
    const struct {
        const char* code;
        const char* name;
    } expected[] = {{"NL", "Nederland"},
                    {"BE", "België"},
                    {"DE", "Duitsland"},
                    {"FR", "Frankrijk"},
                    {"GB", "Verenigd Koninkrijk"},
                    {"US", "Verenigde Staten"},
                    {"ES", "Spanje"},
                    {"IT", "Italië"},
                    {"CW", "Curaçao"},
                    {"SR", "Suriname"}};
    for (const auto& country : expected)
        EXPECT_EQ(suite.queryText("SELECT OMSCHRIJVING FROM Landcodes WHERE LANDCODE = ?", {text(country.code)}),
                  country.name)
            << country.code;
    // A lower bound, so countries can be added without changing this test.
    EXPECT_GE(suite.queryInt("SELECT COUNT(*) FROM Landcodes"), 60);
    // Two upper-case letters fit the module's four-character field and its upper-casing lookup.
    EXPECT_EQ(
        suite.queryInt("SELECT COUNT(*) FROM Landcodes WHERE LENGTH(LANDCODE) <> 2 OR LANDCODE <> UPPER(LANDCODE) "
                       "OR OMSCHRIJVING IS NULL OR OMSCHRIJVING = ''"),
        0);
    // The codes are already present, so seeding again must end in an engine error instead of
    // doubling them.
    EXPECT_THROW(seedLandcodes(*suite.database()), engine::EngineError);
}

// Seeds the demo clients into a database of its own for each test: GoogleTest builds a new fixture
// object per TEST_F, so changes in one test do not reach another.
struct Demo : ::testing::Test {
    void SetUp() override { seedDemoClients(*suite.database()); }
    // Finds a client by name, so the tests do not depend on the numbers the seeding hands out.
    std::int64_t clientNamed(const char* name) {
        return suite.queryInt("SELECT ID FROM Belplichtige WHERE CORRESP_NAAM = ?", {text(name)});
    }
    // Works for each module table, since all of them carry the client's number in ID.
    std::int64_t count(const char* table, std::int64_t client) {
        return suite.queryInt(std::string("SELECT COUNT(*) FROM ") + table + " WHERE ID = ?", {id(client)});
    }
    testing::SuiteDatabase suite;
};

TEST_F(Demo, OffersClientsWithAndWithoutAFiscalPartner) {
    EXPECT_GE(suite.queryInt("SELECT COUNT(*) FROM Belplichtige WHERE FISCAAL_PARTNER = 'J'"), 2);
    // IS NOT also counts rows where the field is null; with <> those would drop out.
    EXPECT_GE(suite.queryInt("SELECT COUNT(*) FROM Belplichtige WHERE FISCAAL_PARTNER IS NOT 'J'"), 2);
    // A partner's name alone makes no fiscal partner.
    EXPECT_EQ(suite.queryInt("SELECT COUNT(*) FROM Belplichtige WHERE P_NAAM IS NOT NULL AND FISCAAL_PARTNER <> 'J'"),
              1);
}

// Pins the two extremes of the demo: a client with rows to show and a client without any module
// row.
TEST_F(Demo, FillsOneClientCompletelyAndLeavesAnotherEmpty) {
    const auto filled = clientNamed("Jansen, J.P.");
    EXPECT_EQ(suite.queryText("SELECT FISCAAL_PARTNER FROM Belplichtige WHERE ID = ?", {id(filled)}), "J");
    EXPECT_GE(count("Woning", filled), 1);
    EXPECT_GE(count("Woningaftr", filled), 1);
    EXPECT_EQ(count("Woningalg", filled), 1);
    // The two shares have to add up to the whole. If either were null the sum would be null too.
    EXPECT_EQ(suite.queryDouble("SELECT AANDEELBELPL + AANDEELPARTNER FROM Woningalg WHERE ID = ?", {id(filled)}),
              100.0);
    EXPECT_EQ(suite.queryText("SELECT LANDCODE FROM Woningalg WHERE ID = ?", {id(filled)}), "NL");
    // The country code must exist in Landcodes. Codes are unique there, so the join gives one row
    // for a known code and none for an unknown one.
    EXPECT_EQ(
        suite.queryInt("SELECT COUNT(*) FROM Landcodes l JOIN Woningalg w ON w.LANDCODE = l.LANDCODE WHERE w.ID = ?",
                       {id(filled)}),
        1);

    const auto empty = clientNamed("Bakker, P.");
    for (const char* table : {"Woning", "Woningaftr", "Woningalg", "TotWoning", "B_Totalen", "P_Totalen"})
        EXPECT_EQ(count(table, empty), 0) << table;
}

// A stored FORFAIT is what the module's post would write; a demo that disagreed would show
// different totals before and after the user merely re-posts a row.
TEST_F(Demo, StoresTheNotionalRentalValueTheModuleComputes) {
    auto rows = suite.database()->prepare("SELECT WOZ, PERC_GERECHT, VAN, TOT, FORFAIT FROM Woning");
    // Counts the rows, because the loop would pass without checking anything on an empty table.
    int seen = 0;
    while (rows.step()) {
        ++seen;
        // std::get throws when the value is not a real, so every demo row needs a WOZ, a
        // percentage and a forfait; a null ends the test with an exception.
        const auto woz = engine::Currency::fromDouble(std::get<double>(rows.column(0)));
        const auto perc = engine::Currency::fromDouble(std::get<double>(rows.column(1)));
        const auto van = engine::Date::parseIso(std::get<std::string>(rows.column(2)));
        const auto tot = engine::Date::parseIso(std::get<std::string>(rows.column(3)));
        // A date that cannot be read would make the comparison meaningless, so the test stops at
        // that row.
        ASSERT_TRUE(van && tot);
        // Both sides are compared as Currency, so the binary rounding of a stored real does not
        // decide the outcome. 2013 is the tax year given to the calculation.
        EXPECT_EQ(engine::Currency::fromDouble(std::get<double>(rows.column(4))),
                  calc::notionalRentalValue(woz, perc, van, tot, 2013))
            << std::get<std::string>(rows.column(2));
    }
    EXPECT_GE(seen, 2);
}

// The borrowing-rule page of the demo shows results, and the ones the window would form.
TEST_F(Demo, StoresTheBorrowingRuleResultsTheModuleComputes) {
    const auto filled = clientNamed("Jansen, J.P.");
    // Reads one Woningalg amount of the filled client. Null counts as zero, so a result left null
    // agrees with a calculated zero.
    const auto amount = [&](const char* column) {
        const Value stored =
            suite.queryValue(std::string("SELECT ") + column + " FROM Woningalg WHERE ID = ?", {id(filled)});
        return engine::isNull(stored) ? engine::Currency() : engine::Currency::fromDouble(std::get<double>(stored));
    };
    // The twelve inputs come from the stored row itself, so the demo amounts can change as long as
    // the stored results change with them. Designated initialisers must follow the order in which
    // the members are declared.
    const calc::BorrowingFigures figures = calc::borrowingRule({
        .OPBRENGST_EW_OUD = amount("OPBRENGST_EW_OUD"),
        .VERKOOPKOSTEN_EW_OUD = amount("VERKOOPKOSTEN_EW_OUD"),
        .EW_SCHULD_OUD = amount("EW_SCHULD_OUD"),
        .AANDEEL_EW_OUD = amount("AANDEEL_EW_OUD"),
        .EWR_VERLEDEN = amount("EWR_VERLEDEN"),
        .AANKOOPPRIJS_EW_NIEUW = amount("AANKOOPPRIJS_EW_NIEUW"),
        .AANKOOPKOSTEN_EW_NIEUW = amount("AANKOOPKOSTEN_EW_NIEUW"),
        .EW_SCHULD_NIEUW = amount("EW_SCHULD_NIEUW"),
        .KOSTEN_VERB_EW_NIEUW = amount("KOSTEN_VERB_EW_NIEUW"),
        .SCHULD_VERB_EW_NIEUW = amount("SCHULD_VERB_EW_NIEUW"),
        .AFLOS_EW_SCHULD_NIEUW = amount("AFLOS_EW_SCHULD_NIEUW"),
        .AANDEEL_EW_NIEUW = amount("AANDEEL_EW_NIEUW"),
    });
    EXPECT_EQ(amount("EW_RESERVE_EINDJAAR"), figures.EW_RESERVE_EINDJAAR);
    EXPECT_EQ(amount("BOX1_SCHULD"), figures.BOX1_SCHULD);
    EXPECT_EQ(amount("BOX3_SCHULD"), figures.BOX3_SCHULD);
    // Row values that are all zero would satisfy the three comparisons above; a positive amount
    // shows that the demo reaches the box 3 part.
    EXPECT_GT(figures.BOX3_SCHULD, engine::Currency());
}

TEST(BulkClients, GiveEveryClientItsRowsInEveryTable) {
    testing::SuiteDatabase suite;
    // Seven clients with five Woning rows and three Woningaftr rows each: 7 x 5 = 35 and 7 x 3 =
    // 21 below.
    seedBulkClients(*suite.database(), 7, 5, 3);
    EXPECT_EQ(suite.queryInt("SELECT COUNT(*) FROM Belplichtige"), 7);
    EXPECT_EQ(suite.queryInt("SELECT COUNT(*) FROM Woning"), 35);
    EXPECT_EQ(suite.queryInt("SELECT COUNT(*) FROM Woningaftr"), 21);
    // The join drops rows without an existing client, and ID is unique in these tables, so 7 means
    // one row for each client.
    for (const char* table : {"Woningalg", "TotWoning", "B_Totalen", "P_Totalen"}) {
        EXPECT_EQ(
            suite.queryInt(std::string("SELECT COUNT(*) FROM ") + table + " t JOIN Belplichtige b ON b.ID = t.ID"), 7)
            << table;
    }
    // A total of 35 could also hide an uneven spread, such as 4 rows for one client and 6 for
    // another; the smallest group rules that out.
    EXPECT_EQ(suite.queryInt("SELECT MIN(n) FROM (SELECT COUNT(*) AS n FROM Woning GROUP BY ID)"), 5);
    // Three of the seven have a fiscal partner, so the bulk set holds both kinds of client.
    EXPECT_EQ(suite.queryInt("SELECT COUNT(*) FROM Belplichtige WHERE FISCAAL_PARTNER = 'J'"), 3);
}

// The engine, not this test, reads the file back: the two must agree on its form.
TEST(AliasesFile, NamesTheDirectoryForTheEngine) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const fs::path root = tmp.path().toStdString();
    // The config directory does not exist yet, so writing the file has to create it.
    const fs::path ini = root / "config" / "aliases.ini";
    const fs::path previousDir = fs::current_path();
    // The relative path is given while root is the working directory, which is put back before the
    // engine reads the file. The expected result can therefore only come from a path made absolute
    // at writing.
    fs::current_path(root);
    writeAliasesFile(ini, "relatief/map met spatie");
    fs::current_path(previousDir);

    const char* previous = std::getenv("ZURV_ALIASES");
    // Copied at once, because setenv may invalidate the pointer that getenv returned. The optional
    // keeps an unset variable apart from an empty one.
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("ZURV_ALIASES", ini.c_str(), 1);
    const auto dir = engine::Session::instance().aliasDirectory(SuiteAlias);
    // The environment is restored before the first assertion, which would otherwise leave the test
    // with the variable still changed.
    if (saved)
        setenv("ZURV_ALIASES", saved->c_str(), 1);
    else
        unsetenv("ZURV_ALIASES");

    ASSERT_TRUE(dir.has_value());
    // The spaces in the directory name must survive the trip through the file.
    EXPECT_EQ(*dir, root / "relatief" / "map met spatie");
    // A line break in the directory would split its entry over two lines, so the writer refuses
    // it.
    EXPECT_THROW(writeAliasesFile(ini, "twee\nregels"), std::runtime_error);
}

}  // namespace
}  // namespace woning::host
