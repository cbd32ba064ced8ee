// Damaged and hostile databases as an office meets them: another program writing the tables, a
// missing index, a file copied badly. Each ends in the right figures or in one clear message, and
// never in host totals changed from what they held.
#include "FlowFixture.h"
#include "engine/Database.h"
#include "engine/Session.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace woning::testing {
namespace {

using Kind = ScriptedDialogs::Kind;

std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string valueText(const engine::Value& v) {
    std::ostringstream out;
    if (auto* i = std::get_if<std::int64_t>(&v)) out << *i;
    if (auto* d = std::get_if<double>(&v)) out << *d;
    if (auto* t = std::get_if<std::string>(&v)) out << '\'' << *t << '\'';
    return out.str();
}

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Every row of every table of the suite, as text, to tell that nothing at all was written.
std::string everyRow(const SuiteDatabase& db) {
    std::ostringstream out;
    for (const char* table :
         {"Belplichtige", "Woning", "Woningaftr", "Woningalg", "TotWoning", "B_Totalen", "P_Totalen"}) {
        auto st = db.database()->prepare(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
        out << table << ':';
        while (st.step()) {
            for (int c = 0; c < st.columnCount(); ++c) out << valueText(st.column(c)) << ',';
            out << ';';
        }
        out << '\n';
    }
    return out.str();
}

class BadStoredDataTest : public FlowFixture {
protected:
    BadStoredDataTest() {
        // The first client of the tables: a dataset that is not linked stands on its rows.
        other = db.addClient("Eerste", "Partner", true);
        const engine::Value o{std::int64_t{other}};
        db.exec("INSERT INTO Woning (ID, CAT, WOZ, PERC_GERECHT, FORFAIT) VALUES (?, 1, 250000, 100, 1125)", {o});
        db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 50, 50)", {o});
        db.exec("INSERT INTO TotWoning (ID, WONINGFF_CAT1) VALUES (?, 1125)", {o});
        db.exec("INSERT INTO B_Totalen (ID, WONING, Aftrek_EWschuld) VALUES (?, 777, 777)", {o});
        db.exec("INSERT INTO P_Totalen (ID, WONING, Aftrek_EWschuld) VALUES (?, 777, 777)", {o});

        client = db.addClient("Jansen", "Pietersen", true);
        const engine::Value c{std::int64_t{client}};
        // Rows whose totals are stored as they follow from the rows: a dwelling of 225,000 over
        // the year (1,350) and interest of 7,538 on the home debt give -6,188.
        db.exec(
            "INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT) "
            "VALUES (?, 1, 'Huis', 225000, 100, '2013-01-01', '2013-12-31', 1350)",
            {c});
        db.exec(
            "INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, 1, 'Hypotheek', 200000, 7538)",
            {c});
        db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 100, NULL)", {c});
        db.exec(
            "INSERT INTO TotWoning (ID, WONINGFF_CAT1, WONINGFF_CAT2, WOZ_CAT2, WONINGSALDO_CAT1, WONINGSALDO_CAT2, "
            "WONINGKOSTEN_CAT1, WONINGKOSTEN_CAT2, WONINGSALDO, KOSTEN, KAPITAALVERZ) "
            "VALUES (?, 1350, 0, 0, 200000, 0, 7538, 0, 0, 0, 0)",
            {c});
        db.exec("INSERT INTO B_Totalen (ID, WONING, Aftrek_EWschuld) VALUES (?, -6188, -6188)", {c});
        db.exec("INSERT INTO P_Totalen (ID, WONING, Aftrek_EWschuld) VALUES (?, -6188, -6188)", {c});
    }

    std::string hostTotals(int id) const {
        const engine::Value v{std::int64_t{id}};
        std::ostringstream out;
        for (const char* table : {"B_Totalen", "P_Totalen"})
            out << table << ' '
                << valueText(db.queryValue("SELECT WONING FROM " + std::string(table) + " WHERE ID = ?", {v})) << ' '
                << valueText(db.queryValue("SELECT Aftrek_EWschuld FROM " + std::string(table) + " WHERE ID = ?", {v}))
                << "; ";
        return out.str();
    }

