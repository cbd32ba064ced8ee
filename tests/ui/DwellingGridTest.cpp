// The dwelling grid as a user walks through it: defaults that fill themselves, the keys each
// column takes, the skip over the dwelling number, and what entering and leaving the grid do.
#include "GridWindowFixture.h"
#include "ui/PageControl.h"

namespace woning::testing {
namespace {

// Column positions counted from 0, in the order of the grid. The tests also calculate with them,
// as in the loop from Van to Forfait and in column + 1, so the order of the names matters as much
// as the names do.
enum Column { Cat, Woning, Omschrijving, Woz, Perc, Van, Tot, Forfait };

using DwellingGridTest = GridWindowTest;

TEST_F(DwellingGridTest, EnterWalksThroughANewRowFillingThePercentageAndThePeriod) {
    ASSERT_TRUE(shown->active);
    ui::DataGrid* grid = focus(dwellings());
    data::TDataModule1& d = dm();
    // Entering the grid went to the last row, so Down steps past it and starts a new one.
    key(Qt::Key_Down);
    ASSERT_EQ(d.Tbl_WoningInkomsten.state(), engine::DatasetState::Insert);
    // Filling the fields directly leaves the percentage and both dates empty. The walk below
    // therefore starts with nothing but its own defaults to show.
    d.Tbl_WoningInkomstenCAT->setText("1");
    d.Tbl_WoningInkomstenOMSCHRIJVING->setText("Dorpsstraat 5");
    d.Tbl_WoningInkomstenWOZ->setText("200000");
    grid->setSelectedIndex(Omschrijving);
    grid->setSelectedIndex(Woz);
    QCoreApplication::processEvents();
    ASSERT_FALSE(grid->editorMode());

    struct Step {
        int column;        // where Enter lands
        const char* perc;  // the three cells afterwards
        const char* van;
        const char* tot;
    };
    // A default is filled in when Enter lands on its column, not when it leaves. Landing on Perc
    // gives 100, on Van the first day of 2013 and on Tot the last. Landing on Forfait adds
    // nothing.
    const Step steps[] = {
        {Perc, "100", "", ""},
        {Van, "100", "01-01-2013", ""},
        {Tot, "100", "01-01-2013", "31-12-2013"},
        {Forfait, "100", "01-01-2013", "31-12-2013"},
    };
    for (const Step& s : steps) {
        key(Qt::Key_Return);
        EXPECT_EQ(grid->selectedIndex(), s.column);
        EXPECT_EQ(d.Tbl_WoningInkomstenPERC_GERECHT->asText(), s.perc) << "column " << s.column;
        EXPECT_EQ(d.Tbl_WoningInkomstenVAN->asText(), s.van) << "column " << s.column;
        EXPECT_EQ(d.Tbl_WoningInkomstenTOT->asText(), s.tot) << "column " << s.column;
    }
    EXPECT_TRUE(grid->editorMode()) << "in the computed column Enter reaches the grid and opens the editor";
    EXPECT_TRUE(shown->dialogs.messages.empty()) << shown->dialogs.texts().front();

    // The editor closed, the grid focused again: Enter in the last column appends a row, which
    // starts in the category column, where the Enter is discarded.
    grid->hideEditor();
    key(Qt::Key_Return);
    // The row must be in the database with its defaults, because appending the next row posts this
    // one first.
    EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM Woning WHERE ID = ? AND OMSCHRIJVING = 'Dorpsstraat 5' AND "
                          "VAN = '2013-01-01' AND TOT = '2013-12-31' AND PERC_GERECHT = 100 AND FORFAIT > 0",
                          {engine::Value(std::int64_t{client})}),
              1)
        << "posted with its notional rental value";
    EXPECT_EQ(d.Tbl_WoningInkomsten.state(), engine::DatasetState::Insert);
    EXPECT_EQ(grid->selectedIndex(), Cat);
    EXPECT_EQ(grid->currentIndex().column(), Cat);
    EXPECT_FALSE(grid->editorMode());
}

