// Stored values another program left that no figure may be formed from: a category no total can
// count the line under (a fraction, a negative number, none beside an amount, a blob), a date
// stored as a BLOB. The window names each at opening and at close with the very words
// `zurv-host check` uses for the row, and writes nothing into the host totals from it. Categories
// that do read are summed as recalc sums them.
#include "WindowFixture.h"
#include "engine/Database.h"
#include "qtsupport/ProgramRun.h"
#include "ui/GridCellEditor.h"

#include <functional>
#include <sstream>

namespace woning::testing {
namespace {

using Kind = ScriptedDialogs::Kind;

class StoredValuesAsCheckTest : public WindowFixture {
protected:
    // Opens as the host does, keeping what the opening said.
    void openKeepingMessages() {
        shown = std::make_unique<ShownHoofd>(client);
        shown->window->setPlatform(&platform);
        ASSERT_TRUE(shown->active);
        QCoreApplication::processEvents();
    }

    // The stored figures a close could change, to tell that it changed none.
    std::string storedFigures() const {
        std::ostringstream out;
        for (const char* table : {"TotWoning", "B_Totalen", "P_Totalen"}) {
            auto st = db.database()->prepare(std::string("SELECT * FROM ") + table + " WHERE ID = ?");
            st.bind(1, id());
            out << table << ':';
            while (st.step())
                for (int c = 0; c < st.columnCount(); ++c) {
                    const engine::Value v = st.column(c);
                    if (const auto* d = std::get_if<double>(&v)) out << *d;
                    if (const auto* i = std::get_if<std::int64_t>(&v)) out << *i;
                    out << ',';
                }
            out << '\n';
        }
        return out.str();
    }

    ProgramOutput check() const {
        return runProgram(QStringLiteral(ZURV_HOST_PATH),
                          {"check", QString::fromStdString(db.dir().string()), QString::number(client)});
    }

    // The host totals' lines of storedFigures().
    static std::string hostTotals(const std::string& figures) { return figures.substr(figures.find("\nB_Totalen:")); }

    struct Closed {
        std::vector<ScriptedDialogs::Message> messages;  // at opening and at close
        ProgramOutput checked;                           // zurv-host check of the client afterwards
        std::string before, after;                       // storedFigures()
    };

    // Leaves the client's rows as the fixture seeds them with host totals of 777 and an empty
    // totals record, runs the statement (? the client), opens the window, closes it with F12 as
    // after a typed row and runs check.
    Closed closeOnce(const char* stored) {
        seedRows();
        db.exec("DELETE FROM TotWoning WHERE ID = ?", {id()});
        db.exec("DELETE FROM B_Totalen WHERE ID = ?", {id()});
        db.exec("DELETE FROM P_Totalen WHERE ID = ?", {id()});
        db.exec("INSERT INTO TotWoning (ID) VALUES (?)", {id()});
        db.exec("INSERT INTO B_Totalen (ID, WONING, Aftrek_EWschuld) VALUES (?, 777, 777)", {id()});
        db.exec("INSERT INTO P_Totalen (ID, WONING, Aftrek_EWschuld) VALUES (?, 777, 777)", {id()});
        db.exec(stored, {id()});
        Closed out;
        out.before = storedFigures();
        openKeepingMessages();
        if (!shown || !shown->active) return out;
        // As after a row was typed: both runs would run at close and meet the rows themselves.
        data::InkomstenTotalsCurrent = false;
        data::AftrekTotalsCurrent = false;
        key(Qt::Key_F12);
        EXPECT_FALSE(window().isVisible());
        out.messages = shown->dialogs.messages;
        shown.reset();
        out.after = storedFigures();
        out.checked = check();
        return out;
    }

