// The dwelling grid as a user walks through it: defaults that fill themselves, the keys each
// column takes, the skip over the dwelling number, and what entering and leaving the grid do.
#include "GridWindowFixture.h"
#include "ui/PageControl.h"

namespace woning::testing {
namespace {

enum Column { Cat, Woning, Omschrijving, Woz, Perc, Van, Tot, Forfait };

using DwellingGridTest = GridWindowTest;

TEST_F(DwellingGridTest, EnterWalksThroughANewRowFillingThePercentageAndThePeriod) {
    ASSERT_TRUE(shown->active);
    ui::DataGrid* grid = focus(dwellings());
    data::TDataModule1& d = dm();
    key(Qt::Key_Down);
    ASSERT_EQ(d.Tbl_WoningInkomsten.state(), engine::DatasetState::Insert);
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
        db.exec("INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ) VALUES (?, 1, 'Leeg 1', 90000)",
                {engine::Value(std::int64_t{client})});
        dm().Tbl_WoningInkomsten.refresh();
        ui::DataGrid* grid = focus(dwellings());
        place(grid, rowOf(grid, Omschrijving, "Leeg 1"), column);
        return grid;
    }
};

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
    type("5");
    EXPECT_EQ(dm().Tbl_WoningInkomsten.state(), engine::DatasetState::Edit);
    EXPECT_EQ(grid->cellEditor()->text(), "5");
    // Typing on: the text in the editor is the cell's, so no default overwrites it.
    type("0");
    key(Qt::Key_Tab);
    EXPECT_EQ(dm().Tbl_WoningInkomstenPERC_GERECHT->asText(), "50");
    EXPECT_EQ(dm().Tbl_WoningInkomstenVAN->asText(), "01-01-2013") << "the next cell, now of a row being edited";
}

TEST_F(DwellingGridTest, LeavingTheCategoryColumnSkipsTheDwellingNumberUnlessTheRowIsAMonument) {
    ASSERT_TRUE(shown->active);
    enum class Move { Tab, Right, Click };
    struct Case {
        const char* row;  // "" for a new row without category
        Move move;
        int lands;
    };
    const Case cases[] = {
        {"Kerkstraat 12", Move::Tab, Omschrijving},
        {"Kerkstraat 12", Move::Right, Omschrijving},
        {"Kerkstraat 12", Move::Click, Omschrijving},
        {"", Move::Tab, Omschrijving},
        {"", Move::Right, Omschrijving},
        {"", Move::Click, Omschrijving},
        {"Molenweg 3", Move::Tab, Woning},
        {"Molenweg 3", Move::Right, Woning},
        {"Molenweg 3", Move::Click, Van},
    };
    for (const Case& c : cases) {
        ui::DataGrid* grid = focus(dwellings());
        dm().Tbl_WoningInkomsten.cancel();
        QCoreApplication::processEvents();
        if (*c.row) {
            place(grid, rowOf(grid, Omschrijving, c.row), Cat);
        } else {
            place(grid, grid->dataset()->recordCount() - 1, Cat);
            key(Qt::Key_Down);
        }
        ASSERT_EQ(grid->selectedIndex(), Cat) << c.row;
        const int row = grid->dataset()->currentRow();
        int exits = 0;
        const ui::NotifyEvent handler = grid->onColExit;
        grid->onColExit = [&](QWidget* sender) {
            ++exits;
            handler(sender);
        };
        switch (c.move) {
        case Move::Tab: key(Qt::Key_Tab); break;
        case Move::Right: key(Qt::Key_Right); break;
        case Move::Click: click(grid, row, Van); break;
        }
        const char* how = c.move == Move::Tab ? "Tab" : c.move == Move::Right ? "Right" : "click";
        EXPECT_EQ(grid->selectedIndex(), c.lands) << c.row << " " << how;
        EXPECT_EQ(grid->currentIndex().column(), c.lands) << c.row << " " << how;
        EXPECT_EQ(grid->dataset()->currentRow(), row) << c.row << " " << how;
        EXPECT_EQ(exits, 1) << c.row << " " << how << ": no second event for the redirected move";
        grid->onColExit = handler;
    }
}

TEST_F(DwellingGridTest, TheCategoryColumnTakesOnlyItsCategoriesAndNumbersOnlyDigits) {
    struct Case {
        int column;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {Cat, "1", "1"},      {Cat, "2", "2"},      {Cat, "3", ""},     {Cat, "a", ""},      {Cat, "0", ""},
        {Woz, "12a5", "125"}, {Woz, "12,5", "125"}, {Woz, "1e3", "13"}, {Woning, "x7", "7"},
    };
    for (const Case& c : cases) {
        ui::DataGrid* grid = focus(dwellings());
        dm().Tbl_WoningInkomsten.cancel();
        place(grid, rowOf(grid, Omschrijving, "Molenweg 3"), c.column);
        key(Qt::Key_Delete);  // nothing: the editor is not open
        key(Qt::Key_F2);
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
    dm().Tbl_WoningInkomsten.first();
    focus(grid);
    EXPECT_EQ(grid->dataset()->currentRow(), grid->dataset()->recordCount() - 1);
    auto* memo = shown->control<ui::Memo>("Memo_Inkomsten");
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), grid);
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
             QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, last.center() + QPoint(0, 3 * last.height()));
         }},
    };
    for (const Case& c : cases) {
        ui::DataGrid* grid = focus(dwellings());
        dm().Tbl_WoningInkomsten.cancel();
        place(grid, 0, Omschrijving);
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
