// The checks before filing: each finds its case and stays quiet on the cases beside it.
#include "host/FilingChecks.h"
#include "host/schema/Schema.h"
#include "qtsupport/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace woning::host {
namespace {

using engine::Currency;
using engine::Date;

Currency euros(std::int64_t n) { return Currency::fromWhole(n); }
// The year is fixed at 2013 to match the fiscalYear that client() sets, so day(1, 1) and day(12,
// 31) are the edges of the year under test. Cases that need another year call Date::fromYmd
// themselves.
std::optional<Date> day(int month, int d) { return Date::fromYmd(2013, month, d); }

// A nullopt for van or tot leaves that side of the period open.
ReportDwelling dwelling(int category, const char* name, std::int64_t woz, std::optional<Date> van,
                        std::optional<Date> tot) {
    // Positional initialisation: the order here must follow the fields of ReportDwelling. The 100
    // and the closing zero are the same for each row, so a case differs just by category, name,
    // WOZ value and period.
    return {category, name, euros(woz), euros(100), van, tot, Currency()};
}

// Gives the smallest report a check can run on. Borrowing and the shares stay at their defaults,
// so a test that needs them sets them on the returned value.
ReportData client(std::vector<ReportDwelling> dwellings, std::vector<ReportCostLine> lines = {}) {
    ReportData data;
    data.client = {1, "Klant", "", false};
    data.fiscalYear = 2013;
    data.dwellings = std::move(dwellings);
    data.costLines = std::move(lines);
    return data;
}

// Runs the whole set of checks and keeps one kind, so sparse test data may trigger other checks
// without disturbing the case at hand. The price is that an unexpected finding of another kind
// goes unnoticed here.
std::vector<CheckFinding> found(const ReportData& data, CheckKind kind) {
    std::vector<CheckFinding> all = filingChecks(data);
    // The erase keeps the order of what remains, so findings[0] is the first finding of this kind
    // as filingChecks reported it.
    std::erase_if(all, [kind](const CheckFinding& f) { return f.kind != kind; });
    return all;
}

TEST(FilingChecks, TwoMainHomesWhosePeriodsOverlap) {
    const struct {
        std::vector<ReportDwelling> dwellings;
        // Checked before the text. With 0 expected, the part is not searched for.
        int findings;
        const char* part;  // in the first finding
    } cases[] = {
        {{dwelling(1, "Oud", 250000, day(1, 1), day(1, 31)), dwelling(1, "Nieuw", 300000, day(2, 1), day(12, 31))},
         0,
         ""},
        {{dwelling(1, "Oud", 250000, day(1, 1), day(3, 31)), dwelling(1, "Nieuw", 300000, day(3, 1), day(12, 31))},
         1,
         "'Oud' en 'Nieuw' (categorie 1) overlappen van 01-03-2013 tot en met 31-03-2013"},
        // One day in common is an overlap; an empty date counts as the year's first or last day.
        {{dwelling(1, "A", 1, std::nullopt, day(6, 1)), dwelling(1, "B", 1, day(6, 1), std::nullopt)},
         1,
         "van 01-06-2013 tot en met 01-06-2013"},
        // A monument dwelling beside the main home, and a reversed period, are no second main home.
        {{dwelling(1, "Huis", 1, std::nullopt, std::nullopt), dwelling(2, "Monument", 1, std::nullopt, std::nullopt)},
         0,
         ""},
        {{dwelling(1, "Huis", 1, std::nullopt, std::nullopt), dwelling(1, "Omgekeerd", 1, day(5, 1), day(4, 1))},
         0,
         ""},
        // Three at once: each later one against the earlier one that reaches furthest.
        {{dwelling(1, "Jaar", 1, std::nullopt, std::nullopt), dwelling(1, "Voorjaar", 1, day(3, 1), day(4, 1)),
          dwelling(1, "Najaar", 1, day(9, 1), day(10, 1))},
         2,
         "'Jaar' en 'Voorjaar'"},
    };
    for (const auto& c : cases) {
        const auto findings = found(client(c.dwellings), CheckKind::OverlappingMainHomes);
        // An ASSERT, since findings[0] below would index an empty vector if the count were wrong.
        // It ends the whole test, so later cases do not run after a mismatch.
        ASSERT_EQ(static_cast<int>(findings.size()), c.findings) << c.part;
        if (c.findings > 0) {
            EXPECT_NE(findings[0].text.find(c.part), std::string::npos) << findings[0].text;
            // Whatever the dates, the text must also mention the moving-house rule, which is the
            // ordinary reason for two main homes at once.
            EXPECT_NE(findings[0].text.find("verhuisregeling"), std::string::npos) << findings[0].text;
        }
    }
    // Many identical rows give one finding per row, not one per pair.
    std::vector<ReportDwelling> many(40, dwelling(1, "Pand", 1, std::nullopt, std::nullopt));
    // The first row has no earlier one to overlap, so 40 rows give 39 findings. Reporting pairs
    // would give 40 * 39 / 2 = 780.
    EXPECT_EQ(found(client(many), CheckKind::OverlappingMainHomes).size(), 39u);
}

TEST(FilingChecks, InterestInCategoryOneWithoutAMainHomeInTheYear) {
    // The third value is the balance of the loan and the fourth the yearly cost. The 8,000 is what
    // the finding must name.
    const ReportCostLine interest{1, "Hypotheek", euros(200000), euros(8000)};
    const ReportCostLine lease{2, "Erfpacht", Currency(), euros(900)};
    // Has a balance of 200,000 but no cost. Its case expects no finding, so the cost sets off the
    // check and not the debt.
    const ReportCostLine emptyLine{1, "Lege regel", euros(200000), Currency()};
    // Financing costs and interest on a former home's residual debt need no home in the year.
    const ReportCostLine financing{3, "Afsluitkosten", Currency(), euros(1850)};
    const ReportCostLine residualDebt{4, "Restschuld vorige woning", euros(30000), euros(1200)};
    // The dates sit on the edges of 2013: a home from 31 December or up to 1 January counts as a
    // home in the year, while one that ended on 31 December 2012, or whose period is reversed,
    // does not.
    const struct {
        std::vector<ReportDwelling> dwellings;
        std::vector<ReportCostLine> lines;
        // Shares its name with the helper function, but is reached through cases[i], so the plain
        // call found(...) in the loop still means the function.
        bool found;
    } cases[] = {
        {{}, {interest}, true},
        {{dwelling(2, "Monument", 300000, std::nullopt, std::nullopt)}, {interest}, true},
        {{dwelling(1, "Vorig jaar", 300000, Date::fromYmd(2012, 1, 1), Date::fromYmd(2012, 12, 31))}, {interest}, true},
        {{dwelling(1, "Omgekeerd", 300000, day(5, 1), day(4, 1))}, {interest}, true},
        {{dwelling(1, "December", 300000, day(12, 31), std::nullopt)}, {interest}, false},
        {{dwelling(1, "Deels", 300000, Date::fromYmd(2012, 6, 1), day(1, 1))}, {interest}, false},
        {{}, {lease}, false},
        {{}, {emptyLine}, false},
        {{}, {financing}, false},
        {{}, {residualDebt}, false},
        {{}, {financing, residualDebt, lease}, false},
        // Only the category 1 amount is named.
        {{}, {interest, financing, residualDebt}, true},
    };
    // Loops by index because the cases have no name, and the number is what a failure message can
    // show.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto findings = found(client(cases[i].dwellings, cases[i].lines), CheckKind::CostsWithoutMainHome);
        // An EXPECT lets the remaining cases run after a mismatch, so the text check below needs
        // its own guard against an empty result.
        EXPECT_EQ(findings.size(), cases[i].found ? 1u : 0u) << "case " << i;
        if (!findings.empty()) {
            // In the last case the costs of categories 1, 3 and 4 add up to 8,000 + 1,850 + 1,200
            // = 11,050. Finding 8.000 in the text shows that the other two are left out.
            EXPECT_NE(findings[0].text.find("8.000 rente of kosten in categorie 1"), std::string::npos)
                << findings[0].text;
        }
    }
}

