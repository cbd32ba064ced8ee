// The interest and costs grid: its keys, its Enter walk and leaving it.
#include "GridWindowFixture.h"
#include "ui/PageControl.h"

namespace woning::testing {
namespace {

// The positions of the grid's columns, counted from 0. The tests use them to place the cursor and
// to check where it lands, so a change in the grid's column order has to be made here too.
enum Column { Cat, Omschrijving, Saldo, Kosten };

using CostGridTest = GridWindowTest;

TEST_F(CostGridTest, EachColumnTakesOnlyItsKeys) {
    struct Case {
        int column;
        const char* typed;
        const char* shown;
    };
    // Typed key by key, "1.250,50" gives "1250,": the point is refused, the comma is taken, and
    // the digits after the comma are refused. The category takes 1 and 4 but not 0 or 5, and a
    // description starts with a capital.
    const Case cases[] = {
        {Cat, "1", "1"},       {Cat, "4", "4"},        {Cat, "5", ""},
        {Cat, "0", ""},        {Cat, "x", ""},         {Saldo, "1.250,50", "1250,"},
        {Kosten, "9,6", "9,"}, {Kosten, "-40", "-40"}, {Omschrijving, "lening b", "Lening b"},
    };
    for (const Case& c : cases) {
        ui::DataGrid* grid = focus(costs());
        // Ends any edit the previous case left open, so every case starts on a stored row.
        dm().Tbl_Woningaftr.cancel();
        place(grid, 0, c.column);
        key(Qt::Key_F2);
        grid->cellEditor()->clear();
        type(c.typed);
        EXPECT_EQ(grid->cellEditor()->text().toStdString(), c.shown) << "column " << c.column << ": " << c.typed;
        key(Qt::Key_Escape);
    }
}

TEST_F(CostGridTest, EnterWalksThroughTheLineAndAppendsAfterTheLastColumn) {
    ui::DataGrid* grid = focus(costs());
    place(grid, 0, Cat);
    key(Qt::Key_Return);
    EXPECT_EQ(grid->selectedIndex(), Omschrijving);
    EXPECT_TRUE(grid->editorMode()) << "in the description Enter reaches the grid, which opens the editor";
    // With the editor closed, the next Enter goes to the grid and moves on to the next column.
    grid->hideEditor();
    key(Qt::Key_Return);
    EXPECT_EQ(grid->selectedIndex(), Saldo);
    EXPECT_FALSE(grid->editorMode());
    key(Qt::Key_Return);
    EXPECT_EQ(grid->selectedIndex(), Kosten);
    key(Qt::Key_Return);
    EXPECT_EQ(dm().Tbl_Woningaftr.state(), engine::DatasetState::Insert);
    EXPECT_EQ(grid->selectedIndex(), Cat);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(grid->model()->rowCount() - 1, Cat));
    EXPECT_FALSE(grid->editorMode()) << "the category rule discards the Enter";
}

TEST_F(CostGridTest, ALineTypedByKeyboardIsPostedWhenTheGridIsLeft) {
    ui::DataGrid* grid = focus(costs());
    const engine::Value id(std::int64_t{client});
    while (grid->dataset()->currentRow() < grid->dataset()->recordCount() - 1) key(Qt::Key_Down);
    // The loop above stops on the last line, and one more Down from there starts a new one, with
    // the cursor in the category.
    key(Qt::Key_Down);
    type("1");
    key(Qt::Key_Tab);
    type("rabobank");
    key(Qt::Key_Tab);
    type("150000");
    key(Qt::Key_Tab);
    type("4800");
    // Taking the focus out of the grid is what posts the line. The last amount is still in the
    // cell editor at this point, so the query below also shows that it was taken over.
    shown->window->PageControl1->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(dm().Tbl_Woningaftr.state(), engine::DatasetState::Browse);
    EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM Woningaftr WHERE ID = ? AND CAT = 1 AND OMSCHRIJVING = 'Rabobank' "
                          "AND SALDO = 150000 AND KOSTEN = 4800",
                          {id}),
              1);
    EXPECT_TRUE(shown->dialogs.messages.empty()) << shown->dialogs.texts().front();
}

TEST_F(CostGridTest, TheExplanationAreaGivesTheFocusBackAndEnteringGoesToTheLastLine) {
    ui::DataGrid* grid = costs();
    shown->window->setActivePage(1);
    shown->window->PageControl1->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    // Puts the table on its first line, so that arriving on the last one is a visible move.
    dm().Tbl_Woningaftr.first();
    auto* memo = shown->control<ui::Memo>("Memo_Aftrek");
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(grid->dataset()->currentRow(), grid->dataset()->recordCount() - 1);
}

}  // namespace
}  // namespace woning::testing
