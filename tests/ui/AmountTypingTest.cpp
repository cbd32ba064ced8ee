// Amounts of money as a preparer types them: whole euros, a decimal comma out of habit, the
// thousands dots of the shown value, and what is left when the digits are deleted.
#include "WindowFixture.h"
#include "engine/Dataset.h"
#include "ui/DataEdit.h"
#include "ui/DataGrid.h"

#include <QLineEdit>

#include <functional>

namespace woning::testing {
namespace {

enum DwellingColumn { Cat, Woning, Omschrijving, Woz, Perc };
enum CostColumn { CostCat, CostOmschrijving, Saldo, Kosten };

class AmountTypingTest : public WindowFixture {
protected:
    // Where an amount is typed: a cell of a grid (the last row, where entering the grid puts the
    // cursor) or an input edit of a page. Opens its editor on the stored value, selected.
    struct Place {
        const char* name;
        int page;
        const char* control;  // a grid or an edit
        int column;           // of a grid
        const char* table;    // where the amount is stored, in the client's row shown last
        const char* field;
        const char* row;
    };
    static constexpr Place woz{"WOZ", 0, "DBGrid_Inkomsten", Woz, "Woning", "WOZ", " AND OMSCHRIJVING = 'Molenweg 3'"};
    static constexpr Place kosten{"KOSTEN", 1, "DBGrid_AftrekPosten", Kosten, "Woningaftr", "KOSTEN", ""};
    static constexpr Place verhuur{"DBEdit5", 2, "DBEdit5", 0, "Woningalg", "VERHUUR", ""};
    static constexpr Place kapitaal{"DBEdit4", 2, "DBEdit4", 0, "Woningalg", "KAPITAALVERZ", ""};
    static constexpr Place schuldOud{
        "DBEditBijleen_EW_Schuld_Oud", 3, "DBEditBijleen_EW_Schuld_Oud", 0, "Woningalg", "EW_SCHULD_OUD", ""};

    // The statement that reads what (an expression of the field) from the place's row.
    static std::string select(const Place& place, const std::string& what) {
        return "SELECT " + what + " FROM " + place.table + " WHERE ID = ?" + place.row;
    }

    // The edit the typing goes into, with the stored value's edit text selected.
    QLineEdit* openAt(const Place& place) {
        window().setActivePage(place.page);
        QCoreApplication::processEvents();
        focus(place.control);
        if (auto* grid = qobject_cast<ui::DataGrid*>(control(place.control))) {
            // The dwelling grid's way out of the category column leads through the description.
            if (grid->selectedIndex() == Cat) grid->setSelectedIndex(Omschrijving);
            grid->setSelectedIndex(place.column);
            key(Qt::Key_F2);
            return grid->cellEditor();
        }
        auto* edit = control<ui::DataEdit>(place.control);
        edit->selectAll();
        return edit;
    }

    // Posts what was typed: leaving the page posts every table being edited.
    void post(const Place& place) {
        key(Qt::Key_Tab);
        clickTab(place.page == 4 ? 0 : 4);
    }
};

TEST_F(AmountTypingTest, ADecimalCommaEndsTheWholeEurosOfAnAmount) {
    struct Case {
        const Place& place;
        const char* typed;
        const char* shown;
        double stored;
    } cases[] = {
        {woz, "9800,50", "9800,", 9800},
        {woz, "9.800", "9800", 9800},
        {woz, "9.800,50", "9800,", 9800},
        {woz, "2a9b0.000x", "290000", 290000},
        {kosten, "9800,50", "9800,", 9800},
        {kosten, "-250,75", "-250,", -250},
        {kosten, "1,2,3", "1,", 1},
        {kosten, "98,-", "98,", 98},
        {verhuur, "9.800,50", "9800,", 9800},
        {kapitaal, "12345,99", "12345,", 12345},
        {schuldOud, "150.000,01", "150000,", 150000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.place.name << " " << c.typed);
        open();
        QLineEdit* edit = openAt(c.place);
        ASSERT_NE(edit, nullptr);
        type(c.typed);
        EXPECT_EQ(edit->text(), c.shown);
        post(c.place);
        EXPECT_TRUE(shown->dialogs.messages.empty()) << shown->dialogs.texts().front();
        EXPECT_EQ(db.queryDouble(select(c.place, c.place.field), {id()}), c.stored);
        shown.reset();
        seedRows();
    }
}

// The comma goes only where it ends what was typed: before other text it would make cents of
// digits typed earlier. Backspace takes it away again.
TEST_F(AmountTypingTest, TheCommaPassesOnceAtTheEndOfTheTextAndOnlyBackspaceAfterIt) {
    struct Case {
        const char* typed;
        std::function<void()> then;
        const char* more;
        const char* shown;
    };
    const auto home = [this] { key(Qt::Key_Home); };
    const auto back = [this] { key(Qt::Key_Backspace); };
    const auto nothing = [] {};
    const Case cases[] = {
        {"9800", home, ",", "9800"}, {"9800", home, "1", "19800"},    {"98,", home, "1", "198,"},
        {"98,", back, "5", "985"},   {"98,", nothing, ",5-%", "98,"}, {",", nothing, "50", ","},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.typed << " then " << c.more);
        QLineEdit* edit = openAt(kosten);
        type(c.typed);
        c.then();
        type(c.more);
        EXPECT_EQ(edit->text(), c.shown);
        key(Qt::Key_Escape);
        dm().Tbl_Woningaftr.cancel();
    }
}

// Percentages keep the whole-number filter: "12,5" is 125 there, which the rule refuses.
TEST_F(AmountTypingTest, APercentageTypedWithACommaIsReadWithoutItAndRefusedAbove100) {
    open();
    focus("DBGrid_Inkomsten");
    selectDwellingColumn(Perc);
    auto* grid = control<ui::DataGrid>("DBGrid_Inkomsten");
    key(Qt::Key_F2);
    grid->cellEditor()->selectAll();
    type("12,5");
    EXPECT_EQ(grid->cellEditor()->text(), "125");
    key(Qt::Key_Tab);
    ASSERT_EQ(shown->dialogs.messages.size(), 1u);
    EXPECT_EQ(shown->dialogs.messages[0].text, "Percentage gerechtigdheid kan niet groter dan 100 % zijn.");
    EXPECT_NE(dm().Tbl_WoningInkomstenPERC_GERECHT->asInteger(), 125);
}

// "250.000" with its digits deleted leaves the thousands dot alone: an empty amount, no message.
TEST_F(AmountTypingTest, AThousandsDotLeftAloneInAGroupedAmountIsAnEmptyValue) {
    for (const Place* place : {&woz, &kosten, &kapitaal}) {
        SCOPED_TRACE(place->name);
        open();
        QLineEdit* edit = openAt(*place);
        ASSERT_TRUE(edit->text().contains(u'.')) << edit->text().toStdString();
        key(Qt::Key_Home);
        while (!edit->text().startsWith(u'.')) key(Qt::Key_Delete);
        key(Qt::Key_End);
        while (!edit->text().endsWith(u'.')) key(Qt::Key_Backspace);
        ASSERT_EQ(edit->text(), ".");
        post(*place);
        EXPECT_TRUE(shown->dialogs.messages.empty()) << shown->dialogs.texts().front();
        EXPECT_EQ(db.queryInt(select(*place, std::string(place->field) + " IS NULL"), {id()}), 1) << "stored empty";
        shown.reset();
        seedRows();
    }
}

}  // namespace
}  // namespace woning::testing