// A row being edited whose percentage and period are empty, the cursor in the given column.
class EmptyCellsTest : public GridWindowTest {
protected:
    ui::DataGrid* editedRowAt(int column) {
        // Written straight to the database without percentage and dates, because a row made
        // through the grid would pick up its defaults on the way. The table has to be refreshed
        // before rowOf() can find it. On return the row is merely browsed, and a test that needs
        // it in edit starts that itself.
        db.exec("INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ) VALUES (?, 1, 'Leeg 1', 90000)",
                {engine::Value(std::int64_t{client})});
        dm().Tbl_WoningInkomsten.refresh();
        ui::DataGrid* grid = focus(dwellings());
        place(grid, rowOf(grid, Omschrijving, "Leeg 1"), column);
        return grid;
    }
};

// Enter fills the cell it arrives at. The percentage that is left behind stays empty, even though
// the row is being edited.
TEST_F(EmptyCellsTest, EnterInThePercentageColumnFillsTheFromDateNotThePercentage) {
    ui::DataGrid* grid = editedRowAt(Perc);
    dm().Tbl_WoningInkomsten.edit();
    key(Qt::Key_Return);
    EXPECT_EQ(grid->selectedIndex(), Van);
    EXPECT_EQ(dm().Tbl_WoningInkomstenVAN->asText(), "01-01-2013");
    EXPECT_TRUE(dm().Tbl_WoningInkomstenPERC_GERECHT->isNull());
}

TEST_F(EmptyCellsTest, TabFromTheWozIntoAnEmptyPercentageFillsIt) {
    ui::DataGrid* grid = editedRowAt(Woz);
    // Typing puts the row into edit. That matters here, because the default of 100 is given to a
    // row being edited.
    type("95000");
    ASSERT_TRUE(grid->editorMode());
    key(Qt::Key_Tab);
    EXPECT_EQ(grid->selectedIndex(), Perc);
    EXPECT_EQ(dm().Tbl_WoningInkomstenWOZ->asInteger(), 95000);
    EXPECT_EQ(dm().Tbl_WoningInkomstenPERC_GERECHT->asText(), "100");
}

TEST_F(EmptyCellsTest, ARowOnlyBrowsedGetsNoDefaultFromItsFirstKey) {
    ui::DataGrid* grid = editedRowAt(Perc);
    ASSERT_EQ(dm().Tbl_WoningInkomsten.state(), engine::DatasetState::Browse);
    // The first key is what turns browsing into editing. At that moment the cell is still empty,
    // and a default of 100 filled in now would take the place of the 5 just typed.
    type("5");
    EXPECT_EQ(dm().Tbl_WoningInkomsten.state(), engine::DatasetState::Edit);
    EXPECT_EQ(grid->cellEditor()->text(), "5");
    // Typing on: the text in the editor is the cell's, so no default overwrites it.
    type("0");
    key(Qt::Key_Tab);
    EXPECT_EQ(dm().Tbl_WoningInkomstenPERC_GERECHT->asText(), "50");
    EXPECT_EQ(dm().Tbl_WoningInkomstenVAN->asText(), "01-01-2013") << "the next cell, now of a row being edited";
}

