// Typing and focus outside the grids' own rules: the key filters of the input edits, their focus
// colours, Enter as a step to the next field, and the overview amounts that pass the focus on.
#include "WindowFixture.h"
#include "engine/Dataset.h"
#include "ui/DataEdit.h"
#include "ui/DataGrid.h"
#include "ui/KeyFilters.h"

namespace woning::testing {
namespace {

// Adds nothing to the fixture and serves to group the window tests under their own name. The
// filter test that follows needs no window and is a plain TEST.
class FieldEntryTest : public WindowFixture {};

TEST(AmountKeyFilterTest, IsTheWholeNumberFilterThatAlsoKeepsCommaAndFullStop) {
    // Both filters change the character in place, so each gets its own copy of the code. The
    // amount filter must give the same result as the whole number filter, except that ',' and '.'
    // come through unchanged.
    for (char16_t c = 0; c < 0x250; ++c) {
        QChar whole(c);
        ui::wholeNumberKeyFilter(whole);
        QChar amount(c);
        ui::amountKeyFilter(amount);
        const bool separator = c == u',' || c == u'.';
        EXPECT_EQ(amount.unicode(), separator ? c : whole.unicode()) << "code " << int(c);
    }
}

// Letters are dropped while typing and the rest closes up: "12a5" becomes "125" and "1e3" becomes
// "13", so an exponent cannot be entered.
TEST_F(FieldEntryTest, EachInputEditTakesWhatItsKeyFilterLets) {
    struct Case {
        int page;
        const char* edit;
        const char* typed;
        const char* shown;
    } cases[] = {
        {2, "DBEdit4", "12a5", "125"},
        {2, "DBEdit4", "12,5", "12,"},
        {3, "DBEditBijleen_Aandeel_EW_Nieuw", "12,5", "12,5"},
        {3, "DBEditBijleen_EW_Schuld_Oud", "1e3", "13"},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        window().setActivePage(c.page);
        focus(c.edit);
        auto* edit = control<ui::DataEdit>(c.edit);
        // Replaces the value from the record, so the text compared below comes from the typed keys
        // alone.
        edit->selectAll();
        type(c.typed);
        EXPECT_EQ(edit->text(), c.shown);
        // Undoes the typed text before the next case changes page and moves the focus away from
        // this edit.
        edit->reset();
    }
}

TEST_F(FieldEntryTest, AnInputEditIsBlueWhileItHasTheFocusAndWhiteAfter) {
    open();
    window().setActivePage(2);
    auto* edit = control<ui::DataEdit>("DBEdit3");
    // Read before the edit gets the focus. It must differ from the focus blue, or the colour
    // change could not be seen.
    const QColor designBackground = edit->backgroundColor();
    EXPECT_NE(designBackground, QColor(0x00, 0x80, 0xC0));
    focus("DBEdit3");
    EXPECT_EQ(edit->backgroundColor(), QColor(0x00, 0x80, 0xC0));
    EXPECT_EQ(edit->textColor(), QColor(Qt::white));
    focus("DBEdit5");
    EXPECT_EQ(edit->backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(edit->textColor(), QColor(Qt::black));
}

// The step follows the tab order of the page and not the numbers in the names: DBEdit4 leads to
// DBEdit3, and DBEdit1 goes round to DBEdit4 again.
TEST_F(FieldEntryTest, EnterStepsToTheNextTabStopOfThePageAndWrapsFromTheLast) {
    struct Case {
        int page;
        const char* from;
        const char* to;
    } cases[] = {
        {2, "DBEdit4", "DBEdit3"},
        {2, "DBEdit5", "DBLookupComboBox1"},
        {2, "DBEdit1", "DBEdit4"},
        {3, "DBEditBijleen_Aandeel_EW_Oud", "DBEditBijleen_Aankoopprijs_EW_Nieuw"},
        {3, "DBEditBijleen_EW_Reserve_Eindjaar", "DBEditBijleen_EWR_Verleden"},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        window().setActivePage(c.page);
        focus(c.from);
        const QString before = control<ui::DataEdit>(c.from)->text();
        key(Qt::Key_Return);
        EXPECT_EQ(focusName(), c.to);
        EXPECT_EQ(control<ui::DataEdit>(c.from)->text(), before) << "the Enter itself is discarded";
    }
}

TEST_F(FieldEntryTest, EnterOnAGridSelectsTheNextColumnAndAfterTheLastAppendsARow) {
    open();
    focus("DBGrid_Inkomsten");
    auto* grid = control<ui::DataGrid>("DBGrid_Inkomsten");
    grid->setSelectedIndex(2);
    key(Qt::Key_Return);
    EXPECT_EQ(grid->selectedIndex(), 3);
    // Moving from column 2 to 3 opens nothing: the dataset is still browsing. A new row is started
    // from the last column, in the second half of this test.
    EXPECT_EQ(dm().Tbl_WoningInkomsten.state(), engine::DatasetState::Browse);

    // The step may have opened the editor of the new cell. It is closed first, because an Enter
    // typed there would move the focus on instead of reaching the grid.
    if (grid->editorMode()) key(Qt::Key_Escape);
    grid->setFocus(Qt::OtherFocusReason);
    selectDwellingColumn(grid->gridColumnCount() - 1);
    key(Qt::Key_Return);
    EXPECT_EQ(dm().Tbl_WoningInkomsten.state(), engine::DatasetState::Insert);
    EXPECT_EQ(grid->selectedIndex(), 0) << "the new row starts in the first column";
}

TEST_F(FieldEntryTest, EnterInAGridsCellEditorIsDiscardedAndTheFocusGoesToTheNextTabStop) {
    open();
    focus("DBGrid_Inkomsten");
    auto* grid = control<ui::DataGrid>("DBGrid_Inkomsten");
    grid->setSelectedIndex(2);
    grid->showEditor();
    QCoreApplication::processEvents();
    // The Enter must be sent to the cell editor; with the focus on the grid this would repeat the
    // column step of the previous test.
    ASSERT_EQ(QApplication::focusWidget(), grid->cellEditor());
    type("X");
    key(Qt::Key_Return);
    // The grid is the only tab stop of its page: the step wraps to the grid itself.
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(grid->selectedIndex(), 2) << "no column step: the Enter never reached the grid";
}

TEST_F(FieldEntryTest, AClickOnAnOverviewAmountLeavesTheFocusOnThePageControlButASumLineEditTakesIt) {
    open();
    clickTab(4);
    for (const char* amount : {"DBEdit8", "DBEdit9", "DBEdit11", "DBEdit13", "DBEdit20"}) {
        QTest::mouseClick(control(amount), Qt::LeftButton);
        // Lets any queued focus change finish before the focus is read.
        QCoreApplication::processEvents();
        EXPECT_TRUE(hasFocus("PageControl1")) << amount;
    }
    // The contrast to the loop above: this edit is on the same page but accepts input, so it keeps
    // the focus it is given.
    QTest::mouseClick(control("DBLineEdit1"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(focusName(), "DBLineEdit1");
}

}  // namespace
}  // namespace woning::testing
