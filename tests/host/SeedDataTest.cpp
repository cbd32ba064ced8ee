// What the host seeds: country codes, the demo clients (and that their stored figures are the
// module's own), bulk clients for benchmarks, and the aliases file the engine reads back.
#include "engine/Database.h"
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
// different totals before and after the user merely re-posts a row. Worked out by hand: the
// 0.60 % bracket gives 1,500 a year on 250,000 and 1,800 on 300,000; 31 and 334 days of 365.
TEST_F(Demo, StoresTheNotionalRentalValueTheModuleComputes) {
    const struct {
        const char* dwelling;
        double woz;
        const char* van;
        const char* tot;
        double forfait;
    } expected[] = {
        {"Kerkstraat 12, Utrecht", 250'000, "2013-01-01", "2013-01-31", 127},  // 1,500 x 31 / 365 = 127.40
        {"Lindelaan 3, Zeist", 300'000, "2013-02-01", "2013-12-31", 1'647},    // 1,800 x 334 / 365 = 1,647.12
    };
    for (const auto& row : expected) {
        const auto stored = [&](const char* column) {
            return suite.queryValue(std::string("SELECT ") + column + " FROM Woning WHERE OMSCHRIJVING = ?",
                                    {text(row.dwelling)});
        };
        EXPECT_EQ(stored("WOZ"), Value(row.woz)) << row.dwelling;
        EXPECT_EQ(stored("PERC_GERECHT"), Value(100.0)) << row.dwelling;
        EXPECT_EQ(stored("VAN"), text(row.van)) << row.dwelling;
        EXPECT_EQ(stored("TOT"), text(row.tot)) << row.dwelling;
        EXPECT_EQ(stored("FORFAIT"), Value(row.forfait)) << row.dwelling;
    }
    EXPECT_EQ(suite.queryInt("SELECT COUNT(*) FROM Woning"), 2);
}

// The borrowing-rule page of the demo shows results, and the ones the window would form. Worked
// out by hand: a surplus of 265,000 - 4,500 - 180,000 = 80,500 on the sale; acquisition costs
// of 310,000 + 12,000 = 322,000 with a new debt of 300,000, so 22,000 paid without new debt and
// a reserve of 80,500 - 22,000 = 58,500 left; box 1 gets 300,000 - 58,500 = 241,500 of the new
// debt and box 3 the other 58,500; nothing repaid, so the reserve stays 58,500 at the year's end.
TEST_F(Demo, StoresTheBorrowingRuleResultsTheModuleComputes) {
    const auto filled = clientNamed("Jansen, J.P.");
    const struct {
        const char* column;
        std::optional<double> value;  // nullopt: left empty
    } expected[] = {
        {"OPBRENGST_EW_OUD", 265'000},
        {"VERKOOPKOSTEN_EW_OUD", 4'500},
        {"EW_SCHULD_OUD", 180'000},
        {"AANDEEL_EW_OUD", 100},
        {"EWR_VERLEDEN", std::nullopt},
        {"AANKOOPPRIJS_EW_NIEUW", 310'000},
        {"AANKOOPKOSTEN_EW_NIEUW", 12'000},
        {"EW_SCHULD_NIEUW", 300'000},
        {"KOSTEN_VERB_EW_NIEUW", std::nullopt},
        {"SCHULD_VERB_EW_NIEUW", std::nullopt},
        {"AFLOS_EW_SCHULD_NIEUW", std::nullopt},
        {"AANDEEL_EW_NIEUW", 100},
        {"EW_RESERVE_EINDJAAR", 58'500},
        {"BOX1_SCHULD", 241'500},
        {"BOX3_SCHULD", 58'500},
    };
    for (const auto& field : expected)
        EXPECT_EQ(suite.queryValue(std::string("SELECT ") + field.column + " FROM Woningalg WHERE ID = ?", {id(filled)}),
                  field.value ? Value(*field.value) : Value())
            << field.column;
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