TEST(FilingChecks, ADwellingWithoutAWozValue) {
    // One row with a value and two without, of different categories: the check covers category 2
    // as well as category 1.
    const auto findings = found(client({dwelling(1, "Met WOZ", 300000, std::nullopt, std::nullopt),
                                        dwelling(2, "Zonder WOZ", 0, std::nullopt, std::nullopt),
                                        dwelling(1, "", 0, std::nullopt, std::nullopt)}),
                                CheckKind::DwellingWithoutWoz);
    // The two findings are expected in the order of the rows, which the indexes below rely on.
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_NE(findings[0].text.find("'Zonder WOZ' heeft geen WOZ-waarde: het eigenwoningforfait is dan 0"),
              std::string::npos)
        << findings[0].text;
    // A row without a name still has to be recognisable in the message, so a fixed phrase takes
    // the place of the empty quotes.
    EXPECT_NE(findings[1].text.find("(zonder omschrijving)"), std::string::npos) << findings[1].text;
}

TEST(FilingChecks, SharesOfAFiscalCoupleThatDoNotMakeAHundred) {
    // Tells apart a client with nothing to split from one with something to split, since shares of
    // 0 and 0 give a finding with a dwelling and none with an empty report.
    enum class Entered { Nothing, Dwelling, OnlyCosts };
    const struct {
        bool fiscalPartner;
        Entered rows;
        // The shares are percentages held as Currency. The raw pair 333333 and 666667 adds up to
        // 1,000,000 raw units and must pass as a whole hundred, so a split need not be in whole
        // percents.
        Currency declarant;
        Currency partner;
        const char* part;  // nullptr: no finding
    } cases[] = {
        {true, Entered::Dwelling, euros(50), euros(50), nullptr},
        {true, Entered::Dwelling, Currency::fromRaw(333333), Currency::fromRaw(666667), nullptr},
        {true, Entered::Dwelling, euros(50), euros(40), "samen 90 % (belastingplichtige 50 %, partner 40 %)"},
        {true, Entered::Dwelling, euros(70), euros(50), "samen 120 %"},
        {true, Entered::Dwelling, Currency(), Currency(), "samen 0 %"},
        // Interest without a dwelling is split by the shares all the same.
        {true, Entered::OnlyCosts, euros(50), euros(40), "samen 90 % (belastingplichtige 50 %, partner 40 %)"},
        {true, Entered::OnlyCosts, euros(50), euros(50), nullptr},
        {true, Entered::Nothing, Currency(), Currency(), nullptr},  // nothing entered: nothing to split yet
        {false, Entered::Dwelling, euros(100), Currency(), nullptr},
        {false, Entered::Dwelling, euros(60), Currency(), nullptr},
    };
    for (const auto& c : cases) {
        // Both branches of each conditional must have the same type, hence the spelled-out empty
        // vectors.
        ReportData data = client(c.rows == Entered::Dwelling
                                     ? std::vector{dwelling(1, "Huis", 300000, std::nullopt, std::nullopt)}
                                     : std::vector<ReportDwelling>{},
                                 c.rows == Entered::OnlyCosts
                                     ? std::vector<ReportCostLine>{{1, "Hypotheek", euros(200000), euros(8000)}}
                                     : std::vector<ReportCostLine>{});
        // Replaces the value client() set. Without a fiscal partner the shares are not checked: 60
        // and 0 give no finding.
        data.client.fiscalPartner = c.fiscalPartner;
        data.overviewInputs.AANDEELBELPL = c.declarant;
        data.overviewInputs.AANDEELPARTNER = c.partner;
        const auto findings = found(data, CheckKind::SharesNotWhole);
        // The message swaps a null part for a word, so no null pointer is streamed.
        ASSERT_EQ(findings.size(), c.part ? 1u : 0u) << (c.part ? c.part : "none");
        if (c.part) {
            EXPECT_NE(findings[0].text.find(c.part), std::string::npos) << findings[0].text;
        }
    }
}