    std::vector<std::string> messagesStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& text : dialogs.texts())
            if (text.rfind(prefix, 0) == 0) out.push_back(text);
        return out;
    }

    int other = 0;
    int client = 0;
};

TEST_F(BadStoredDataTest, GoodRowsGiveTheFiguresOfTheRows) {
    openFor(client);
    EXPECT_TRUE(dialogs.texts().empty());
    view.closeWindow();
    ASSERT_TRUE(closed);
    EXPECT_TRUE(dialogs.texts().empty()) << dialogs.texts().front();
    EXPECT_EQ(hostTotals(client), "B_Totalen -6188 0; P_Totalen 0 0; ");
    EXPECT_EQ(hostTotals(other), "B_Totalen 777 777; P_Totalen 777 777; ");
}

// A stored value another program wrote that the field's kind cannot read: opening says so once,
// naming client, table and column; closing keeps the host totals as they were and says why.
TEST_F(BadStoredDataTest, HostileStoredValueNeverChangesTheHostTotals) {
    // rowsTyped: a row was changed meanwhile, so both totals runs run again at close and meet
    // the value themselves.
    struct Case {
        const char* table;
        const char* column;
        const char* value;  // an SQL literal
        bool rowsTyped = false;
    } cases[] = {
        {"Woningalg", "AANDEELBELPL", "'half'"},
        {"Woningalg", "AANDEELBELPL", "1e300"},
        {"Woningalg", "AANDEELBELPL", "1e14"},  // readable, but the declarant's amount overflows
        {"Woningalg", "VERHUUR", "9e999"},      // infinity
        {"Woningalg", "KAPITAALVERZ", "X'00FF'"},
        {"TotWoning", "WONINGFF_CAT1", "'1.350,00'"},
        {"TotWoning", "WONINGKOSTEN_CAT1", "-1e300"},
        {"Woning", "WOZ", "'300.000,00'"},
        {"Woning", "WOZ", "'300.000,00'", true},
        {"Woning", "FORFAIT", "'1350 euro'", true},
        {"Woning", "CAT", "'een'"},
        // Numbers that no category or figure can be: the category reads as neither 1 nor 2.
        {"Woning", "CAT", "9e999"},
        {"Woning", "CAT", "9.2e18"},
        {"Woning", "CAT", "-9.2e18", true},
        {"Woningaftr", "CAT", "9e999", true},
        {"Woning", "WOZ", "1000000000000000"},  // an INTEGER whose ten-thousandths leave 64 bits
        {"Woningaftr", "SALDO", "999999999999999.9999"},
        {"Woning", "VAN", "'1-1-13'"},
        {"Woning", "VAN", "'1-1-13'", true},
        {"Woning", "TOT", "'31/12/2013'"},
        {"Woning", "TOT", "20131231"},
        {"Woningaftr", "SALDO", "'200.000,00'"},
        {"Woningaftr", "SALDO", "'200.000,00'", true},
        {"Woningaftr", "KOSTEN", "'8000 euro'", true},
        {"Woningaftr", "CAT", "'1a'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column + " = " + c.value + (c.rowsTyped ? ", rows typed" : ""));
        const engine::Value id{std::int64_t{client}};
        const std::string column = c.column;
        const engine::Value old = db.queryValue("SELECT " + column + " FROM " + c.table + " WHERE ID = ?", {id});
        db.exec("UPDATE " + std::string(c.table) + " SET " + column + " = " + c.value + " WHERE ID = ?", {id});
        const std::string before = everyRow(db);

        dialogs.clear();
        openFor(client);
        EXPECT_LE(dialogs.texts().size(), 1u);
        // The overview reads the totals record, as the window does once it is shown.
        dm().Tbl_TotalenCALC_EINDTOTAAL->isNull();
        ASSERT_EQ(dialogs.texts().size(), 1u);
        EXPECT_EQ(dialogs.messages[0].kind, Kind::SystemMessage);
        const std::string shown = dialogs.messages[0].text;
        if (std::string(c.value) == "1e14") {
            EXPECT_NE(shown.find("De cijfers van het overzicht voor cliënt " + std::to_string(client) +
                                 " vallen buiten het bereik van een bedrag (TotWoning.WONINGFF_CAT1 1350, "
                                 "TotWoning.WONINGKOSTEN_CAT1 7538, Woningalg.AANDEELBELPL 100000000000000)"),
                      std::string::npos)
                << shown;
        } else {
            EXPECT_NE(shown.find(std::string("tabel ") + c.table + ", kolom " + c.column + ", cliënt " +
                                 std::to_string(client)),
                      std::string::npos)
                << shown;
        }

        data::InkomstenTotalsCurrent = !c.rowsTyped;
        data::AftrekTotalsCurrent = !c.rowsTyped;
        view.closeWindow();
        ASSERT_TRUE(closed);
        const auto refused = messagesStartingWith("Fout: Woning Edit\n");
        ASSERT_EQ(refused.size(), 1u) << dialogs.texts().back();
        EXPECT_EQ(dialogs.texts().size(), 2u) << dialogs.texts().back();
        EXPECT_TRUE(view.errors.empty());
        EXPECT_EQ(everyRow(db), before);
        EXPECT_EQ(hostTotals(client), "B_Totalen -6188 -6188; P_Totalen -6188 -6188; ");

        db.exec("UPDATE " + std::string(c.table) + " SET " + column + " = ? WHERE ID = ?", {old, id});
    }
}

// Rows that each read, but from which no figure may be formed: a second general record, a period
// outside the fiscal year. Opening says so once; the runs and the close form nothing from them.
TEST_F(BadStoredDataTest, RowsNoFigureIsFormedFromAreReportedOnceAndKeepTheHostTotals) {
    const engine::Value id{std::int64_t{client}};
    const std::string clientText = std::to_string(client);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> undo;
        std::string shownAtOpening;
        bool rowsTyped = false;
    } cases[] = {
        {"two general records",
         [&] {
             db.exec("DROP INDEX Woningalg__Index_Woningalg");
             db.exec("CREATE UNIQUE INDEX Woningalg__Index_Woningalg ON Woningalg (ID, AANDEELBELPL)");
             db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 80, 0)", {id});
         },
         [&] { db.exec("DELETE FROM Woningalg WHERE ID = ? AND AANDEELBELPL = 80", {id}); },
         "Fout: Berekening in calcfield\nTabel Woningalg bevat meer dan één algemeen record voor cliënt " +
             clientText},
        {"a period over three years",
         [&] { db.exec("UPDATE Woning SET VAN = '2012-06-01', TOT = '2014-03-01' WHERE ID = ?", {id}); },
         [&] { db.exec("UPDATE Woning SET VAN = '2013-01-01', TOT = '2013-12-31' WHERE ID = ?", {id}); },
         "Fout: Opgeslagen gegevens\nTabel Woning, cliënt " + clientText +
             ": Het jaar moet gelijk zijn aan het belastingjaar: 13 (woning 'Huis': VAN 01-06-2012, TOT "
             "01-03-2014)"},
        {"a period over the whole calendar, rows typed",
         [&] { db.exec("UPDATE Woning SET VAN = '0001-01-01', TOT = '9999-12-31' WHERE ID = ?", {id}); },
         [&] { db.exec("UPDATE Woning SET VAN = '2013-01-01', TOT = '2013-12-31' WHERE ID = ?", {id}); },
         "Fout: Opgeslagen gegevens\nTabel Woning, cliënt " + clientText +
             ": Het jaar moet gelijk zijn aan het belastingjaar: 13 (woning 'Huis': VAN 01-01-0001, TOT "
             "31-12-9999)",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const std::string before = everyRow(db);

        dialogs.clear();
        openFor(client);
        dm().Tbl_TotalenCALC_EINDTOTAAL->isNull();  // the overview reads the totals record
        ASSERT_EQ(dialogs.texts().size(), 1u) << dialogs.texts().back();
        EXPECT_EQ(dialogs.messages[0].kind, Kind::SystemMessage);
        EXPECT_EQ(dialogs.messages[0].text.rfind(c.shownAtOpening, 0), 0u) << dialogs.messages[0].text;

        data::InkomstenTotalsCurrent = !c.rowsTyped;
        data::AftrekTotalsCurrent = !c.rowsTyped;
        view.closeWindow();
        ASSERT_TRUE(closed);
        ASSERT_EQ(messagesStartingWith("Fout: Woning Edit\n").size(), 1u) << dialogs.texts().back();
        EXPECT_EQ(dialogs.texts().size(), 2u) << dialogs.texts().back();
        EXPECT_TRUE(view.errors.empty());
        EXPECT_EQ(everyRow(db), before);
        EXPECT_EQ(hostTotals(client), "B_Totalen -6188 -6188; P_Totalen -6188 -6188; ");
        c.undo();
    }
}