// The skip lands a move meant for the dwelling number in the description; a move to any other
// column, a click on the WOZ value among them, goes where it was asked.
TEST_F(DwellingGridTest, LeavingTheCategoryColumnSkipsTheDwellingNumberUnlessTheRowIsAMonument) {
    ASSERT_TRUE(shown->active);
    enum class Move { Tab, Right, Click };
    struct Case {
        const char* row;  // "" for a new row without category
        Move move;
        int clicked;  // the column a click is on
        int lands;
    };
    // Molenweg 3 is the monument of the list: Tab and Right go from Cat to Woning, column 1. For
    // Kerkstraat 12 and for a new row the same move lands in Omschrijving, column 2. A click on
    // Woz or Van is never redirected.
    const Case cases[] = {
        {"Kerkstraat 12", Move::Tab, 0, Omschrijving},
        {"Kerkstraat 12", Move::Right, 0, Omschrijving},
        {"Kerkstraat 12", Move::Click, Woning, Omschrijving},
        {"Kerkstraat 12", Move::Click, Woz, Woz},
        {"Kerkstraat 12", Move::Click, Van, Van},
        {"", Move::Tab, 0, Omschrijving},
        {"", Move::Right, 0, Omschrijving},
        {"", Move::Click, Woning, Omschrijving},
        {"", Move::Click, Woz, Woz},
        {"Molenweg 3", Move::Tab, 0, Woning},
        {"Molenweg 3", Move::Right, 0, Woning},
        {"Molenweg 3", Move::Click, Woning, Woning},
        {"Molenweg 3", Move::Click, Van, Van},
    };
    for (const Case& c : cases) {
        const char* how = c.move == Move::Tab ? "Tab" : c.move == Move::Right ? "Right" : "click";
        SCOPED_TRACE(::testing::Message() << '"' << c.row << "\" " << how << " " << c.clicked);
        ui::DataGrid* grid = focus(dwellings());
        dm().Tbl_WoningInkomsten.cancel();
        QCoreApplication::processEvents();
        if (*c.row) {
            place(grid, rowOf(grid, Omschrijving, c.row), Cat);
        } else {
            place(grid, grid->dataset()->recordCount() - 1, Cat);
            key(Qt::Key_Down);
        }
        ASSERT_EQ(grid->selectedIndex(), Cat);
        // Read after the row has been chosen or started, so that the check below also covers a new
        // row: the move may change the column but not the row.
        const int row = grid->dataset()->currentRow();
        int exits = 0;
        const ui::NotifyEvent handler = grid->onColExit;
        // Counts the event and then passes it on to the window's own handler, because that handler
        // belongs to the behaviour under test and must still run.
        grid->onColExit = [&](QWidget* sender) {
            ++exits;
            handler(sender);
        };
        switch (c.move) {
        case Move::Tab: key(Qt::Key_Tab); break;
        case Move::Right: key(Qt::Key_Right); break;
        case Move::Click: click(grid, row, c.clicked); break;
        }
        EXPECT_EQ(grid->selectedIndex(), c.lands);
        EXPECT_EQ(grid->currentIndex().column(), c.lands);
        EXPECT_EQ(grid->dataset()->currentRow(), row);
        EXPECT_EQ(exits, 1) << "no second event for a redirected move";
        // The lambda refers to exits and handler, which end with this turn of the loop. Left in
        // place, it would use them after they are gone.
        grid->onColExit = handler;
    }
}

// What is typed after the click goes into the cell clicked, never into the address.
TEST_F(DwellingGridTest, AValueTypedAfterAClickFromTheCategoryOnTheWozLandsInTheWoz) {
    ui::DataGrid* grid = focus(dwellings());
    const int row = rowOf(grid, Omschrijving, "Kerkstraat 12");
    place(grid, row, Cat);
    click(grid, row, Woz);
    type("999999");
    // Tab takes the typed text from the editor into the field, so the checks below read the stored
    // value.
    key(Qt::Key_Tab);
    EXPECT_EQ(dm().Tbl_WoningInkomstenWOZ->asInteger(), 999999);
    EXPECT_EQ(dm().Tbl_WoningInkomstenOMSCHRIJVING->asText(), "Kerkstraat 12");
    EXPECT_TRUE(shown->dialogs.messages.empty()) << shown->dialogs.texts().front();
}