// A finding needs three things: a borrowing page, a box 3 debt above zero, and category 1 debt
// above the box 1 debt. The cases take these away one at a time and test the limit itself: 241,500
// passes and 241,501 does not.
TEST(FilingChecks, DebtInCategoryOneBeyondTheBoxOneDebtOfTheBorrowingRule) {
    const struct {
        bool borrowing;
        std::int64_t box1;
        std::int64_t box3;
        std::int64_t debt;  // SALDO of the category 1 lines, split over two lines
        bool found;
    } cases[] = {
        {true, 241500, 58500, 300000, true}, {true, 241500, 58500, 241500, false}, {true, 241500, 0, 300000, false},
        {false, 0, 0, 300000, false},        {true, 241500, 58500, 241501, true},
    };
    for (const auto& c : cases) {
        // The second line takes what the integer division leaves, so odd amounts stay exact:
        // 241,501 becomes 120,750 and 120,751. The category 2 line of 500,000 must not count, or
        // the case at the limit would give a finding.
        ReportData data = client({}, {{1, "Lening 1", euros(c.debt / 2), euros(1)},
                                      {1, "Lening 2", euros(c.debt - c.debt / 2), euros(1)},
                                      {2, "Erfpacht", euros(500000), euros(1)}});
        if (c.borrowing) {
            // The page is optional and must exist before its figures can be set. Cases without
            // borrowing leave it empty.
            data.borrowing.emplace();
            data.borrowing->figures.BOX1_SCHULD = euros(c.box1);
            data.borrowing->figures.BOX3_SCHULD = euros(c.box3);
        }
        const auto findings = found(data, CheckKind::DebtBeyondBoxOne);
        ASSERT_EQ(findings.size(), c.found ? 1u : 0u) << c.debt;
        if (c.found) {
            // The text quotes the page's own figures and not the excess in the lines, so a debt of
            // 241,501, one euro too much, gives the same words as 300,000.
            EXPECT_NE(findings[0].text.find("58.500 van de nieuwe schuld in box 3 (box 1 schuld 241.500)"),
                      std::string::npos)
                << findings[0].text;
        }
    }
}