// A link that cannot be made would leave its table on the first client's rows: the call ends, and
// nothing is written anywhere, for this client or another.
TEST_F(BadStoredDataTest, MissingIndexEndsTheCallWithoutWritingAnything) {
    const char* indexes[] = {"Woning__Index_Woning",     "Woningaftr__Index_Woningaftr", "Woningalg__Index_Woningalg",
                             "TotWoning__Index_Totalen", "B_Totalen__Index_Totalen",     "P_Totalen__Index_Totalen",
                             "Landcodes__Index_Code"};
    for (const char* index : indexes) {
        SCOPED_TRACE(index);
        auto definition =
            db.queryText("SELECT sql FROM sqlite_schema WHERE name = ?", {engine::Value(std::string(index))});
        db.exec(std::string("DROP INDEX ") + index);
        const std::string before = everyRow(db);

        dialogs.clear();
        view.closeWhenShownRequests = 0;
        openFor(client);
        ASSERT_EQ(dialogs.texts().size(), 1u);
        const std::string shown = dialogs.messages[0].text;
        const std::string name = std::string(index).substr(std::string(index).find("__") + 2);
        EXPECT_NE(shown.find(name), std::string::npos) << shown;
        EXPECT_TRUE(opening->callEnded());
        EXPECT_EQ(view.closeWhenShownRequests, 1);

        focusOn(entry::ControlKind::DataGrid, dm().DtSrc_WoningInkomsten);
        view.closeWindow();
        ASSERT_TRUE(closed);
        EXPECT_EQ(dialogs.texts().size(), 1u) << dialogs.texts().back();
        EXPECT_TRUE(view.errors.empty());
        EXPECT_EQ(everyRow(db), before);

        db.exec(definition);
    }
}