// The rows are in the order of category and from date, so posting a row can move it. A click
// lands on the row that was under the pointer; a key steps from the posted row at its new place.
TEST_F(DwellingGridTest, AMoveThatPostsARowTheOrderMovesLandsWhereTheUserAsked) {
    const engine::Value id(std::int64_t{client});
    enum class Change { NewRow, EarlierRowLater };
    enum class Move { ClickSecondRow, Up, Down, TabPastTheLastColumn };
    struct Case {
        const char* how;
        Change change;
        Move move;
        const char* lands;
    };
    const Case cases[] = {
        // Typed last, "Noord" from 01-02 is the second row once posted.
        {"a new row, a click", Change::NewRow, Move::ClickSecondRow, "Dorpsweg 8"},
        {"a new row, Up", Change::NewRow, Move::Up, "Kerkstraat 12"},
        // From 01-04 Kerkstraat 12 goes behind Dorpsweg 8.
        {"a changed row, a click", Change::EarlierRowLater, Move::ClickSecondRow, "Dorpsweg 8"},
        {"a changed row, Down", Change::EarlierRowLater, Move::Down, "Molenweg 3"},
        {"a changed row, Tab", Change::EarlierRowLater, Move::TabPastTheLastColumn, "Molenweg 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        dm().Tbl_WoningInkomsten.cancel();
        // Every case starts from the same three rows, ordered by from date and category:
        // Kerkstraat 12, Dorpsweg 8 and Molenweg 3. This removes "Noord" from an earlier case, and
        // the next statement resets the date that a changed-row case moved.
        db.exec("DELETE FROM Woning WHERE ID = ? AND OMSCHRIJVING NOT IN ('Kerkstraat 12', 'Molenweg 3')", {id});
        db.exec("UPDATE Woning SET VAN = '2013-01-01' WHERE ID = ? AND OMSCHRIJVING = 'Kerkstraat 12'", {id});
        db.exec(
            "INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT) "
            "VALUES (?, 1, 'Dorpsweg 8', 300000, 100, '2013-03-01', '2013-12-31')",
            {id});
        dm().Tbl_WoningInkomsten.refresh();
        ui::DataGrid* grid = focus(dwellings());
        ASSERT_EQ(rowOf(grid, Omschrijving, "Dorpsweg 8"), 1);
        if (c.change == Change::NewRow) {
            place(grid, 2, Cat);
            key(Qt::Key_Down);
            // One text for each column the cursor visits. After category 1 the Tab skips the
            // dwelling number, so "noord" goes into the description. The empty text accepts the
            // percentage as it is, and 010213 is the from date.
            for (const char* typed : {"1", "noord", "150000", "", "010213"}) {
                type(typed);
                key(Qt::Key_Tab);
            }
            type("300613");
            ASSERT_EQ(grid->currentIndex().row(), 3) << "typed after the stored rows";
        } else {
            place(grid, 0, Van);
            type("010413");
        }
        ASSERT_EQ(grid->selectedIndex(), c.change == Change::NewRow ? Tot : Van);
        switch (c.move) {
        // Row 1 is Dorpsweg 8 when the mouse is pressed. Posting moves it to row 2 behind "Noord",
        // or to row 0 before Kerkstraat 12. The click must follow the row and not the number.
        case Move::ClickSecondRow: click(grid, 1, Omschrijving); break;
        // Once posted, "Noord" is row 1, so Up leads to row 0, Kerkstraat 12. Counted from its old
        // place at row 3, Up would have ended elsewhere.
        case Move::Up: key(Qt::Key_Up); break;
        case Move::Down: key(Qt::Key_Down); break;
        case Move::TabPastTheLastColumn:
            // Three Tabs: from Van to Tot, on to Forfait, and out of the last column. The third
            // one posts the row and goes to the row after its new place.
            for (int column = Van; column <= Forfait; ++column) key(Qt::Key_Tab);
            break;
        }
        EXPECT_TRUE(shown->dialogs.messages.empty()) << shown->dialogs.texts().front();
        EXPECT_EQ(dm().Tbl_WoningInkomsten.state(), engine::DatasetState::Browse);
        const char* posted = c.change == Change::NewRow ? "Noord" : "Kerkstraat 12";
        EXPECT_EQ(rowOf(grid, Omschrijving, posted), 1) << "posted, in its place in the order";
        // The table and the grid each keep a current row. Both are compared, since a reordering
        // could leave the highlight on a different row from the one being worked on.
        EXPECT_EQ(dm().Tbl_WoningInkomstenOMSCHRIJVING->asText(), c.lands) << "the current record";
        EXPECT_EQ(cell(grid, grid->currentIndex().row(), Omschrijving), c.lands) << "the highlighted row";
    }
}

TEST_F(DwellingGridTest, TheCategoryColumnTakesOnlyItsCategoriesAndNumbersOnlyDigits) {
    struct Case {
        int column;
        const char* typed;
        const char* shown;
    };
    // Each column filters keys by its own rule. For the WOZ value "12,5" becomes "12,", as the
    // comma is taken but not the digit after it. The percentage and the dwelling number refuse the
    // comma itself, so "12,5" becomes "125" and "1,5" becomes "15".
    const Case cases[] = {
        {Cat, "1", "1"},     {Cat, "2", "2"},       {Cat, "3", ""},        {Cat, "a", ""},
        {Cat, "0", ""},      {Woz, "12a5", "125"},  {Woz, "12,5", "12,"},  {Woz, "1e3", "13"},
        {Woning, "x7", "7"}, {Woning, "1,5", "15"}, {Perc, "12,5", "125"},
    };
    for (const Case& c : cases) {
        ui::DataGrid* grid = focus(dwellings());
        dm().Tbl_WoningInkomsten.cancel();
        place(grid, rowOf(grid, Omschrijving, "Molenweg 3"), c.column);
        key(Qt::Key_Delete);  // nothing: the editor is not open
        key(Qt::Key_F2);
        // Starts from an empty editor, so the text compared below consists of the accepted keys
        // alone.
        grid->cellEditor()->clear();
        type(c.typed);
        EXPECT_EQ(grid->cellEditor()->text().toStdString(), c.shown) << "column " << c.column << ": " << c.typed;
        key(Qt::Key_Escape);
    }
    // Backspace passes the category rule.
    ui::DataGrid* grid = focus(dwellings());
    place(grid, rowOf(grid, Omschrijving, "Molenweg 3"), Cat);
    type("1");
    key(Qt::Key_Backspace);
    EXPECT_EQ(grid->cellEditor()->text(), "");
}

TEST_F(DwellingGridTest, TheFirstLetterOfAFreshlyOpenedDescriptionIsCapitalised) {
    ui::DataGrid* grid = focus(dwellings());
    key(Qt::Key_Down);
    grid->setSelectedIndex(Omschrijving);
    type("amsterdam");
    EXPECT_EQ(grid->cellEditor()->text(), "Amsterdam");
    // Moves the cursor to before the final m, so the x is added inside the word and the editor is
    // no longer fresh.
    key(Qt::Key_Left);
    type("x");
    EXPECT_EQ(grid->cellEditor()->text(), "Amsterdaxm") << "a letter typed later stays as typed";
    key(Qt::Key_Tab);
    EXPECT_EQ(dm().Tbl_WoningInkomstenOMSCHRIJVING->asText(), "Amsterdaxm");
}

TEST_F(DwellingGridTest, EnteringTheGridGoesToTheLastRowAndTheExplanationAreaGivesTheFocusBack) {
    ui::DataGrid* grid = dwellings();
    shown->window->PageControl1->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    // Entering the grid must move the table itself, so the table first goes to the other end.
    dm().Tbl_WoningInkomsten.first();
    focus(grid);
    EXPECT_EQ(grid->dataset()->currentRow(), grid->dataset()->recordCount() - 1);
    auto* memo = shown->control<ui::Memo>("Memo_Inkomsten");
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), grid);
    // Kept to show that the q typed next does not reach the explanation, as the focus is back in
    // the grid.
    const QStringList before = memo->lines();
    type("q");
    EXPECT_EQ(memo->lines(), before) << "nothing typed into the explanation area";
}

