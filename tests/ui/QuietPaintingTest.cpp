// Painting and dataset notifications never show a message and never read what can fail: a message
// box covers the window, and closing it repaints what it covered, so a paint that shows a message
// shows it again and again. These tests let every message repaint the window, as closing the box
// does, and count the messages.
#include "HoofdFixture.h"
#include "engine/Dataset.h"
#include "engine/Field.h"
#include "ui/DataEdit.h"
#include "ui/DataGrid.h"
#include "ui/Memo.h"

#include <functional>

namespace woning::testing {
namespace {

using Kind = ScriptedDialogs::Kind;

// Scripted dialogs whose every message, once answered, repaints the window below it; a window
// that answers each repaint with another message is stopped after a few rounds.
class RepaintingDialogs : public ScriptedDialogs {
public:
    std::function<void()> repaintCovered;
    std::function<void()> onMessage;

    void information(const std::string& text) override { shown(Kind::Information, text); }
    void warning(const std::string& text) override { shown(Kind::Warning, text); }
    void error(const std::string& text) override { shown(Kind::Error, text); }
    void systemMessage(const std::string& text) override { shown(Kind::SystemMessage, text); }

private:
    void shown(Kind kind, const std::string& text) {
        messages.push_back({kind, text});
        if (onMessage) onMessage();
        if (messages.size() < 20 && repaintCovered) repaintCovered();
    }
};

class QuietPaintingTest : public ::testing::Test {
protected:
    QuietPaintingTest() {
        client = db.addClient("Jansen, J.P.");
        db.exec(
            "INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT) "
            "VALUES (?, 1, 'Kerkstraat 12', 250000, 100, '2013-01-01', '2013-12-31', 1500)",
            {id()});
        db.exec("INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, 1, 'Hypotheek', 1000, 100)",
                {id()});
        db.exec("INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, 2, 'Erfpacht', 0, 300)",
                {id()});
        db.exec("INSERT INTO Woningalg (ID, KAPITAALVERZ, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 500, 100, 0)",
                {id()});
        db.exec("INSERT INTO TotWoning (ID) VALUES (?)", {id()});
    }

    void open() {
        shown = std::make_unique<ShownHoofd>(client);
        ASSERT_TRUE(shown->active);
        QCoreApplication::processEvents();
        // From here on every message repaints the window, as closing a message box does.
        dialogs.repaintCovered = [window = shown->window.get()] { window->repaint(); };
        shown->window->setDialogs(&dialogs);
    }

    // Closes the call; what closing tells is not counted.
    void close() {
        dialogs.repaintCovered = nullptr;
        dialogs.onMessage = nullptr;
        shown.reset();
    }
    ~QuietPaintingTest() override { close(); }

    // Every message of the call: the opening's and the window's since.
    std::vector<ScriptedDialogs::Message> messages() const {
        std::vector<ScriptedDialogs::Message> all = shown->dialogs.messages;
        all.insert(all.end(), dialogs.messages.begin(), dialogs.messages.end());
        return all;
    }
    std::string texts() const {
        std::string out;
        for (const auto& m : messages()) out += "[" + m.text + "] ";
        return out;
    }

    engine::Value id() const { return engine::Value(std::int64_t{client}); }
    data::TDataModule1& dm() const { return *shown->dataModule; }
    ui::DataGrid* costs() const { return shown->control<ui::DataGrid>("DBGrid_AftrekPosten"); }

