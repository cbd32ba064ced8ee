// The overview report as a user makes it: the real zurv-host writes the PDF, and the test reads
// its text back with pdftotext and compares it with the client's stored figures.
#include "engine/Currency.h"
#include "engine/Database.h"
#include "host/HostTotals.h"
#include "host/HostWindow.h"
#include "host/ModuleLoader.h"
#include "host/report/ReportPages.h"
#include "host/schema/Schema.h"
#include "qtsupport/ProgramRun.h"
#include "qtsupport/UnexpectedBoxes.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace woning::host {
namespace {

using engine::Currency;
using engine::Value;
namespace fs = std::filesystem;

using Output = testing::ProgramOutput;
using testing::runProgram;

// The text of a PDF (or of one page of it) as pdftotext reads it in reading order.
std::string pdfText(const fs::path& file, int page = 0) {
    QStringList args;
    if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
    args << QString::fromStdString(file.string()) << "-";
    const Output text = runProgram(QStringLiteral(PDFTOTEXT_PATH), args);
    EXPECT_EQ(text.exitCode, 0) << "pdftotext (poppler-utils, scripts/install-deps.sh) failed: " << text.err;
    return text.out;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The lines of a PDF (or of one page) as laid out, one table row per line, each with its runs of
// blanks between the cells shortened to one: "Saldo eigen woning -6.188 -6.188". pdftotext reads
// the blank of a short percentage ("0 %") as no gap at all; it is put back.
std::vector<std::string> pdfLines(const fs::path& file, int page = 0) {
    QStringList args{"-layout"};
    if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
    args << QString::fromStdString(file.string()) << "-";
    const Output text = runProgram(QStringLiteral(PDFTOTEXT_PATH), args);
    EXPECT_EQ(text.exitCode, 0) << "pdftotext (poppler-utils, scripts/install-deps.sh) failed: " << text.err;
    std::vector<std::string> lines;
    for (const QString& line : QString::fromStdString(text.out).split(QRegularExpression("[\\n\\f]")))
        if (const QString simple = line.simplified().replace(QRegularExpression("(\\d)%"), "\\1 %"); !simple.isEmpty())
            lines.push_back(simple.toStdString());
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Each expected line is one whole line of the page, its figures in their own cells.
void expectLines(const std::vector<std::string>& lines, std::initializer_list<const char*> expected,
                 const std::string& where = "") {
    for (const char* line : expected)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
            << where << (where.empty() ? "" : ": ") << "no line \"" << line << "\" in\n" << joined(lines);
}

struct Report : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_EQ(runProgram(ZURV_HOST_PATH, {"init", dir(), "--demo"}).exitCode, 0);
        db = engine::Database::open(fs::path(dir().toStdString()) / DatabaseFileName);
    }
    QString dir() const { return tmp.path() + QStringLiteral("/klanten"); }
    fs::path pdf(const char* name) const { return fs::path(tmp.path().toStdString()) / name; }
    Output report(const QStringList& args) { return runProgram(ZURV_HOST_PATH, QStringList{"report", dir()} + args); }
    QTemporaryDir tmp;
    std::shared_ptr<engine::Database> db;
};

TEST_F(Report, ShowsTheDemoCouplesRowsAndTheFiguresItsHostTotalsHold) {
    const fs::path file = pdf("jansen.pdf");
    const Output made = report({"1", "-o", QString::fromStdString(file.string())});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_TRUE(contains(made.out, file.string())) << made.out;
    // Worked out by hand: 0.60 % of 250,000 for 31 days is 127, of 300,000 for 334 days 1,647;
    // costs 9,600 + 2,700 + 1,850 = 14,150; balance 1,774 - 14,150 = -12,376, split 50 / 50;
    // the costs exceed the notional rental value, so neither has a deduction.
    const std::vector<std::string> first = pdfLines(file, 1);
    expectLines(first, {
                           "Overzicht eigen woning 2013",
                           "Klantnummer 1",
                           "Belastingplichtige Jansen, J.P.",
                           "Fiscaal partner Jansen-de Vries, M.",
                           "Belastingjaar 2013",
                           "Kerkstraat 12, Utrecht 250.000 100 % 01-01-2013 \u2013 31-01-2013 127",
                           "Lindelaan 3, Zeist 300.000 100 % 01-02-2013 \u2013 31-12-2013 1.647",
                           "Totaal categorie 1 1.774",
                           "Hypotheek ABN AMRO, annu\u00efteit 240.000 9.600",
                           "Hypotheek ABN AMRO, aflossingsvrij 60.000 2.700",
                           "Categorie 3: financieringskosten eigen woning",
                           "Afsluitkosten en taxatie 0 1.850",
                           "Rente / kosten geldleningen (categorie 1, 3 en 4) 14.150",
                           "Erfpacht / opstal / beklemming (categorie 2) 0",
                           "Eigenwoningforfait 1.774",
                           "Monumentenwoning 0",
                           "Belast deel kapitaalverzekering 0",
                           "Tijdelijke verhuur 0",
                           "Subtotaal inkomsten 1.774",
                           "Rente / kosten geldleningen 14.150",
                           "Subtotaal kosten 14.150",
                           "Opbrengst - kosten -12.376",
                           "Belastingplichtige Partner",
                           "Aandeel 50 % 50 %",
                           "Saldo eigen woning -6.188 -6.188",
                           "Aftrek wegens geen of geringe eigenwoningschuld 0 0",
                       });
    // What the module handed to the host at its last close, as the host stores it.
    for (const char* table : {"B_Totalen", "P_Totalen"}) {
        auto host = db->prepare(std::string("SELECT WONING, Aftrek_EWschuld FROM ") + table + " WHERE ID = 1");
        ASSERT_TRUE(host.step()) << table;
        EXPECT_EQ(host.column(0), Value(-6'188.0)) << table;
        EXPECT_EQ(host.column(1), Value(0.0)) << table;
    }
    // The borrowing rule of the sale on 1 February and the purchase: a surplus of 265,000 - 4,500
    // - 180,000 = 80,500, acquisition 322,000 of which 22,000 paid without new debt, a reserve of
    // 58,500 that moves as much of the new debt of 300,000 to box 3.
    const std::vector<std::string> second = pdfLines(file, 2);
    expectLines(second, {
                            "Verkoopprijs 265.000",
                            "Verkoopkosten 4.500",
                            "Overwaarde verkochte woning, uw deel 80.500",
                            "Verwervingskosten nieuwe woning, uw deel 322.000",
                            "Nieuwe schuld, uw deel 300.000",
                            "Eigenwoningreserve na de aankoop 58.500",
                            "Box 1 schuld 241.500",
                            "Box 3 schuld 58.500",
                            "Eigenwoningreserve op 31 december 58.500",
                            "Controles",
                        });
    // The checks before filing: the loans hold more than the box 1 part of the new debt.
    EXPECT_TRUE(contains(joined(second), "Volgens de bijleenregeling hoort 58.500 van de nieuwe schuld in box 3"))
        << joined(second);
    for (const auto& [page, number] : {std::pair{&first, "Pagina 1 van 2"}, std::pair{&second, "Pagina 2 van 2"}}) {
        const std::string footer = page->back();
        EXPECT_EQ(footer.rfind("Klant 1 - Jansen, J.P. - gemaakt op ", 0), 0u) << footer;
        EXPECT_TRUE(footer.ends_with(number)) << footer;
    }
    // The demo's stored results are the rule's, so the report has nothing to point out.
    EXPECT_FALSE(contains(joined(second), "In de module")) << joined(second);

    const Output fonts = runProgram(QStringLiteral(PDFFONTS_PATH), {QString::fromStdString(file.string())});
    EXPECT_TRUE(contains(fonts.out, "DejaVuSans")) << fonts.out;
    // Each font line ends in "emb sub uni object-number generation".
    const QStringList lines = QString::fromStdString(fonts.out).split('\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_FALSE(lines.isEmpty()) << fonts.out;
    for (const QString& line : lines) {
        const QStringList columns = line.split(' ', Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 5) << line.toStdString();
        EXPECT_EQ(columns[columns.size() - 5], "yes") << "not embedded: " << line.toStdString();
    }
}

TEST_F(Report, AClientWithoutRowsGetsAnOverviewOfZeros) {
    // Client 2 was opened and closed (the demo's recalculation); a client added by plain SQL has
    // no totals row and no host totals at all, and its figures are zeros all the same.
    db->exec("INSERT INTO Belplichtige (CORRESP_NAAM, FISCAAL_PARTNER) VALUES ('Nieuw, N.', 'N')");
    const struct {
        const char* id;
        const char* name;
    } cases[] = {{"2", "Bakker, P."}, {"5", "Nieuw, N."}};
    for (const auto& c : cases) {
        const fs::path file = pdf(c.id);
        const Output made = report({c.id, "-o", QString::fromStdString(file.string())});
        ASSERT_EQ(made.exitCode, 0) << c.name << ": " << made.err;
        const std::string text = pdfText(file);
        for (const char* part : {c.name, "geen fiscaal partner", "Er zijn geen woningen ingevoerd.",
                                 "Er zijn geen rente- of kostenposten ingevoerd.", "Subtotaal inkomsten", "Controles",
                                 "Geen bijzonderheden gevonden.", "Pagina 1 van 1"})
            EXPECT_TRUE(contains(text, part)) << c.name << ": " << part << "\n" << text;
        EXPECT_FALSE(contains(text, "Bijleenregeling")) << c.name;
        expectLines(pdfLines(file),
                    {"Subtotaal inkomsten 0", "Subtotaal kosten 0", "Opbrengst - kosten 0",
                     // No partner column without a fiscal partner.
                     "Belastingplichtige", "Aandeel 0 %", "Saldo eigen woning 0",
                     "Aftrek wegens geen of geringe eigenwoningschuld 0"},
                    c.name);
    }
}

// A figure of the split belongs in the column of the one it is for: a fiscal partner keeps the
// partner's column when the share and figures there are 0, and a partner who is not a fiscal
// partner gets none.
TEST_F(Report, TheSplitHasAPartnerColumnExactlyForAFiscalPartner) {
    // Both own a home of 300,000 for the whole year (0.60 %: 1,800) that the declarant holds alone.
    for (const char* id : {"3", "4"}) {
        db->exec(std::string("INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT) VALUES (") + id +
                 ", 1, 'Molenstraat 21', 300000, 100, '2013-01-01', '2013-12-31')");
        db->exec(std::string("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (") + id + ", 100, 0)");
    }
    const struct {
        const char* id;
        const char* name;
        std::initializer_list<const char*> lines;
    } cases[] = {
        {"3",
         "de Groot, A. (fiscaal partner)",
         {"Belastingplichtige Partner", "Aandeel 100 % 0 %", "Saldo eigen woning 1.800 0",
          "Aftrek wegens geen of geringe eigenwoningschuld 1.800 0"}},
        {"4",
         "Smit, K. (partner, geen fiscaal partner)",
         {"Belastingplichtige", "Aandeel 100 %", "Saldo eigen woning 1.800",
          "Aftrek wegens geen of geringe eigenwoningschuld 1.800"}},
    };
    for (const auto& c : cases) {
        const fs::path file = pdf(c.id);
        const Output made = report({c.id, "-o", QString::fromStdString(file.string()), "--recalc"});
        ASSERT_EQ(made.exitCode, 0) << c.name << ": " << made.err;
        expectLines(pdfLines(file), c.lines, c.name);
    }
}

// The report refuses figures that the rows do not give, each checked against the figure of its
// own: the partner's host totals against the partner's share and deduction, the box 3 debt
// against the borrowing rule. The right figures pass.
TEST_F(Report, RefusesEachStoredFigureThatIsNotItsOwnAndMakesTheReportOfTheRightOnes) {
    // A couple's home of 1,040,000 for the whole year (0.60 %: 6,240), a loan of 100,000 with
    // 2,000 interest, letting of 500, shares 60 / 40, and the move of the borrowing rule's example
    // (surplus 95,000, acquisition 365,000 of which 35,000 paid without new debt):
    //   balance 6,240 + 500 - 2,000 = 4,740: declarant 2,844, partner 1,896;
    //   deduction base 6,240 - 2,000 = 4,240: declarant 2,544, partner 1,696;
    //   box 1 debt 270,000, box 3 debt 60,000, reserve at year end 58,000.
    db->exec(
        "INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT) "
        "VALUES (3, 1, 'Molenstraat 21', 1040000, 100, '2013-01-01', '2013-12-31')");
    db->exec("INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (3, 1, 'Hypotheek', 100000, 2000)");
    db->exec(
        "INSERT INTO Woningalg (ID, VERHUUR, AANDEELBELPL, AANDEELPARTNER, OPBRENGST_EW_OUD, VERKOOPKOSTEN_EW_OUD, "
        "EW_SCHULD_OUD, AANDEEL_EW_OUD, AANKOOPPRIJS_EW_NIEUW, AANKOOPKOSTEN_EW_NIEUW, EW_SCHULD_NIEUW, "
        "AFLOS_EW_SCHULD_NIEUW, AANDEEL_EW_NIEUW) "
        "VALUES (3, 500, 60, 40, 300000, 5000, 200000, 100, 350000, 15000, 330000, 2000, 100)");
    ASSERT_EQ(runProgram(ZURV_HOST_PATH, {"recalc", dir(), "3"}).exitCode, 0);
    const struct {
        const char* sql;
        double value;
    } settled[] = {
        {"SELECT WONING FROM B_Totalen WHERE ID = 3", 2'844},
        {"SELECT Aftrek_EWschuld FROM B_Totalen WHERE ID = 3", 2'544},
        {"SELECT WONING FROM P_Totalen WHERE ID = 3", 1'896},
        {"SELECT Aftrek_EWschuld FROM P_Totalen WHERE ID = 3", 1'696},
        {"SELECT BOX1_SCHULD FROM Woningalg WHERE ID = 3", 270'000},
        {"SELECT BOX3_SCHULD FROM Woningalg WHERE ID = 3", 60'000},
    };
    for (const auto& figure : settled) {
        auto stored = db->prepare(figure.sql);
        ASSERT_TRUE(stored.step()) << figure.sql;
        ASSERT_EQ(stored.column(0), Value(figure.value)) << figure.sql;
    }

    const struct {
        const char* name;
        const char* tamper;  // and the update that puts the right figure back
        const char* restore;
        const char* refusal;  // nullptr: the report is made
    } cases[] = {
        {"juiste cijfers", nullptr, nullptr, nullptr},
        {"aftrek partner als die van de belastingplichtige", "UPDATE P_Totalen SET Aftrek_EWschuld = 2544 WHERE ID = 3",
         "UPDATE P_Totalen SET Aftrek_EWschuld = 1696 WHERE ID = 3",
         "P_Totalen.Aftrek_EWschuld 2.544, volgens het overzicht 1.696"},
        {"aftrek belastingplichtige als die van de partner", "UPDATE B_Totalen SET Aftrek_EWschuld = 1696 WHERE ID = 3",
         "UPDATE B_Totalen SET Aftrek_EWschuld = 2544 WHERE ID = 3",
         "B_Totalen.Aftrek_EWschuld 1.696, volgens het overzicht 2.544"},
        {"saldo partner als dat van de belastingplichtige", "UPDATE P_Totalen SET WONING = 2844 WHERE ID = 3",
         "UPDATE P_Totalen SET WONING = 1896 WHERE ID = 3", "P_Totalen.WONING 2.844, volgens het overzicht 1.896"},
        {"box 3 schuld", "UPDATE Woningalg SET BOX3_SCHULD = 12345 WHERE ID = 3",
         "UPDATE Woningalg SET BOX3_SCHULD = 60000 WHERE ID = 3",
         "BOX3_SCHULD 12.345, volgens de bijleenregeling 60.000"},
    };
    for (const auto& c : cases) {
        if (c.tamper) db->exec(c.tamper);
        const fs::path file = pdf("groot.pdf");
        fs::remove(file);
        const Output result = report({"3", "-o", QString::fromStdString(file.string())});
        if (c.restore) db->exec(c.restore);
        if (!c.refusal) {
            ASSERT_EQ(result.exitCode, 0) << c.name << ": " << result.err;
            expectLines(pdfLines(file),
                        {"Saldo eigen woning 2.844 1.896", "Aftrek wegens geen of geringe eigenwoningschuld 2.544 1.696",
                         "Box 1 schuld 270.000", "Box 3 schuld 60.000", "Eigenwoningreserve op 31 december 58.000"},
                        c.name);
            continue;
        }
        EXPECT_EQ(result.exitCode, 1) << c.name;
        EXPECT_TRUE(contains(result.err, c.refusal)) << c.name << ": " << result.err;
        EXPECT_TRUE(contains(result.err, "geen rapport gemaakt")) << c.name << ": " << result.err;
        EXPECT_FALSE(fs::exists(file)) << c.name;
    }
}

TEST_F(Report, ManyDwellingsContinueOnTheNextPagesUnderTheirHeader) {
    constexpr int Dwellings = 90;
    for (int i = 1; i <= Dwellings; ++i)
        db->exec("INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT) VALUES (3, 1, 'Pand " +
                 std::to_string(i) + "', 200000, 100, '2013-01-01', '2013-12-31')");
    // The rows were added behind the module's back: the report refuses them until --recalc.
    const fs::path file = pdf("veel.pdf");
    const Output refused = report({"3", "-o", QString::fromStdString(file.string())});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(contains(refused.err, "'Pand 1': FORFAIT 0, volgens de regel 1.200")) << refused.err;
    EXPECT_TRUE(contains(refused.err, "zurv-host recalc")) << refused.err;
    EXPECT_FALSE(fs::exists(file));

    const Output made = report({"3", "-o", QString::fromStdString(file.string()), "--recalc"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string text = pdfText(file);
    EXPECT_TRUE(contains(text, "Pand 90")) << text;
    // 0.60 % of 200,000 for the whole year, 90 times.
    const std::vector<std::string> lines = pdfLines(file);
    expectLines(lines, {"Pand 90 200.000 100 % 01-01-2013 \u2013 31-12-2013 1.200", "Totaal categorie 1 108.000"});
    int pages = 0;
    while (contains(text, "Pagina " + std::to_string(pages + 1) + " van ")) ++pages;
    ASSERT_GE(pages, 3) << text;
    for (int page = 1; page <= pages; ++page) {
        const std::string pageText = pdfText(file, page);
        EXPECT_TRUE(contains(pageText, "Pagina " + std::to_string(page) + " van " + std::to_string(pages))) << page;
        // A page with a dwelling row (its WOZ value; the checks after the table name no amounts).
        if (page > 1 && contains(pageText, "200.000")) {
            EXPECT_TRUE(contains(pageText, "WOZ-waarde")) << "header repeated on page " << page << "\n" << pageText;
        }
    }
}

// Another program may store a name of any length: the footer's name gives way in its middle and
// leaves the page number whole, beside it rather than under it.
TEST_F(Report, ALongNameGivesWayInTheFooterToThePageNumber) {
    const std::string name = "Aaa" + std::string(300, 'W') + "Zzz";
    auto rename = db->prepare("UPDATE Belplichtige SET CORRESP_NAAM = ?1 WHERE ID = 2");
    rename.bind(1, Value(name));
    rename.exec();
    const fs::path file = pdf("lang.pdf");
    const Output made = report({"2", "-o", QString::fromStdString(file.string())});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string text = pdfText(file, 1);
    const std::size_t footer = text.rfind("Klant 2 - Aaa");
    ASSERT_NE(footer, std::string::npos) << text;
    const std::string line = text.substr(footer, text.find('\n', footer) - footer);
    EXPECT_NE(line.find("\u2026"), std::string::npos) << line;
    EXPECT_NE(line.find("Zzz - gemaakt op "), std::string::npos) << line;
    EXPECT_EQ(line.find(std::string(300, 'W')), std::string::npos) << line;
    EXPECT_TRUE(contains(text, "Pagina 1 van 1")) << text;
}

TEST_F(Report, WritesNoFileWhenItCannotMakeTheReport) {
    const fs::path existing = pdf("bestaand.pdf");
    {
        std::FILE* f = std::fopen(existing.c_str(), "w");
        std::fputs("%PDF-oud", f);
        std::fclose(f);
    }
    db->exec("UPDATE Woning SET FORFAIT = 99 WHERE ID = 1 AND OMSCHRIJVING = 'Lindelaan 3, Zeist'");
    db->exec("UPDATE Woningalg SET BOX1_SCHULD = 1 WHERE ID = 1");
    db->exec("INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ, PERC_GERECHT) VALUES (3, 1, 'Tekst', '200.000,00', 100)");
    const struct {
        QStringList args;
        fs::path file;
        const char* message;
    } cases[] = {
        {{"99", "-o", QString::fromStdString(pdf("onbekend.pdf").string())},
         pdf("onbekend.pdf"),
         "klant 99 bestaat niet"},
        {{"2", "-o", QString::fromStdString(pdf("geen/map/r.pdf").string())}, pdf("geen/map/r.pdf"), "niet schrijven"},
        // Stale figures leave a report made earlier as it was, even one the user allowed to replace.
        {{"1", "-o", QString::fromStdString(existing.string()), "--force"},
         fs::path(),
         "FORFAIT 99, volgens de regel 1.647"},
        {{"1", "-o", QString::fromStdString(existing.string()), "--force"},
         fs::path(),
         "BOX1_SCHULD 1, volgens de bijleenregeling 241.500"},
        // An amount stored as text is the client's data error; no figure is formed from it.
        {{"3", "-o", QString::fromStdString(pdf("tekst.pdf").string())},
         pdf("tekst.pdf"),
         "'200.000,00' in tabel Woning, kolom WOZ, cli\u00ebnt 3"},
    };
    for (const auto& c : cases) {
        const Output result = report(c.args);
        EXPECT_EQ(result.exitCode, 1) << c.message;
        EXPECT_TRUE(contains(result.err, c.message)) << c.message << ": " << result.err;
        EXPECT_TRUE(contains(result.err, "geen rapport gemaakt")) << result.err;
        if (!c.file.empty()) {
            EXPECT_FALSE(fs::exists(c.file)) << c.file;
        }
    }
    EXPECT_EQ(fs::file_size(existing), 8u);
    const Output noDatabase = runProgram(ZURV_HOST_PATH, {"report", tmp.path() + "/leeg", "1"});
    EXPECT_EQ(noDatabase.exitCode, 1);
    EXPECT_TRUE(contains(noDatabase.err, "geen database")) << noDatabase.err;
}

// -o names where the report goes, not what it may destroy: only a missing file, or an earlier PDF
// with --force, is written; everything else is refused before anything is read or recomputed.
TEST_F(Report, ReplacesOnlyAnEarlierPdfAndOnlyWithForce) {
    const fs::path base(tmp.path().toStdString());
    const fs::path database = fs::path(dir().toStdString()) / DatabaseFileName;
    const fs::path aliases = base / "aliases.ini";
    const fs::path text = base / "notities.txt";
    const fs::path earlier = base / "eerder.pdf";
    const fs::path fifo = base / "pijp";
    const fs::path dangling = base / "los.pdf";
    const fs::path toDatabase = base / "koppeling.pdf";
    const auto writeFile = [](const fs::path& file, const std::string& contents) {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        std::fputs(contents.c_str(), f);
        std::fclose(f);
    };
    writeFile(aliases, "[ZURV13]\nPATH=/elders\n");
    writeFile(text, "niet weggooien");
    writeFile(earlier, "%PDF-1.4 eerder rapport");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(base / "nergens" / "r.pdf", dangling);
    fs::create_symlink(database, toDatabase);
    const auto sizeOf = [](const fs::path& file) { return fs::is_regular_file(file) ? fs::file_size(file) : 0; };
    const auto databaseSize = fs::file_size(database);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZURV_ALIASES", QString::fromStdString(aliases.string()));
    const struct {
        fs::path file;
        bool force;
        const char* message;
    } refused[] = {
        {database, false, "bestand van Zurv zelf"},
        {database, true, "bestand van Zurv zelf"},
        {toDatabase, true, "bestand van Zurv zelf"},
        {aliases, true, "bestand van Zurv zelf"},
        {base, true, "is een map"},
        {fifo, true, "geen gewoon bestand"},
        {"/dev/null", true, "geen gewoon bestand"},
        {dangling, true, "bestand dat er niet is"},
        {text, true, "geen PDF"},
        {earlier, false, "--force"},
    };
    for (const auto& c : refused) {
        const auto before = sizeOf(c.file);
        QStringList args{"report", dir(), "2", "-o", QString::fromStdString(c.file.string())};
        if (c.force) args << "--force";
        const Output result = runProgram(ZURV_HOST_PATH, args, env);
        EXPECT_EQ(result.exitCode, 1) << c.file;
        EXPECT_TRUE(contains(result.err, c.message)) << c.file << ": " << result.err;
        EXPECT_TRUE(contains(result.err, "geen rapport gemaakt")) << result.err;
        EXPECT_FALSE(contains(result.out, "Rapport geschreven")) << result.out;
        EXPECT_EQ(sizeOf(c.file), before) << c.file;
    }
    EXPECT_EQ(fs::file_size(database), databaseSize);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_FALSE(fs::exists(base / "nergens"));
    ASSERT_EQ(engine::Database::open(database)->prepare("SELECT COUNT(*) FROM Belplichtige").step(), true);

    // SQLite makes the -wal and -shm files beside the database while a connection is open and
    // deletes them at the last close, a report under that name with them: refused by name too.
    db.reset();
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const fs::path companion(database.string() + suffix);
        ASSERT_FALSE(fs::exists(companion)) << companion;
        const Output result =
            runProgram(ZURV_HOST_PATH, {"report", dir(), "2", "-o", QString::fromStdString(companion.string())}, env);
        EXPECT_EQ(result.exitCode, 1) << companion;
        EXPECT_TRUE(contains(result.err, "bestand van Zurv zelf")) << companion << ": " << result.err;
        EXPECT_FALSE(contains(result.out, "Rapport geschreven")) << result.out;
        EXPECT_FALSE(fs::exists(companion)) << companion;
    }

    const Output replaced = report({"2", "-o", QString::fromStdString(earlier.string()), "--force"});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_TRUE(contains(pdfText(earlier), "Overzicht eigen woning 2013"));
}

// The report keeps off the module's settings file, and finds out where it is without reading it:
// a FIFO there would hold the report up for ever.
TEST_F(Report, ASettingsFileThatIsAFifoNeitherHoldsUpNorTakesTheReport) {
    const fs::path config = fs::path(tmp.path().toStdString()) / "config";
    fs::create_directories(config / "Zurv");
    const fs::path settings = config / "Zurv" / "Z2013.conf";
    ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.string()));

    const Output written =
        runProgram(ZURV_HOST_PATH, {"report", dir(), "1", "-o", QString::fromStdString(pdf("r.pdf").string())}, env);
    EXPECT_EQ(written.exitCode, 0) << written.err;
    const Output refused = runProgram(
        ZURV_HOST_PATH, {"report", dir(), "1", "-o", QString::fromStdString(settings.string()), "--force"}, env);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(contains(refused.err, "geen gewoon bestand")) << refused.err;
    EXPECT_TRUE(fs::is_fifo(settings));
}

// The window writes into the report folder (the documents folder's "Zurv" by default), names the
// file, opens it, replaces an earlier report only when the user agrees, and offers to recompute.
TEST_F(Report, TheClientListWritesTheReportAndOffersToRecomputeStaleFigures) {
    const testing::UnexpectedBoxes noOtherBox;
    ModuleLoader loader(QStringLiteral("/nergens/libWoning.so"));
    HostWindow window(db, loader);
    EXPECT_TRUE(HostWindow::defaultReportFolder().endsWith("/Zurv")) << HostWindow::defaultReportFolder().toStdString();
    const QString folder = tmp.path() + "/Documenten/Zurv";
    window.setReportFolder(folder);
    const fs::path file = fs::path(folder.toStdString()) / "klant-1-eigen-woning-2013.pdf";
    std::vector<QString> asked, opened, replaceAsked;
    bool recompute = false;
    bool replace = false;
    window.questions().confirmRecalc = [&](const QString& differences) {
        asked.push_back(differences);
        return recompute;
    };
    window.questions().openReport = [&](const QString& made) {
        opened.push_back(made);
        return true;
    };
    window.questions().confirmReplace = [&](const QString& earlier) {
        replaceAsked.push_back(earlier);
        return replace;
    };
    ASSERT_TRUE(window.selectClient(1));
    QPushButton* button = window.findChild<QPushButton*>("reportButton");
    button->click();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(window.statusBar()->currentMessage().contains(QString::fromStdString(file.string())));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toStdString(), file.string());
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(replaceAsked.empty());

    // An earlier report stays unless the user agrees to replace it.
    const auto written = fs::last_write_time(file);
    button->click();
    ASSERT_EQ(replaceAsked.size(), 1u);
    EXPECT_EQ(replaceAsked[0].toStdString(), file.string());
    EXPECT_EQ(fs::last_write_time(file), written);
    EXPECT_EQ(opened.size(), 1u);

    fs::remove(file);
    db->exec("UPDATE Woningaftr SET KOSTEN = 5000 WHERE ID = 1 AND CAT = 3");
    for (const bool answer : {false, true}) {
        recompute = answer;
        button->click();
        ASSERT_EQ(asked.size(), answer ? 2u : 1u);
        EXPECT_TRUE(asked.back().contains("WONINGKOSTEN_CAT1")) << asked.back().toStdString();
        EXPECT_EQ(fs::exists(file), answer);
    }
    // The recomputed costs: 9,600 + 2,700 of interest and the new 5,000 of financing costs.
    expectLines(pdfLines(file),
                {"Afsluitkosten en taxatie 0 5.000", "Rente / kosten geldleningen (categorie 1, 3 en 4) 17.300"});
}

TEST(ReportPages, KeepsHeadingsWithTheirTableAndRepeatsTheHeaderOnEveryPage) {
    // A heading, a table header and 12 rows of 10 on pages of 45: 4 rows fit under heading and header.
    std::vector<LayoutPiece> pieces{{5, 0, true}, {5, 0, true}};
    for (int i = 0; i < 12; ++i) pieces.push_back({10, 0, false, 1});
    const auto pages = paginate(pieces, 45);
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[0].size(), 5u);
    for (std::size_t p = 1; p < pages.size(); ++p) {
        ASSERT_FALSE(pages[p].empty());
        EXPECT_EQ(pages[p][0].piece, 1) << "page " << p << " starts with the header";
        EXPECT_EQ(pages[p][0].top, 0);
    }
    // A heading that would end a page moves to the next one with what follows it.
    const auto moved = paginate({{40, 0}, {5, 3, true}, {10, 0}}, 45);
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[1][0].piece, 1);
    EXPECT_EQ(moved[1][0].top, 0) << "no space before the first piece of a page";
    EXPECT_TRUE(paginate({}, 45).empty());
}

}  // namespace
}  // namespace woning::host