TEST_F(DwellingGridTest, LeavingTheGridPostsAChangedRowAndDropsAnUntouchedNewOne) {
    ui::DataGrid* grid = focus(dwellings());
    const engine::Value id(std::int64_t{client});
    place(grid, rowOf(grid, Omschrijving, "Kerkstraat 12"), Omschrijving);
    place(grid, rowOf(grid, Omschrijving, "Kerkstraat 12"), Woz);
    type("300000");
    shown->window->PageControl1->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(dm().Tbl_WoningInkomsten.state(), engine::DatasetState::Browse);
    EXPECT_EQ(db.queryDouble("SELECT WOZ FROM Woning WHERE ID = ? AND OMSCHRIJVING = 'Kerkstraat 12'", {id}), 300000);
    // 745 is the amount stored before the change. A different one shows that posting the new WOZ
    // value also computed the rental value again.
    EXPECT_NE(db.queryDouble("SELECT FORFAIT FROM Woning WHERE ID = ? AND OMSCHRIJVING = 'Kerkstraat 12'", {id}), 745)
        << "the notional rental value computed anew";
    EXPECT_TRUE(dm().Tbl_Totalen.isOpen());

    focus(grid);
    key(Qt::Key_Down);
    ASSERT_EQ(dm().Tbl_WoningInkomsten.state(), engine::DatasetState::Insert);
    shown->window->PageControl1->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(dm().Tbl_WoningInkomsten.state(), engine::DatasetState::Browse);
    EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM Woning WHERE ID = ?", {id}), 2);
    // The unsaved line must leave the grid as well as the table, or an empty row would stay on the
    // screen.
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_TRUE(shown->dialogs.messages.empty()) << shown->dialogs.texts().front();
}

