// Closes that must write nothing, or cannot: a database the desk may only read, a client another
// desk deleted meanwhile, stored rental values the rule does not give. The window closes in every
// case, with at most one message or question, and nothing is written that the user did not type
// or that was formed from figures the rules would not give.
#include "FlowFixture.h"
#include "engine/Database.h"
#include "engine/Date.h"

#include <sstream>

namespace woning::testing {
namespace {

using engine::Value;
using Kind = ScriptedDialogs::Kind;

class ClosingWithoutWritesTest : public FlowFixture {
protected:
    ClosingWithoutWritesTest() {
        db.exec(
            "INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT) "
            "VALUES (?, 1, 'Kerkstraat 12', 250000, 100, '2013-01-01', '2013-12-31', 1500)",
            {key()});
        db.exec("INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, 1, 'Hypotheek', 200000, 500)",
                {key()});
        db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 50, 50)", {key()});
        db.exec("INSERT INTO TotWoning (ID, WONINGFF_CAT1, WONINGKOSTEN_CAT1) VALUES (?, 1500, 500)", {key()});
    }
    ~ClosingWithoutWritesTest() override { setReadOnly(false); }

    Value key() const { return Value(std::int64_t{client}); }
    // The module's connection refuses every write from here on, as a database on a read-only share
    // or a file without write permission does ("attempt to write a readonly database").
    void setReadOnly(bool readOnly) { db.exec(readOnly ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0"); }
    // Every row of the client's tables, to tell that nothing was written.
    std::string clientRows() const {
        std::ostringstream out;
        for (const char* table : {"Woning", "Woningaftr", "Woningalg", "TotWoning", "B_Totalen", "P_Totalen"}) {
            auto st = db.database()->prepare(std::string("SELECT * FROM ") + table + " WHERE ID = ? ORDER BY rowid");
            st.bind(1, key());
            out << table << ':';
            while (st.step()) {
                for (int c = 0; c < st.columnCount(); ++c) {
                    const Value v = st.column(c);
                    if (auto* i = std::get_if<std::int64_t>(&v)) out << *i;
                    if (auto* d = std::get_if<double>(&v)) out << *d;
                    if (auto* t = std::get_if<std::string>(&v)) out << *t;
                    out << ',';
                }
                out << ';';
            }
        }
        return out.str();
    }
    void typeDwellingChange() {
        dm().Tbl_WoningInkomsten.edit();
        dm().Tbl_WoningInkomsten.fieldByName("WOZ").setInteger(300000);
    }
    // Closed without an error, after no box (question null) or after one question that starts so
    // and offers to close.
    void expectClosedAfter(const char* question) {
        EXPECT_TRUE(closed);
        EXPECT_TRUE(view.errors.empty()) << view.errors.front();
        if (question == nullptr) {
            EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
            return;
        }
        ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.messages.back().text;
        EXPECT_EQ(dialogs.messages[0].kind, Kind::Confirm);
        EXPECT_EQ(dialogs.messages[0].text.rfind(question, 0), 0u) << dialogs.messages[0].text;
        EXPECT_NE(dialogs.messages[0].text.find("\nOK: "), std::string::npos) << "closing is offered";
    }
    int rows(const char* table) const {
        return static_cast<int>(
            db.queryInt(std::string("SELECT COUNT(*) FROM ") + table + " WHERE ID = ?", {key()}));
    }

    int client = db.addClient("Jansen, J.P.", "Jansen-de Vries, A.", true);
};

// Opened on a database that may only be read, the window closes by "Afsluiten" or the close box:
// at once when nothing was typed and the host totals hold the figures already, else after one
// question, answered with OK (Enter).
TEST_F(ClosingWithoutWritesTest, OnADatabaseThatMayOnlyBeReadTheWindowClosesInOneOrTwoKeys) {
    enum class Way { Afsluiten, CloseBox };
    struct Case {
        const char* name;
        bool hostTotalsCurrent;  // a close before wrote them
        bool typed;
        Way way;
        const char* question;  // the start of the one question; null: none
    } cases[] = {
        {"nothing typed, Afsluiten", true, false, Way::Afsluiten, nullptr},
        {"nothing typed, close box", true, false, Way::CloseBox, nullptr},
        {"nothing typed, host totals to write", false, false, Way::Afsluiten,
         "De totalen van deze cliënt konden bij het sluiten niet worden opgeslagen:\n"},
        {"a dwelling typed, Afsluiten", true, true, Way::Afsluiten,
         "Uw invoer in tabel Woning kan niet worden opgeslagen: Opslaan in tabel Woning mislukt: attempt to write a "
         "readonly database"},
        {"a dwelling typed, close box", true, true, Way::CloseBox,
         "Uw invoer in tabel Woning kan niet worden opgeslagen: Opslaan in tabel Woning mislukt: attempt to write a "
         "readonly database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.exec("DELETE FROM B_Totalen; DELETE FROM P_Totalen");
        if (c.hostTotalsCurrent) {
            openFor(client);
            view.closeWindow();
            ASSERT_TRUE(closed);
        }
        openFor(client);
        focusOn(entry::ControlKind::DataGrid, dm().DtSrc_WoningInkomsten);
        // The share edit and the cost grid were visited: edits without a change.
        dm().Tbl_Woningalg.edit();
        setReadOnly(true);
        if (c.typed) typeDwellingChange();
        const std::string before = clientRows();
        dialogs.clear();

        if (c.way == Way::Afsluiten) {
            saving->Afsluiten1Click();
        } else if (saving->systemCommand(entry::SystemCommand::Close)) {
            closed = closeAsWindowDoes();
        }

        expectClosedAfter(c.question);
        EXPECT_EQ(clientRows(), before);
        EXPECT_EQ(platform.calls.back(), (std::pair<std::string, void*>{"restore", hostWindow}));
        setReadOnly(false);
    }
}

// Opened on a database that may only be read, a client without a totals record, or one whose
// share question is answered with OK, gets nothing written at the opening: no message there, and
// the close asks once only about what was really kept unsaved (the share answer), else nothing.
TEST_F(ClosingWithoutWritesTest, OnADatabaseThatMayOnlyBeReadTheOpeningTriesNoWrite) {
    struct Case {
        const char* name;
        bool totalsRecord;
        bool sharesStored;
        const char* closeQuestion;  // the start of the close's one question; null: none
    } cases[] = {
        {"no totals record", false, true, nullptr},
        {"the share question answered with OK", true, false,
         "Uw invoer in tabel Woningalg kan niet worden opgeslagen: "},
        {"both", false, false, "Uw invoer in tabel Woningalg kan niet worden opgeslagen: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client = db.addClient("De Vries, K.");
        db.exec("INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT) "
                "VALUES (?, 1, 'Dorpsstraat 3', 250000, 100, '2013-01-01', '2013-12-31', 1500)",
                {key()});
        if (c.sharesStored) db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL) VALUES (?, 100)", {key()});
        if (c.totalsRecord) {
            // A close before formed the totals and the host totals, as they are now (the share
            // question answered with Cancel, the one on leaving without a share with OK).
            dialogs.answer(false);
            openFor(client);
            dialogs.clear();
            view.closeWindow();
            ASSERT_TRUE(closed);
        }
        ASSERT_EQ(rows("TotWoning"), c.totalsRecord ? 1 : 0);
        setReadOnly(true);
        const std::string before = clientRows();
        dialogs.clear();

        openFor(client);
        ASSERT_EQ(dialogs.messages.size(), c.sharesStored ? 0u : 1u) << dialogs.messages.back().text;
        if (!c.sharesStored) EXPECT_EQ(dialogs.messages[0].text.rfind("Er is nog geen aandeel woning ingevuld.", 0), 0u);
        EXPECT_TRUE(view.errors.empty()) << view.errors.front();
        dialogs.clear();
        view.closeWindow();

        expectClosedAfter(c.closeQuestion);
        EXPECT_EQ(clientRows(), before);
        setReadOnly(false);
    }
}

// Another desk deletes the client while the window is open: a post is refused with one message
// naming the client, and the close writes nothing for it: no dwelling, no empty cost row, no
// totals or host totals.
TEST_F(ClosingWithoutWritesTest, NothingIsWrittenForAClientDeletedMeanwhile) {
    enum class Step { TabChange, CloseTyped, CloseUntyped, CloseOnEmptyCostGrid };
    struct Case {
        const char* name;
        Step step;
        Kind kind;
        const char* prefix;  // of the one message
    } cases[] = {
        {"a post by leaving the page", Step::TabChange, Kind::SystemMessage, "Fout: Woning Post\n"},
        {"a close after typing", Step::CloseTyped, Kind::Confirm,
         "Uw invoer in tabel Woning kan niet worden opgeslagen: Cliënt "},
        {"a close with nothing typed", Step::CloseUntyped, Kind::SystemMessage, "Fout: Woning Edit\n"},
        {"a close on the empty cost grid", Step::CloseOnEmptyCostGrid, Kind::SystemMessage, "Fout: Woning Edit\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client = db.addClient("De Vries, K.", "De Vries-Bakker, L.", true);
        db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 50, 50)", {key()});
        openFor(client);
        focusOn(entry::ControlKind::DataGrid,
                c.step == Step::CloseOnEmptyCostGrid ? dm().DtSrc_Woningaftr : dm().DtSrc_WoningInkomsten);
        if (c.step == Step::TabChange || c.step == Step::CloseTyped) {
            dm().Tbl_WoningInkomsten.append();
            dm().Tbl_WoningInkomsten.fieldByName("CAT").setInteger(1);
            dm().Tbl_WoningInkomsten.fieldByName("WOZ").setInteger(300000);
        }
        // The other desk: the client and its rows, as zurv-host client delete removes them.
        for (const char* table : {"Woning", "Woningaftr", "Woningalg", "TotWoning", "B_Totalen", "P_Totalen",
                                  "Belplichtige"})
            db.exec(std::string("DELETE FROM ") + table + " WHERE ID = ?", {key()});
        dialogs.clear();

        if (c.step == Step::TabChange)
            saving->saveAll();
        else
            saving->Afsluiten1Click();

        ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.messages.back().text;
        EXPECT_EQ(dialogs.messages[0].kind, c.kind);
        const std::string& text = dialogs.messages[0].text;
        EXPECT_EQ(text.rfind(c.prefix, 0), 0u) << text;
        EXPECT_NE(text.find("Cliënt " + std::to_string(client) + " (De Vries, K.) is intussen door een andere "
                            "gebruiker of een ander programma verwijderd"),
                  std::string::npos)
            << text;
        EXPECT_TRUE(view.errors.empty()) << view.errors.front();
        EXPECT_EQ(closed, c.step != Step::TabChange);
        for (const char* table : {"Woning", "Woningaftr", "Woningalg", "TotWoning", "B_Totalen", "P_Totalen"})
            EXPECT_EQ(rows(table), 0) << table;
        if (!closed) view.closeWindow();
    }
}

// Before host totals are formed from stored figures, the close checks them as recalc does: a
// stored FORFAIT the rule does not give for the dwelling's WOZ, share and period is named once,
// and nothing is written from it; the user mends it by changing the dwelling.
TEST_F(ClosingWithoutWritesTest, AStoredRentalValueTheRuleDoesNotGiveIsNamedAndNothingIsWrittenFromIt) {
    struct Case {
        const char* name;
        const char* forfait;  // SQL literal
        bool totalsOutOfDate;  // a row was changed meanwhile, so the totals runs run at close
    } cases[] = {
        {"2,147,483,648", "2147483648", false},
        {"2,147,483,648, totals out of date", "2147483648", true},
        {"empty", "NULL", false},
        {"one euro more", "1501", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.exec(std::string("UPDATE Woning SET FORFAIT = ") + c.forfait + " WHERE ID = ?", {key()});
        db.exec("UPDATE TotWoning SET WONINGFF_CAT1 = COALESCE((SELECT FORFAIT FROM Woning WHERE ID = ?), 0)", {key()});
        db.exec("DELETE FROM B_Totalen; DELETE FROM P_Totalen");
        openFor(client);
        data::InkomstenTotalsCurrent = !c.totalsOutOfDate;
        const std::string before = clientRows();
        dialogs.clear();

        view.closeWindow();

        EXPECT_TRUE(closed);
        ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.messages.back().text;
        EXPECT_EQ(dialogs.messages[0].kind, Kind::SystemMessage);
        EXPECT_EQ(dialogs.messages[0].text.rfind("Fout: Woning Edit\nWoning 'Kerkstraat 12' van cliënt " +
                                                     std::to_string(client) + " heeft FORFAIT ",
                                                 0),
                  0u)
            << dialogs.messages[0].text;
        EXPECT_NE(dialogs.messages[0].text.find("volgens de regel 1500"), std::string::npos) << dialogs.messages[0].text;
        EXPECT_EQ(clientRows(), before);
    }

    // Changing the dwelling forms its rental value anew; the close then writes the figures.
    openFor(client);
    dialogs.clear();
    typeDwellingChange();
    view.closeWindow();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
    EXPECT_EQ(db.queryDouble("SELECT FORFAIT FROM Woning WHERE ID = ?", {key()}), 1800);
    EXPECT_EQ(db.queryDouble("SELECT WONING FROM B_Totalen WHERE ID = ?", {key()}), 650);
}

}  // namespace
}  // namespace woning::testing
