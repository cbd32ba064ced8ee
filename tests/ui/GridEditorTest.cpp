// The one cell editor of a grid stands over the cursor cell whenever it is shown, and Tab moves
// one column whether it is open or not.
#include "GridWindowFixture.h"
#include "ui/GridCellEditor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScrollBar>

#include <functional>

namespace woning::testing {
namespace {

using GridEditorTest = GridWindowTest;

// Where the editor stands against the cell of the dataset's current row in the selected column.
::testing::AssertionResult overCurrentCell(ui::DataGrid* grid) {
    // A null or hidden editor fails here, before its geometry is read, so a stale position of a
    // closed editor can't pass.
    QLineEdit* editor = grid->cellEditor();
    if (!editor || !editor->isVisible()) return ::testing::AssertionFailure() << "the editor is not shown";
    // The expected cell comes from the dataset's row and the selected column, not from the grid's
    // own currentIndex(), so a grid cursor that lags behind the dataset shows up as a failure.
    const QModelIndex current = grid->model()->index(grid->dataset()->currentRow(), grid->selectedIndex());
    const QRect cell = grid->visualRect(current);
    const QRect at = editor->geometry();
    const QPoint offset = at.center() - cell.center();
    // The editor must lie wholly inside the cell, with the centres at most 2 pixels apart, x and y
    // offsets added. In a cell 100 wide an editor of 97 passes and one of 96 fails. Height has no
    // limit of its own beyond containment and the centre.
    if (cell.contains(at) && offset.manhattanLength() <= 2 && at.width() >= cell.width() - 3) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "editor at (" << at.x() << "," << at.y() << " " << at.width() << "x"
                                         << at.height() << "), cell (" << cell.x() << "," << cell.y() << " "
                                         << cell.width() << "x" << cell.height() << ")";
}

// The steps form one sequence on one grid: each starts from the cursor, column widths and editor
// the step before it left. The later steps only move the layout and open nothing themselves, so
// they depend on the F2 of the column change.
TEST_F(GridEditorTest, TheEditorStandsOverTheCurrentCellWheneverItIsShown) {
    ASSERT_TRUE(shown->active);
    struct Case {
        const char* what;
        std::function<void(ui::DataGrid*)> step;
    };
    const Case cases[] = {
        {"the first edit of the window: a character typed into the grid", [](ui::DataGrid*) { type("1"); }},
        {"a click on a WOZ cell of another row, then a digit",
         [](ui::DataGrid* g) {
             // Escape ends the edit of the first step, so the digit after the click has to bring
             // up the editor in the new cell.
             key(Qt::Key_Escape);
             click(g, 0, 3);
             type("5");
         }},
        {"a column change while it is open",
         [](ui::DataGrid*) {
             key(Qt::Key_Tab);
             key(Qt::Key_F2);
         }},
        {"a column border dragged wider",
         [](ui::DataGrid* g) {
             // Column 2 lies left of the cursor column, which the click on column 3 and the Tab
             // have moved further right. Widening it shifts the edited cell without changing that
             // cell's own width.
             g->setColumnWidth(2, g->columnWidth(2) + 60);
             QCoreApplication::processEvents();
         }},
        {"scrolled sideways",
         [](ui::DataGrid* g) {
             g->setColumnWidth(2, 500);
             // The view has to lay out the 500 pixel column first, since the scroll bar's maximum
             // read on the next line would otherwise still belong to the narrower columns.
             QCoreApplication::processEvents();
             g->horizontalScrollBar()->setValue(g->horizontalScrollBar()->maximum());
             QCoreApplication::processEvents();
         }},
        {"the rows made higher",
         [this](ui::DataGrid*) {
             shown->window->setGridRowHeights(28);
             QCoreApplication::processEvents();
         }},
        {"the window resized and laid out anew",
         [this](ui::DataGrid*) {
             shown->window->setClientSize(900, 640);
             QCoreApplication::processEvents();
         }},
    };
    ui::DataGrid* grid = focus(dwellings());
    for (const Case& c : cases) {
        c.step(grid);
        EXPECT_TRUE(overCurrentCell(grid)) << c.what;
    }
}

TEST_F(GridEditorTest, TheEditorFollowsTheRowsWhenTheyScrollUpAndDown) {
    const engine::Value id(std::int64_t{client});
    // Eighteen rows, two for each month, with periods that don't overlap: m = 2 gives 2013-02-01
    // to 2013-02-14 and 2013-02-15 to 2013-02-28. Stopping at 9 keeps the "2013-0" prefix a valid
    // month, and day 28 exists in February too.
    for (int m = 1; m <= 9; ++m)
        for (int half : {1, 2})
            db.exec(
                "INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT) "
                "VALUES (?, 1, ?, 100000, 100, ?, ?)",
                {id, engine::Value("Straat " + std::to_string(m)),
                 engine::Value("2013-0" + std::to_string(m) + (half == 1 ? "-01" : "-15")),
                 engine::Value("2013-0" + std::to_string(m) + (half == 1 ? "-14" : "-28"))});
    // The rows were inserted by SQL, past the dataset, which has to read its table again to see
    // them.
    dm().Tbl_WoningInkomsten.refresh();
    ui::DataGrid* grid = focus(dwellings());
    ASSERT_GT(grid->verticalScrollBar()->maximum(), 0) << "enough rows to scroll";
    place(grid, 0, 3);
    key(Qt::Key_F2);
    EXPECT_TRUE(overCurrentCell(grid)) << "the first row";
    for (int i = 0; i < 15; ++i) key(Qt::Key_Down);
    key(Qt::Key_F2);
    EXPECT_TRUE(overCurrentCell(grid)) << "a row that scrolled the grid";
    // Only the view scrolls; the cursor stays on the row the Down keys reached, which may now lie
    // below the visible part. That is why the check below compares positions instead of calling
    // overCurrentCell, which demands a visible editor.
    grid->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->cellEditor()->geometry().topLeft(),
              ui::GridCellEditor::editorRect(grid->visualRect(grid->currentIndex())).topLeft())
        << "scrolled back by the scroll bar";
}

TEST_F(GridEditorTest, TabAndShiftTabMoveOneColumnWithTheEditorOpenOrNot) {
    ASSERT_TRUE(shown->active);
    struct Case {
        bool costGrid;
        int from;
        bool back;
        int to;
    };
    // The dwelling rows are those of category 2, which skip no column.
    const Case cases[] = {
        {false, 0, false, 1}, {false, 1, false, 2}, {false, 2, false, 3}, {false, 3, false, 4},
        {false, 4, false, 5}, {false, 5, false, 6}, {false, 6, false, 7}, {false, 7, true, 6},
        {false, 5, true, 4},  {false, 3, true, 2},  {false, 1, true, 0},  {true, 0, false, 1},
        {true, 1, false, 2},  {true, 2, false, 3},  {true, 3, true, 2},   {true, 1, true, 0},
    };
    for (bool editorOpen : {false, true}) {
        for (const Case& c : cases) {
            ui::DataGrid* grid = focus(c.costGrid ? costs() : dwellings());
            const int row = c.costGrid ? 0 : rowOf(grid, 2, "Molenweg 3");
            place(grid, row, c.from);
            if (editorOpen) key(Qt::Key_F2);
            // Placing the cursor must leave the editor closed, also after a round that opened it.
            // Otherwise the closed rounds would silently repeat the open ones.
            ASSERT_EQ(grid->editorMode(), editorOpen);
            // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
            key(c.back ? Qt::Key_Backtab : Qt::Key_Tab, c.back ? Qt::ShiftModifier : Qt::NoModifier);
            const std::string what = std::string(c.costGrid ? "cost grid " : "dwelling grid ") +
                                     (editorOpen ? "editor open, " : "editor closed, ") + std::to_string(c.from) +
                                     (c.back ? " back" : " on");
            EXPECT_EQ(grid->selectedIndex(), c.to) << what;
            // The selected column and the view's current index are read separately, and both must
            // have moved.
            EXPECT_EQ(grid->currentIndex().column(), c.to) << what;
            EXPECT_EQ(grid->dataset()->currentRow(), row) << what;
            // Qt would by default let Tab pass the focus to another widget. The grid itself must
            // hold it, not the line edit, even while the editor is open.
            EXPECT_EQ(QApplication::focusWidget(), grid) << what;
        }
    }
}

TEST_F(GridEditorTest, TabPastTheLastColumnGoesToTheNextRowAndShiftTabBackToThePrevious) {
    ui::DataGrid* grid = focus(costs());
    struct Case {
        int row, column;
        bool back;
        int toRow, toColumn;
    };
    const Case cases[] = {
        {0, 3, false, 1, 0},  // on to the next line's first column, not round to the first line
        {1, 0, true, 0, 3},   // back to the previous line's last column
        {0, 0, true, 0, 0},   // the first line stays
    };
    for (const Case& c : cases) {
        place(grid, c.row, c.column);
        key(c.back ? Qt::Key_Backtab : Qt::Key_Tab, c.back ? Qt::ShiftModifier : Qt::NoModifier);
        const std::string what = std::to_string(c.row) + "," + std::to_string(c.column) + (c.back ? " back" : " on");
        EXPECT_EQ(grid->dataset()->currentRow(), c.toRow) << what;
        EXPECT_EQ(grid->selectedIndex(), c.toColumn) << what;
        EXPECT_EQ(QApplication::focusWidget(), grid) << what;
    }
    // From the last column of the last line: a new line, in the first column.
    place(grid, grid->dataset()->recordCount() - 1, 3);
    key(Qt::Key_Tab);
    EXPECT_EQ(dm().Tbl_Woningaftr.state(), engine::DatasetState::Insert);
    EXPECT_EQ(grid->selectedIndex(), 0);
    // The row being inserted already counts in rowCount(): after five lines it is row 5 of 6.
    EXPECT_EQ(grid->currentIndex().row(), grid->model()->rowCount() - 1);
}

TEST_F(GridEditorTest, TheEditorIsAlignedAsItsColumn) {
    struct Case {
        bool costGrid;
        int column;
        Qt::Alignment horizontal;
    };
    const Case cases[] = {{false, 0, Qt::AlignLeft},
                          {false, 3, Qt::AlignRight},
                          {false, 5, Qt::AlignHCenter},
                          {true, 0, Qt::AlignRight},
                          {true, 1, Qt::AlignLeft}};
    for (const Case& c : cases) {
        ui::DataGrid* grid = focus(c.costGrid ? costs() : dwellings());
        place(grid, c.costGrid ? 0 : rowOf(grid, 2, "Molenweg 3"), c.column);
        key(Qt::Key_F2);
        // The mask drops the vertical flags, so right-aligned and vertically centred text still
        // compares equal to AlignRight.
        EXPECT_EQ(grid->cellEditor()->alignment() & Qt::AlignHorizontal_Mask, c.horizontal)
            << (c.costGrid ? "cost grid " : "dwelling grid ") << c.column;
        key(Qt::Key_Escape);
    }
}

TEST_F(GridEditorTest, AValueTypedFieldByFieldLandsInItsOwnField) {
    ui::DataGrid* grid = focus(dwellings());
    place(grid, rowOf(grid, 2, "Molenweg 3"), 3);
    type("321000");
    key(Qt::Key_Tab);
    type("75");
    key(Qt::Key_Tab);
    // Nothing is posted here: the values are read from the fields of the record still being
    // edited, where each Tab has put the typed text.
    EXPECT_EQ(dm().Tbl_WoningInkomstenWOZ->asInteger(), 321000);
    EXPECT_EQ(dm().Tbl_WoningInkomstenPERC_GERECHT->asInteger(), 75);
    EXPECT_EQ(grid->selectedIndex(), 5);
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(shown->dialogs.messages.empty()) << shown->dialogs.texts().front();
}

// A description longer than its field stops at the field's length, typed or pasted, and the value
// typed after Tab lands in the next column: the field never refuses the text as a whole.
TEST_F(GridEditorTest, ADescriptionTypedOrPastedPastItsLengthKeepsItsFirstCharacters) {
    const std::string longText = "Burgemeester van Reenensingel 101 achter";  // 40 characters
    struct Case {
        const char* what;
        bool costGrid;
        bool pasted;
        std::size_t length;  // OMSCHRIJVING of the grid's table
    };
    const Case cases[] = {
        {"dwelling, typed", false, false, 30},
        {"dwelling, pasted", false, true, 30},
        {"cost line, typed", true, false, 60},
        {"cost line, pasted", true, true, 60},
    };
    for (const Case& c : cases) {
        ui::DataGrid* grid = focus(c.costGrid ? costs() : dwellings());
        const int column = c.costGrid ? 1 : 2;
        const std::string text = c.costGrid ? longText + " " + longText : longText;  // 81 for the cost line
        place(grid, c.costGrid ? 0 : rowOf(grid, 2, "Molenweg 3"), column);
        if (c.pasted) {
            QGuiApplication::clipboard()->setText(QString::fromStdString(text));
            key(Qt::Key_F2);  // opens the editor with its text selected
            // Ctrl+V as the X server sends it, with its control character.
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_V, QString(QChar(0x16)),
                                Qt::ControlModifier);
            QCoreApplication::processEvents();
        } else {
            type(text);
        }
        key(Qt::Key_Tab);
        type("7");
        key(Qt::Key_Tab);
        engine::Field* description =
            c.costGrid ? dm().Tbl_WoningaftrOMSCHRIJVING : dm().Tbl_WoningInkomstenOMSCHRIJVING;
        engine::Field* next = c.costGrid ? dm().Tbl_WoningaftrSALDO : dm().Tbl_WoningInkomstenWOZ;
        // The cut is exact, blanks included. At 30 the dwelling text ends in the space after
        // "Reenensingel"; at 60 the cost text keeps the first 40 characters, a space and
        // "Burgemeester van Re".
        EXPECT_EQ(description->asText(), text.substr(0, c.length)) << c.what;
        EXPECT_EQ(next->asInteger(), 7) << c.what;
        EXPECT_EQ(grid->selectedIndex(), column + 2) << c.what;
        EXPECT_TRUE(shown->dialogs.messages.empty()) << c.what << ": " << shown->dialogs.texts().front();
        key(Qt::Key_Escape);
        // Cancelling restores the old description. The next dwelling case looks its row up by
        // "Molenweg 3" and would not find it if the long text stayed.
        dm().Tbl_WoningInkomsten.cancel();
        dm().Tbl_Woningaftr.cancel();
    }
}

}  // namespace
}  // namespace woning::testing