    SuiteDatabase db;
    int client = 0;
    RepaintingDialogs dialogs;
    std::unique_ptr<ShownHoofd> shown;
};

// A category outside the storage contract cannot be read for the explanation area, which every
// painted cell fills: it is reported once, however often the grid repaints and the cursor moves
// within the line; a value the opening reported already is not reported again.
TEST_F(QuietPaintingTest, AStoredCategoryThatCannotBeReadGivesOneMessageHoweverOftenTheGridRepaints) {
    struct Case {
        const char* name;
        bool storedBeforeOpening;
        Kind kind;
        const char* start;
    } cases[] = {
        {"found at opening", true, Kind::SystemMessage, "Fout: Opgeslagen gegevens\n"},
        {"written by another program while open", false, Kind::Error, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        const char* const setBad = "UPDATE Woningaftr SET CAT = '1a' WHERE ID = ? AND OMSCHRIJVING = 'Erfpacht'";
        if (c.storedBeforeOpening) db.exec(setBad, {id()});
        open();
        if (!c.storedBeforeOpening) {
            db.exec(setBad, {id()});
            dm().Tbl_Woningaftr.refresh();
        }
        shown->window->setActivePage(1);
        costs()->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        dm().Tbl_Woningaftr.first();
        while (dm().Tbl_Woningaftr.fieldByName("OMSCHRIJVING").asText() != "Erfpacht") dm().Tbl_Woningaftr.next();
        QCoreApplication::processEvents();
        costs()->setSelectedIndex(2);
        for (int round = 0; round < 5; ++round) {
            costs()->viewport()->repaint();
            QTest::keyClick(costs(), Qt::Key_Right);
            QTest::keyClick(costs(), Qt::Key_Left);
            QCoreApplication::processEvents();
        }

        const auto all = messages();
        ASSERT_EQ(all.size(), 1u) << texts();
        EXPECT_EQ(all[0].kind, c.kind);
        EXPECT_EQ(all[0].text.rfind(c.start, 0), 0u) << all[0].text;
        EXPECT_NE(all[0].text.find("'1a'"), std::string::npos) << all[0].text;
        EXPECT_NE(all[0].text.find("kolom CAT"), std::string::npos) << all[0].text;
        // The line explains itself as one without a category.
        EXPECT_EQ(shown->control<ui::Memo>("Memo_Aftrek")->lines(),
                  QStringList{QStringLiteral("Voor deze categorie hoeft u hier niks in te vullen.")});
        close();
        db.exec("UPDATE Woningaftr SET CAT = 2 WHERE ID = ? AND OMSCHRIJVING = 'Erfpacht'", {id()});
    }
}

// Re-opening the totals record leaves its rows unread. The overview's data edits hear of it, and
// the window is painted, before anything reads them: the figures, and the failure of one, come
// after, once.
TEST_F(QuietPaintingTest, TheOverviewFiguresAreNotFormedInsideANotificationOrAPaint) {
    open();
    shown->window->setActivePage(4);
    QCoreApplication::processEvents();
    int runs = 0;
    auto calculate = dm().Tbl_Totalen.onCalcFields;
    dm().Tbl_Totalen.onCalcFields = [&](engine::Dataset& totals) {
        ++runs;
        calculate(totals);
    };
    // An income the figures need, stored as text by another program.
    db.exec("UPDATE Woningalg SET KAPITAALVERZ = 'veel' WHERE ID = ?", {id()});
    dm().Tbl_Woningalg.refresh();
    QCoreApplication::processEvents();
    dialogs.clear();
    runs = 0;

    dm().Tbl_Totalen.close();
    dm().Tbl_Totalen.open();
    EXPECT_EQ(runs, 0) << "formed inside the notification of the opened record";
    shown->window->repaint();
    EXPECT_EQ(runs, 0) << "formed inside a paint";
    EXPECT_TRUE(dialogs.messages.empty()) << texts();

    QCoreApplication::processEvents();
    EXPECT_GE(runs, 1);
    ASSERT_EQ(dialogs.messages.size(), 1u) << texts();
    EXPECT_EQ(dialogs.messages[0].kind, Kind::SystemMessage);
    EXPECT_EQ(dialogs.messages[0].text.rfind("Fout: Berekening in calcfield\n", 0), 0u) << dialogs.messages[0].text;
    EXPECT_EQ(shown->control<ui::DataEdit>("DBEdit8")->text(), QString());
    dm().Tbl_Totalen.onCalcFields = calculate;
}

// The monument reminder comes when 2 is stored in the category, not from inside its validation,
// where the record holds a value not yet accepted and a message box would paint it.
TEST_F(QuietPaintingTest, TheMonumentReminderComesOnceTheCategoryIsStored) {
    open();
    auto* grid = shown->control<ui::DataGrid>("DBGrid_Inkomsten");
    grid->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    grid->setSelectedIndex(0);
    bool stored = false;
    dialogs.onMessage = [&] {
        stored = dm().Tbl_WoningInkomsten.isModified() && dm().Tbl_WoningInkomstenCAT->asInteger() == 2;
    };

    grid->showEditor();
    QCoreApplication::processEvents();
    grid->cellEditor()->selectAll();
    QTest::keyClick(grid->cellEditor(), Qt::Key_2);
    QTest::keyClick(grid->cellEditor(), Qt::Key_Tab);
    QCoreApplication::processEvents();

    ASSERT_EQ(dialogs.messages.size(), 1u) << texts();
    EXPECT_EQ(dialogs.messages[0].kind, Kind::Information);
    EXPECT_EQ(dialogs.messages[0].text, "Vergeet niet eventueel de PGA :\n\rAftrek monumenten woning in te vullen !\n\r");
    EXPECT_TRUE(stored) << "shown before the category was stored";
    dm().Tbl_WoningInkomsten.cancel();
}

}  // namespace
}  // namespace woning::testing