    // check names the row once ("zurv-host check: klant N: [step: ]<finding>"); the window says
    // the same at opening and again at the close that refuses to hand the host figures, and
    // nothing formed from the rows reached the host. (The totals record may follow the rows as
    // a tab change makes it, the refused line in no category; hostTotals leaves it out.)
    void expectSameFinding(const Closed& closed, const std::string& named) {
        EXPECT_EQ(closed.checked.exitCode, 2) << closed.checked.out << closed.checked.err;
        const std::string& err = closed.checked.err;
        ASSERT_EQ(err.rfind("zurv-host check: klant " + std::to_string(client) + ": ", 0), 0u) << err;
        ASSERT_EQ(err.find('\n'), err.size() - 1) << err;
        const std::string checkLine = err.substr(0, err.size() - 1);
        EXPECT_NE(checkLine.find(named), std::string::npos) << checkLine;
        EXPECT_EQ(hostTotals(closed.after), hostTotals(closed.before));

        ASSERT_EQ(closed.messages.size(), 2u) << (closed.messages.empty() ? "" : closed.messages.back().text);
        const std::string headings[] = {"Fout: Opgeslagen gegevens\n", "Fout: Woning Edit\n"};
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(closed.messages[i].kind, Kind::SystemMessage);
            ASSERT_EQ(closed.messages[i].text.rfind(headings[i], 0), 0u) << closed.messages[i].text;
            const std::string finding = closed.messages[i].text.substr(headings[i].size());
            EXPECT_NE(finding.find(named), std::string::npos) << finding;
            EXPECT_TRUE(checkLine.ends_with(": " + finding)) << checkLine << "\n" << finding;
        }
    }
};

TEST_F(StoredValuesAsCheckTest, ACategoryNoTotalCanCountIsTheSameFindingInTheWindowAsInCheck) {
    const struct Case {
        const char* name;
        const char* stored;  // the statement that leaves the value, ? the client
        const char* finding;  // part of the named finding; null: the category reads
        double costsCat1 = 0;  // TotWoning.WONINGKOSTEN_CAT1 and _CAT2 after the close
        double costsCat2 = 0;
    } cases[] = {
        {"kostencategorie leeg naast bedragen",
         "INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, NULL, 'Lening', 10000, 1000)",
         "Lege categorie in tabel Woningaftr, kolom CAT, cliënt "},
        {"kostencategorie 1,5",
         "INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, 1.5, 'Lening', 10000, 1000)",
         "'1.5' in tabel Woningaftr, kolom CAT, cliënt "},
        {"kostencategorie -1",
         "INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, -1, 'Lening', 10000, 1000)",
         "'-1' in tabel Woningaftr, kolom CAT, cliënt "},
        {"kostencategorie als blob",
         "INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, X'31', 'Lening', 10000, 1000)",
         "in tabel Woningaftr, kolom CAT, cliënt "},
        {"woningcategorie 1,5", "UPDATE Woning SET CAT = 1.5 WHERE ID = ? AND OMSCHRIJVING = 'Molenweg 3'",
         "'1.5' in tabel Woning, kolom CAT, cliënt "},
        {"woningcategorie leeg naast een WOZ", "UPDATE Woning SET CAT = NULL WHERE ID = ? AND OMSCHRIJVING = 'Molenweg 3'",
         "Lege categorie in tabel Woning, kolom CAT, cliënt "},
        // Whole numbers outside the mappings count in no total, as the mappings say.
        {"kostencategorie 0",
         "INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, 0, 'Lening', 10000, 1000)", nullptr,
         9600, 0},
        {"kostencategorie 5",
         "INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, 5, 'Lening', 10000, 1000)", nullptr,
         9600, 0},
        {"lege regel zonder bedragen",
         "INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, NULL, NULL, NULL, NULL)", nullptr,
         9600, 0},
        // The column's number affinity stores the text as the number it spells.
        {"kostencategorie als tekst '1'",
         "INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, '1', 'Lening', 10000, 1000)",
         nullptr, 10600, 0},
        {"kostencategorie 1",
         "INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, 1, 'Lening', 10000, 1000)", nullptr,
         10600, 0},
        {"kostencategorie 2",
         "INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, 2, 'Erfpacht', 10000, 1000)",
         nullptr, 9600, 1000},
        {"kostencategorie 3",
         "INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, 3, 'Afsluitkosten', 10000, 1000)",
         nullptr, 10600, 0},
        {"kostencategorie 4",
         "INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, 4, 'Restschuld', 10000, 1000)",
         nullptr, 10600, 0},
    };
    // One case's failed assertion ends that case only, so a fault shows in every row it breaks.
    const auto run = [&](const Case& c) {
        const Closed closed = closeOnce(c.stored);
        if (c.finding) {
            expectSameFinding(closed, c.finding + std::to_string(client));
            return;
        }
        EXPECT_TRUE(closed.messages.empty()) << closed.messages.front().text;
        EXPECT_EQ(db.queryDouble("SELECT WONINGKOSTEN_CAT1 FROM TotWoning WHERE ID = ?", {id()}), c.costsCat1);
        EXPECT_EQ(db.queryDouble("SELECT WONINGKOSTEN_CAT2 FROM TotWoning WHERE ID = ?", {id()}), c.costsCat2);
        // Recalc forms the same figures from the rows as the window's close wrote.
        EXPECT_EQ(closed.checked.exitCode, 0) << closed.checked.out << closed.checked.err;
        EXPECT_NE(closed.checked.out.find("Geen bijzonderheden bij 1 klant(en)"), std::string::npos)
            << closed.checked.out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c);
        shown.reset();
    }
}