// A totals run that fails at close (here the totals table refuses every change) leaves the host
// totals as they were, rather than hand the host the stale totals of before.
TEST_F(BadStoredDataTest, TotalsRunFailingAtCloseKeepsTheHostTotals) {
    const engine::Value id{std::int64_t{client}};
    db.exec("UPDATE Woningaftr SET KOSTEN = 15076 WHERE ID = ?", {id});
    db.exec("CREATE TRIGGER weiger BEFORE UPDATE ON TotWoning BEGIN SELECT RAISE(ABORT, 'geweigerd'); END");
    openFor(client);
    data::AftrekTotalsCurrent = false;
    view.closeWindow();

    ASSERT_TRUE(closed);  // closed all the same, as the question offers
    ASSERT_EQ(dialogs.texts().size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, Kind::Confirm);
    EXPECT_NE(dialogs.texts()[0].find("niet worden opgeslagen:\nFout: Berekening aftrekposten\n"), std::string::npos)
        << dialogs.texts()[0];
    EXPECT_NE(dialogs.texts()[0].find("geweigerd"), std::string::npos);
    EXPECT_EQ(hostTotals(client), "B_Totalen -6188 -6188; P_Totalen -6188 -6188; ");
    EXPECT_FALSE(data::AftrekTotalsCurrent);

    // Once the table takes changes again, the next close writes the figures of the rows.
    db.exec("DROP TRIGGER weiger");
    dialogs.clear();
    openFor(client);
    view.closeWindow();
    ASSERT_TRUE(closed);
    EXPECT_TRUE(dialogs.texts().empty());
    EXPECT_EQ(hostTotals(client), "B_Totalen -13726 0; P_Totalen 0 0; ");
}

