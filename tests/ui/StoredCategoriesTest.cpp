// A category another program stored that no total can count the line under (a fraction, a
// negative number, none beside an amount, a blob): the window names it at opening and at close
// with the very words `zurv-host check` uses for the row, and writes nothing into the host
// totals from it. Categories that do read are summed as recalc sums them.
#include "WindowFixture.h"
#include "engine/Database.h"
#include "qtsupport/ProgramRun.h"

#include <sstream>

namespace woning::testing {
namespace {

using Kind = ScriptedDialogs::Kind;

class StoredCategoriesTest : public WindowFixture {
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
};

TEST_F(StoredCategoriesTest, ACategoryNoTotalCanCountIsTheSameFindingInTheWindowAsInCheck) {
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
        seedRows();
        db.exec("DELETE FROM TotWoning WHERE ID = ?", {id()});
        db.exec("DELETE FROM B_Totalen WHERE ID = ?", {id()});
        db.exec("DELETE FROM P_Totalen WHERE ID = ?", {id()});
        db.exec("INSERT INTO TotWoning (ID) VALUES (?)", {id()});
        db.exec("INSERT INTO B_Totalen (ID, WONING, Aftrek_EWschuld) VALUES (?, 777, 777)", {id()});
        db.exec("INSERT INTO P_Totalen (ID, WONING, Aftrek_EWschuld) VALUES (?, 777, 777)", {id()});
        db.exec(c.stored, {id()});
        const std::string before = storedFigures();

        openKeepingMessages();
        // As after a row was typed: both runs run at close and meet the rows themselves.
        data::InkomstenTotalsCurrent = false;
        data::AftrekTotalsCurrent = false;
        key(Qt::Key_F12);
        EXPECT_FALSE(window().isVisible());
        const std::vector<ScriptedDialogs::Message> messages = shown->dialogs.messages;
        shown.reset();
        const ProgramOutput checked = check();

        if (!c.finding) {
            EXPECT_TRUE(messages.empty()) << messages.front().text;
            EXPECT_EQ(db.queryDouble("SELECT WONINGKOSTEN_CAT1 FROM TotWoning WHERE ID = ?", {id()}), c.costsCat1);
            EXPECT_EQ(db.queryDouble("SELECT WONINGKOSTEN_CAT2 FROM TotWoning WHERE ID = ?", {id()}), c.costsCat2);
            // Recalc forms the same figures from the rows as the window's close wrote.
            EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
            EXPECT_NE(checked.out.find("Geen bijzonderheden bij 1 klant(en)"), std::string::npos) << checked.out;
            return;
        }
        // check names the row once: "zurv-host check: klant N: <step>: <finding>".
        EXPECT_EQ(checked.exitCode, 2) << checked.out << checked.err;
        const std::string prefix = "zurv-host check: klant " + std::to_string(client) + ": ";
        ASSERT_EQ(checked.err.rfind(prefix, 0), 0u) << checked.err;
        ASSERT_EQ(checked.err.find('\n'), checked.err.size() - 1) << checked.err;
        const std::string checkLine = checked.err.substr(0, checked.err.size() - 1);
        const std::string named = std::string(c.finding) + std::to_string(client);
        EXPECT_NE(checkLine.find(named), std::string::npos) << checkLine;

        // Nothing formed from the rows reached the totals record or the host.
        EXPECT_EQ(storedFigures(), before);
        // The window: one message at opening, one at the close that refuses to hand the host
        // figures, each ending in check's finding.
        ASSERT_EQ(messages.size(), 2u) << (messages.empty() ? "" : messages.back().text);
        const std::string headings[] = {"Fout: Opgeslagen gegevens\n", "Fout: Woning Edit\n"};
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(messages[i].kind, Kind::SystemMessage);
            ASSERT_EQ(messages[i].text.rfind(headings[i], 0), 0u) << messages[i].text;
            const std::string finding = messages[i].text.substr(headings[i].size());
            EXPECT_NE(finding.find(named), std::string::npos) << finding;
            EXPECT_TRUE(checkLine.ends_with(": " + finding)) << checkLine << "\n" << finding;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c);
        shown.reset();
    }
}

}  // namespace
}  // namespace woning::testing
