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

#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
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

struct Report : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_EQ(runProgram(ZURV_HOST_PATH, {"init", dir(), "--demo"}).exitCode, 0);
        db = engine::Database::open(fs::path(dir().toStdString()) / DatabaseFileName);
    }
    QString dir() const { return tmp.path() + QStringLiteral("/klanten"); }
    fs::path pdf(const char* name) const { return fs::path(tmp.path().toStdString()) / name; }
    Output report(const QStringList& args) { return runProgram(ZURV_HOST_PATH, QStringList{"report", dir()} + args); }
    std::string stored(const char* sql) {
        auto query = db->prepare(sql);
        EXPECT_TRUE(query.step()) << sql;
        const Value v = query.column(0);
        return formatTotal(Currency::fromDouble(std::holds_alternative<double>(v) ? std::get<double>(v) : 0.0));
    }
    QTemporaryDir tmp;
    std::shared_ptr<engine::Database> db;
};

TEST_F(Report, ShowsTheDemoCouplesRowsAndTheFiguresItsHostTotalsHold) {
    const fs::path file = pdf("jansen.pdf");
    const Output made = report({"1", "-o", QString::fromStdString(file.string())});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_TRUE(contains(made.out, file.string())) << made.out;
    const std::string text = pdfText(file);
    for (const std::string& part :
         {std::string("Overzicht eigen woning 2013"), std::string("Jansen, J.P."), std::string("Jansen-de Vries, M."),
          std::string("Kerkstraat 12, Utrecht"), std::string("250.000"), std::string("01-02-2013 \u2013 31-12-2013"),
          std::string("1.647"), std::string("Hypotheek ABN AMRO, aflossingsvrij"), std::string("240.000"),
          std::string("Categorie 3: financieringskosten eigen woning"), std::string("Opbrengst - kosten"),
          // The figures the module handed to the host at its last close, as the host stores them.
          stored("SELECT WONINGFF_CAT1 FROM TotWoning WHERE ID = 1"),
          stored("SELECT WONINGKOSTEN_CAT1 FROM TotWoning WHERE ID = 1"),
          stored("SELECT WONING FROM B_Totalen WHERE ID = 1"), stored("SELECT WONING FROM P_Totalen WHERE ID = 1"),
          // The borrowing rule of the sale on 1 February and the purchase.
          std::string("Bijleenregeling"), std::string("Box 1 schuld"), std::string("241.500"), std::string("58.500"),
          std::string("Pagina 1 van 2"), std::string("Pagina 2 van 2"), std::string("gemaakt op"),
          // The checks before filing: the loans hold more than the box 1 part of the new debt.
          std::string("Controles"), std::string("hoort 58.500 van de nieuwe schuld in box 3")})
        EXPECT_TRUE(contains(text, part)) << part << "\n" << text;
    // The demo's stored results are the rule's, so the report has nothing to point out.
    EXPECT_FALSE(contains(text, "In de module")) << text;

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
        EXPECT_FALSE(contains(text, "Partner")) << c.name << ": no partner column without a fiscal partner";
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
    EXPECT_TRUE(contains(text, formatTotal(Currency::fromWhole(1200 * Dwellings)))) << text;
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
    EXPECT_TRUE(contains(pdfText(file), "5.000"));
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