// The box 1 debt is about the loans that run at the year's end: the sold home's loan, a category 1
// line holding exactly its debt, is paid off at the sale. Old loan 180,000, box 1 debt 320,500.
TEST(FilingChecks, TheSoldHomesLoanDoesNotCountAgainstTheBoxOneDebt) {
    // First case: 180,000 + 330,000 less the sold home's 180,000 leaves 330,000, which is 9,500
    // above 320,500. With two loans of 180,000, dropping one leaves 180,000 and no finding, while
    // counting both would give 360,000 and a finding.
    const struct {
        const char* name;
        std::int64_t soldLoan;  // EW_SCHULD_OUD
        // Each amount becomes a cost line of its own, because the sold home's loan is recognised
        // by a line of exactly that amount. A single loan of 330,000 has no such line and counts
        // in full.
        std::vector<std::int64_t> loans;
        const char* part;  // nullptr: no finding
    } cases[] = {
        {"nieuwe lening boven box 1", 180000, {180000, 330000},
         "lopen hebben samen 330.000 eigenwoningschuld (de lening van de verkochte woning, 180.000, niet meegeteld): "
         "breng de schuld van categorie 1 terug tot 320.500 en zet de 9.500 daarboven bij de box 3 schulden."},
        {"nieuwe lening gelijk aan box 1", 180000, {180000, 320500}, nullptr},
        {"geen lening van de verkochte woning", 180000, {330000}, "lopen hebben samen 330.000 eigenwoningschuld: "},
        {"twee leningen van dat bedrag: een telt", 180000, {180000, 180000}, nullptr},
        {"geen verkochte woning", 0, {180000, 330000}, "hebben samen 510.000 eigenwoningschuld: "},
    };
    for (const auto& c : cases) {
        std::vector<ReportCostLine> lines;
        for (const std::int64_t loan : c.loans) lines.push_back({1, "Lening", euros(loan), euros(1)});
        ReportData data = client({}, lines);
        data.borrowing.emplace();
        // The old debt is an input of the borrowing page, while the two box debts are its figures.
        // They are set by hand here, so nothing is calculated and they must agree with the case.
        data.borrowing->inputs.EW_SCHULD_OUD = euros(c.soldLoan);
        data.borrowing->figures.BOX1_SCHULD = euros(320500);
        data.borrowing->figures.BOX3_SCHULD = euros(9500);
        const auto findings = found(data, CheckKind::DebtBeyondBoxOne);
        ASSERT_EQ(findings.size(), c.part ? 1u : 0u) << c.name;
        if (c.part) {
            EXPECT_NE(findings[0].text.find(c.part), std::string::npos) << c.name << ": " << findings[0].text;
        }
    }
}