TEST_F(DwellingGridTest, ANewRowStartsInTheCategoryColumnHoweverItIsMade) {
    struct Case {
        const char* how;
        std::function<void(ui::DataGrid*)> make;
    };
    const Case cases[] = {
        {"appended by code, as Nieuw does", [this](ui::DataGrid*) { dm().Tbl_WoningInkomsten.append(); }},
        {"Enter in the last column",
         [](ui::DataGrid* g) {
             g->setSelectedIndex(Forfait);
             key(Qt::Key_Return);
         }},
        {"a click below the last row",
         [](ui::DataGrid* g) {
             const QRect last = g->visualRect(g->model()->index(g->model()->rowCount() - 1, Van));
             // Three row heights below the middle of the last row lies the empty area under the
             // rows, where a click starts a new one.
             QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, last.center() + QPoint(0, 3 * last.height()));
         }},
    };
    for (const Case& c : cases) {
        ui::DataGrid* grid = focus(dwellings());
        // Drops the new row that the previous case started, so each way of making one begins from
        // the stored rows.
        dm().Tbl_WoningInkomsten.cancel();
        place(grid, 0, Omschrijving);
        // Starts away from the category column, so that being there afterwards is the work of the
        // new row.
        place(grid, 0, Woz);
        c.make(grid);
        QCoreApplication::processEvents();
        EXPECT_EQ(dm().Tbl_WoningInkomsten.state(), engine::DatasetState::Insert) << c.how;
        EXPECT_EQ(grid->selectedIndex(), Cat) << c.how;
        EXPECT_EQ(grid->currentIndex(), grid->model()->index(grid->model()->rowCount() - 1, Cat)) << c.how;
    }
}

TEST_F(DwellingGridTest, AMonumentTypedFieldByFieldKeepsItsDwellingNumber) {
    ui::DataGrid* grid = focus(dwellings());
    key(Qt::Key_Down);
    // Category 2 makes the row a monument, so the Tab after it lands on the dwelling number and
    // nothing is skipped: five texts fill columns 0 to 4. The last Tab arrives at the from date
    // and fills in its default.
    const char* fields[] = {"2", "1", "molenweg 3, delft", "410000", "50"};
    for (const char* text : fields) {
        const int column = grid->selectedIndex();
        type(text);
        key(Qt::Key_Tab);
        EXPECT_EQ(grid->selectedIndex(), column + 1) << text;
    }
    data::TDataModule1& d = dm();
    EXPECT_EQ(d.Tbl_WoningInkomstenCAT->asInteger(), 2);
    EXPECT_EQ(d.Tbl_WoningInkomstenWONING->asInteger(), 1);
    EXPECT_EQ(d.Tbl_WoningInkomstenOMSCHRIJVING->asText(), "Molenweg 3, delft");
    EXPECT_EQ(d.Tbl_WoningInkomstenWOZ->asInteger(), 410000);
    EXPECT_EQ(d.Tbl_WoningInkomstenPERC_GERECHT->asInteger(), 50);
    EXPECT_EQ(d.Tbl_WoningInkomstenVAN->asText(), "01-01-2013");
}

}  // namespace
}  // namespace woning::testing