// The files a user's office may hold under the alias: each is refused untouched, with one message
// that names the alias and the file, and the call ends without writing anything.
TEST_F(BadStoredDataTest, UnusableDatabaseEndsTheCallAndLeavesTheFileAsItWas) {
    const std::filesystem::path file = db.dir() / "zurv.sqlite";
    std::string damaged = std::string("SQLite format 3") + '\0';
    damaged += std::string(84, '\x7f') + std::string(4000, 'x');
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string cause;  // part of the message
    } cases[] = {
        {"unknown alias", [&] { writeFile(db.alias().aliasesFile(), "[ANDER]\nPATH=/tmp\n"); },
         "Alias ZURV13: onbekend in " + db.alias().aliasesFile().string()},
        {"missing file", [&] { std::filesystem::remove(file); }, "bestaat niet"},
        {"empty file", [&] { writeFile(file, ""); }, "is leeg"},
        {"text file", [&] { writeFile(file, "ID;NAAM\n1;Jansen\n"); }, "is geen database"},
        {"damaged file", [&] { writeFile(file, damaged); }, "(databasebestand " + file.string() + ")"},
        {"another program's database",
         [&] {
             std::filesystem::remove(file);
             engine::Database::open(file, true)->exec("CREATE TABLE Klanten (ID INTEGER)");
             engine::Session::instance().reset();
         },
         "bevat de tabel Belplichtige niet"},
    };
    const std::string aliases = fileBytes(db.alias().aliasesFile());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Session::instance().reset();
        c.make();
        const std::string bytes = fileBytes(file);
        const bool existed = std::filesystem::exists(file);

        dialogs.clear();
        view.closeWhenShownRequests = 0;
        openFor(client);
        ASSERT_EQ(dialogs.texts().size(), 1u);
        EXPECT_EQ(dialogs.messages[0].kind, Kind::SystemMessage);
        const std::string shown = dialogs.messages[0].text;
        EXPECT_EQ(shown.rfind("Fout: Tabellen openen\nAlias ZURV13: ", 0), 0u) << shown;
        if (std::string(c.name) != "unknown alias") {
            EXPECT_NE(shown.find(file.string()), std::string::npos) << shown;
        }
        EXPECT_NE(shown.find(c.cause), std::string::npos) << shown;
        EXPECT_EQ(view.closeWhenShownRequests, 1);

        view.closeWindow();
        ASSERT_TRUE(closed);
        EXPECT_EQ(dialogs.texts().size(), 1u) << dialogs.texts().back();
        EXPECT_TRUE(view.errors.empty());
        EXPECT_EQ(std::filesystem::exists(file), existed);
        EXPECT_EQ(fileBytes(file), bytes);
        EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));
        writeFile(db.alias().aliasesFile(), aliases);
    }
}

TEST_F(BadStoredDataTest, CalculationErrorIsShownOnceWhileOpening) {
    db.exec("UPDATE Woningalg SET AANDEELBELPL = 'half' WHERE ID = ?", {engine::Value(std::int64_t{client})});
    openFor(client);
    // The overview reads the record, and every refresh reads it again.
    dm().Tbl_TotalenCALC_EINDTOTAAL->isNull();
    dm().Tbl_Totalen.refresh();
    dm().Tbl_Totalen.refresh();
    EXPECT_EQ(messagesStartingWith("Fout: Berekening in calcfield\n").size(), 1u);
    EXPECT_TRUE(dm().Tbl_TotalenCALC_AANDEELBELPL->isNull());
    EXPECT_TRUE(dm().overviewFiguresError().has_value());
}

}  // namespace
}  // namespace woning::testing