// The command on the demo: the couple's loans hold the whole new debt in category 1 although the
// borrowing rule puts 58,500 in box 3; the other demo clients are clean. The exit code tells a
// script apart: nothing found, findings, not (wholly) checked, a command line that does not read.
TEST(CheckCommand, ExitsByWhatItFoundAndWhetherItCouldCheck) {
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/klanten";
    // As `init --demo` leaves the demo: its figures formed by a recalc.
    const testing::ProgramOutput init =
        testing::runProgram(QStringLiteral(ZURV_HOST_PATH), {"init", dir, "--demo"});
    // The cases below share this one demo database, so there is no point in going on without it.
    ASSERT_EQ(init.exitCode, 0) << init.err;
    // A folder that exists but holds no database, which gives another message than a database file
    // that cannot be read.
    const QString empty = tmp.path() + "/leeg";
    QDir().mkpath(empty);
    const QString notADatabase = tmp.path() + "/kapot";
    QDir().mkpath(notADatabase);
    {
        // The inner scope closes the file, and so writes it out, before the host program is
        // started on it.
        QFile file(notADatabase + "/zurv.sqlite");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("dit is geen database, maar platte tekst van een ander programma\n");
    }
    // Not being able to check outranks a finding: clients 1 and 99 together give exit code 2,
    // though the finding on client 1 is still printed. Without IDs the command checks all clients
    // in the folder.
    const struct {
        const char* name;
        QStringList args;
        int exitCode;
        // Fragments that must each occur in that stream. An empty list checks nothing, so it does
        // not claim that the stream is empty.
        std::vector<std::string> out, err;
    } cases[] = {
        {"clean", {"check", dir, "2", "3", "4"}, 0, {"Geen bijzonderheden bij 3 klant(en)\n"}, {}},
        {"findings",
         {"check", dir},
         1,
         {"Klant 1 (Jansen, J.P.):\n  - Volgens de bijleenregeling hoort 58.500", "1 controle(s) bij 1 klant(en)\n"},
         {}},
        {"unknown client", {"check", dir, "2", "99"}, 2, {"1 klant(en) niet gecontroleerd"}, {"klant 99 bestaat niet"}},
        {"findings and an unknown client", {"check", dir, "1", "99"}, 2, {"1 controle(s) bij 1 klant(en)"}, {"klant 99"}},
        {"no database", {"check", empty}, 2, {}, {"geen database in"}},
        {"not a database", {"check", notADatabase}, 2, {}, {"zurv.sqlite"}},
        {"no folder", {"check"}, 64, {}, {"check verwacht MAP"}},
        {"not an ID", {"check", dir, "een"}, 64, {}, {"'een' is geen klant-ID"}},
    };
    for (const auto& c : cases) {
        // Each case starts the real program anew, so the exit code is the one a script would see.
        const testing::ProgramOutput run = testing::runProgram(QStringLiteral(ZURV_HOST_PATH), c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.err;
        for (const std::string& text : c.out) EXPECT_NE(run.out.find(text), std::string::npos) << c.name << ": " << run.out;
        for (const std::string& text : c.err) EXPECT_NE(run.err.find(text), std::string::npos) << c.name << ": " << run.err;
    }
}

}  // namespace
}  // namespace woning::host