// The fields would read the bytes of a BLOB as the date they spell, or as no date at all; recalc
// and check refuse either by its storage class.
TEST_F(StoredValuesAsCheckTest, ADateStoredAsABlobIsTheSameFindingInTheWindowAsInCheck) {
    const struct {
        const char* stored;
        const char* column;
    } cases[] = {
        {"UPDATE Woning SET VAN = CAST('2013-01-01' AS BLOB) WHERE ID = ? AND OMSCHRIJVING = 'Kerkstraat 12'", "VAN"},
        {"UPDATE Woning SET TOT = CAST('2013-12-31' AS BLOB) WHERE ID = ? AND OMSCHRIJVING = 'Molenweg 3'", "TOT"},
        {"UPDATE Woning SET TOT = X'00FF' WHERE ID = ? AND OMSCHRIJVING = 'Molenweg 3'", "TOT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        expectSameFinding(closeOnce(c.stored), std::string("Datum als binaire waarde opgeslagen in tabel Woning, kolom ") +
                                                   c.column + ", cliënt " + std::to_string(client));
        shown.reset();
    }
}

// A row holding a BLOB never equals what was read from it, so a post or a deletion of it used to
// say that another desk changed it, however often the user tried again. Each names the value
// instead; the close asks once whether to close without the typed change.
TEST_F(StoredValuesAsCheckTest, AChangeOrDeletionOfARowWithABlobDateNamesTheDateNotAnotherDesk) {
    const struct {
        const char* name;
        std::function<void()> act;
        Kind kind;  // of the message that names the date
        bool closes;
    } cases[] = {
        {"typed change, then F12",
         [this] {
             auto* grid = control<ui::DataGrid>("DBGrid_Inkomsten");
             selectDwellingColumn(2);
             grid->showEditor();
             QCoreApplication::processEvents();
             grid->cellEditor()->selectAll();
             type("Kerkstraat 14");
             key(Qt::Key_F12);
         },
         Kind::Confirm, true},
        {"Ctrl+Delete", [this] { key(Qt::Key_Delete, Qt::ControlModifier); }, Kind::Error, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seedRows();
        db.exec("UPDATE Woning SET TOT = CAST('2013-06-30' AS BLOB) WHERE ID = ? AND OMSCHRIJVING = 'Kerkstraat 12'",
                {id()});
        const std::string named = "Datum als binaire waarde opgeslagen in tabel Woning, kolom TOT, cliënt " +
                                  std::to_string(client) + ": sla de datum op als tekst JJJJ-MM-DD";
        openKeepingMessages();
        focus("DBGrid_Inkomsten");
        dm().Tbl_WoningInkomsten.first();
        ASSERT_EQ(dm().Tbl_WoningInkomstenOMSCHRIJVING->asText(), "Kerkstraat 12");

        c.act();

        EXPECT_EQ(window().isVisible(), !c.closes);
        std::string all;
        for (const auto& m : shown->dialogs.messages) all += m.text + "\n--\n";
        EXPECT_EQ(all.find("gewijzigd"), std::string::npos) << all;
        // The opening's, then the question (the deletion's "Record verwijderen?") and the one
        // naming the date, or the close's question naming it.
        const auto& messages = shown->dialogs.messages;
        ASSERT_EQ(messages.size(), c.closes ? 2u : 3u) << all;
        EXPECT_EQ(messages[0].text, "Fout: Opgeslagen gegevens\n" + named);
        EXPECT_EQ(messages.back().kind, c.kind);
        EXPECT_NE(messages.back().text.find(named), std::string::npos) << messages.back().text;
        EXPECT_EQ(db.queryText("SELECT OMSCHRIJVING FROM Woning WHERE ID = ? AND typeof(TOT) = 'blob'", {id()}),
                  "Kerkstraat 12");
        shown.reset();
    }
}

}  // namespace
}  // namespace woning::testing

