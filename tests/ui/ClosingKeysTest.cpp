// Closing the window as a user does, by F12 or the close box: a client opened and closed at once
// gets no rows, and on a database that may only be read the window closes in one or two keys.
#include "WindowFixture.h"
#include "data/TotalsMarks.h"
#include "ui/DataGrid.h"
#include "ui/GridCellEditor.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QtTest/qtestspontaneevent.h>

namespace woning::testing {
namespace {

using Kind = ScriptedDialogs::Kind;

enum class Way { F12, CloseBox };

class ClosingKeysTest : public WindowFixture {
protected:
    ~ClosingKeysTest() override { db.exec("PRAGMA query_only = 0"); }

    void closeBy(Way way) {
        if (way == Way::F12) {
            key(Qt::Key_F12);
            return;
        }
        // What the window system delivers for a click on the close box (or Alt+F4): a
        // spontaneous close event; notify() keeps the flag that sendEvent() would clear.
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        QCoreApplication::instance()->notify(&window(), &close);
        QCoreApplication::processEvents();
    }
    void typeDescription(const char* text) {
        focus("DBGrid_Inkomsten");
        auto* grid = control<ui::DataGrid>("DBGrid_Inkomsten");
        dm().Tbl_WoningInkomsten.first();
        selectDwellingColumn(2);
        grid->showEditor();
        QCoreApplication::processEvents();
        grid->cellEditor()->selectAll();
        type(text);
    }
};

TEST_F(ClosingKeysTest, AClientOpenedAndClosedAtOnceGetsNoRowsOnEitherGridPage) {
    struct Case {
        const char* name;
        int page;
        Way way;
    } cases[] = {
        {"EW forfait, F12", 0, Way::F12},
        {"Rente / Kosten, F12", 1, Way::F12},
        {"EW forfait, close box", 0, Way::CloseBox},
        {"Rente / Kosten, close box", 1, Way::CloseBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client = db.addClient("Bakker, P.");
        db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL) VALUES (?, 100)", {id()});
        open();
        if (c.page != 0) clickTab(c.page);
        ASSERT_EQ(page(), c.page);

        closeBy(c.way);

        EXPECT_FALSE(window().isVisible());
        EXPECT_TRUE(shown->dialogs.messages.empty()) << shown->dialogs.messages.front().text;
        EXPECT_EQ(rows("Woning"), 0);
        EXPECT_EQ(rows("Woningaftr"), 0);
        shown.reset();
    }
}

TEST_F(ClosingKeysTest, OnADatabaseThatMayOnlyBeReadTheWindowClosesInOneOrTwoKeys) {
    struct Case {
        const char* name;
        const char* typed;  // into the first dwelling's description; null: nothing
        Way way;
    } cases[] = {
        {"nothing typed, F12", nullptr, Way::F12},
        {"nothing typed, close box", nullptr, Way::CloseBox},
        {"a description typed, F12 and OK", "Dorpsweg 8", Way::F12},
        {"a description typed, close box and OK", "Dorpsweg 8", Way::CloseBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A close on a database that takes writes brings the totals and host totals up to date first.
        open();
        data::InkomstenTotalsCurrent = false;
        data::AftrekTotalsCurrent = false;
        key(Qt::Key_F12);
        ASSERT_FALSE(window().isVisible());
        shown.reset();
        open();
        db.exec("PRAGMA query_only = 1");
        if (c.typed) typeDescription(c.typed);

        closeBy(c.way);

        EXPECT_FALSE(window().isVisible());
        if (!c.typed) {
            EXPECT_TRUE(shown->dialogs.messages.empty()) << shown->dialogs.messages.front().text;
        } else {
            // The second key is the question's OK.
            ASSERT_EQ(shown->dialogs.messages.size(), 1u) << shown->dialogs.messages.back().text;
            EXPECT_EQ(shown->dialogs.messages[0].kind, Kind::Confirm);
            EXPECT_EQ(shown->dialogs.messages[0].text.rfind("Uw invoer in tabel Woning kan niet worden opgeslagen: ",
                                                            0),
                      0u)
                << shown->dialogs.messages[0].text;
        }
        db.exec("PRAGMA query_only = 0");
        EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM Woning WHERE ID = ? AND OMSCHRIJVING = 'Dorpsweg 8'", {id()}), 0);
        shown.reset();
    }
}

}  // namespace
}  // namespace woning::testing
