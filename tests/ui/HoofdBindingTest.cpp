// The running window shows every data-aware control's field as stored, in the field's display
// format, and follows changes made elsewhere.
#include "HoofdFixture.h"
#include "engine/Dataset.h"
#include "ui/DataEdit.h"
#include "ui/DataGrid.h"
#include "ui/DataLookupCombo.h"
#include "ui/DataText.h"

#include <QComboBox>
#include <QLineEdit>

namespace woning::testing {
namespace {

using engine::Value;

// Seeds one client's rows, opens the window on that client and compares the displayed texts with
// literals. The tests then change data through a dataset, through SQL or through simulated keys,
// and look again. textOf and cell read what the window displays, while the datasets of the data
// module give the edit state and the field values. Tests that type first give the control the
// focus and let Qt process events, because the keys and the focus change are part of what is
// checked.
class HoofdBindingTest : public ::testing::Test {
protected:
    HoofdBindingTest() {
        client = db.addClient("Jansen, J.P.", "Jansen-de Vries, M.", true);
        const Value id(std::int64_t{client});
        db.exec(
            "INSERT INTO Woning (ID, CAT, WONING, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT) "
            "VALUES (?, 1, NULL, 'Kerkstraat 12', 250000, 100, '2013-01-01', '2013-06-30', 745)",
            {id});
        // The zero in WOZ is there for the grid test, which expects an empty cell in row 1, column
        // 3. WONING is 1 here and NULL in the row above, so both appearances of that column occur.
        db.exec(
            "INSERT INTO Woning (ID, CAT, WONING, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT) "
            "VALUES (?, 2, 1, 'Molenweg 3', 0, 50, '2013-07-01', '2013-12-31', 0)",
            {id});
        db.exec(
            "INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, 1, 'Hypotheek', 240000, 9600)",
            {id});
        // Columns left out of this list stay empty, which is how DBEditBijleen_Opbrengst_EW_Oud
        // gets its empty field. BOX3_SCHULD and VERHUUR are both 0 but display differently, as "0"
        // and as nothing.
        db.exec(
            "INSERT INTO Woningalg (ID, KAPITAALVERZ, GEBR_VRIJ_KAPVERZ, VERHUUR, LANDCODE, AANDEELBELPL, "
            "AANDEELPARTNER, EWR_VERLEDEN, AANDEEL_EW_OUD, EW_SCHULD_NIEUW, BOX1_SCHULD, BOX3_SCHULD) "
            "VALUES (?, 12345, 0, 0, 'BE', 60, 40, 1500, 37.5, 300000, 2500, 0)",
            {id});
        db.exec(
            "INSERT INTO TotWoning (ID, WONINGFF_CAT1, WONINGFF_CAT2, WONINGKOSTEN_CAT1, WONINGKOSTEN_CAT2) "
            "VALUES (?, 1774, 0, 9600, 350)",
            {id});
        // Comes last because the constructor of ShownHoofd creates the data module and shows the
        // window at once, so the rows must already be there.
        shown = std::make_unique<ShownHoofd>(client);
    }

    // Tries each kind of control in turn. The lookup combo is read through its QComboBox base. A
    // missing or unsuitable control records a failure as well as returning an empty string, so a
    // case that expects "" cannot pass by accident.
    QString textOf(const char* name) const {
        QWidget* w = shown->control(name);
        if (auto* edit = qobject_cast<ui::DataEdit*>(w)) return edit->text();
        if (auto* text = qobject_cast<ui::DataText*>(w)) return text->text();
        if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
        ADD_FAILURE() << "no data control " << name;
        return {};
    }

    // Asks the grid's model for the display text, so the cell need not be scrolled into view. Row
    // and column count from 0.
    QString cell(const char* grid, int row, int column) const {
        auto* g = shown->control<ui::DataGrid>(grid);
        return g->model()->data(g->model()->index(row, column), Qt::DisplayRole).toString();
    }

    // Declared before shown, so it is destroyed after it: the window and its data module go while
    // the database still exists.
    SuiteDatabase db;
    int client = 0;
    std::unique_ptr<ShownHoofd> shown;
};

TEST_F(HoofdBindingTest, EveryDataControlShowsItsStoredFieldInItsDisplayFormat) {
    struct Case {
        const char* control;
        const char* shows;
    };
    // The thousands separator is a dot, so 12345 reads 12.345. 37.5 lies halfway between 37 and 38
    // and goes to the even 38.
    const Case cases[] = {
        {"DBEdit4", "12.345"},                    // KAPITAALVERZ "#,##"
        {"DBEdit3", "0"},                         // GEBR_VRIJ_KAPVERZ "#,0": zero shows
        {"DBEdit5", ""},                          // VERHUUR "#,##": zero is empty
        {"DBLookupComboBox1", "BE"},              // LANDCODE chosen from Landcodes
        {"DBEdit2", "60"},                        // AANDEELBELPL without format
        {"DBEdit1", "40"},                        // AANDEELPARTNER
        {"DBEditBijleen_EWR_Verleden", "1.500"},  // "#,0" though marked for currency display
        {"DBEditBijleen_Aandeel_EW_Oud", "38"},   // 37,5 whole, halves to even
        {"DBEditBijleen_EW_Schuld_Nieuw", "300.000"},
        {"DBEditBijleen_Opbrengst_EW_Oud", ""},  // empty field
        {"DBTextBijleenBox1_Schuld", "2.500"},
        {"DBTextBijleenBox3_Schuld", "0"},
        {"DBEdit10", "12.345"},  // Woningalg's KAPITAALVERZ, not TotWoning's
        {"DBLineEdit1", ""},     // VERHUUR of Woningalg
        {"DBEdit20", "1.774"},   // WONINGFF_CAT1 of TotWoning, "#,0"
        {"DBEdit21", "0"},
        {"DBEdit12", "9.600"},
        {"DBLineEdit2", "350"},
    };
    ASSERT_TRUE(shown->active);
    // A mismatch does not end the loop, and the control's name is added to the message, so one run
    // reports every wrong control.
    for (const Case& c : cases) EXPECT_EQ(textOf(c.control).toStdString(), c.shows) << c.control;
}

TEST_F(HoofdBindingTest, GridsShowTheClientsRowsInTheirColumnsDisplayFormats) {
    struct Case {
        const char* grid;
        int row;
        int column;
        const char* shows;
    };
    // The columns of the first grid follow the insert: CAT, WONING, OMSCHRIJVING, WOZ,
    // PERC_GERECHT, VAN, TOT, FORFAIT. Row 0 is therefore the Kerkstraat row and row 1 the
    // Molenweg row. Dates show as day, month and two-digit year, so 2013-06-30 becomes 30-06-13.
    const Case cases[] = {
        {"DBGrid_Inkomsten", 0, 0, "1"},
        {"DBGrid_Inkomsten", 0, 1, ""},
        {"DBGrid_Inkomsten", 0, 2, "Kerkstraat 12"},
        {"DBGrid_Inkomsten", 0, 3, "250.000"},
        {"DBGrid_Inkomsten", 0, 4, "100"},
        {"DBGrid_Inkomsten", 0, 5, "01-01-13"},
        {"DBGrid_Inkomsten", 0, 6, "30-06-13"},
        {"DBGrid_Inkomsten", 0, 7, "745"},
        {"DBGrid_Inkomsten", 1, 1, "1"},
        {"DBGrid_Inkomsten", 1, 3, ""},
        {"DBGrid_AftrekPosten", 0, 1, "Hypotheek"},
        {"DBGrid_AftrekPosten", 0, 2, "240.000"},
        {"DBGrid_AftrekPosten", 0, 3, "9.600"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cell(c.grid, c.row, c.column).toStdString(), c.shows) << c.grid << " " << c.row << "," << c.column;
    // Both categories of the client belong in this grid, and an extra row in the model would fail
    // here.
    EXPECT_EQ(shown->control<ui::DataGrid>("DBGrid_Inkomsten")->model()->rowCount(), 2);
}

TEST_F(HoofdBindingTest, ControlsFollowAChangeOfTheirFieldMadeElsewhere) {
    data::TDataModule1& dm = *shown->dataModule;
    dm.Tbl_Woningalg.edit();
    dm.Tbl_WoningalgKAPITAALVERZ->setText("777");
    dm.Tbl_WoningalgBOX1_SCHULD->setText("4321");
    // Nothing has been posted yet: the controls follow the field's value in the edit buffer, and
    // two controls on the same field change together.
    EXPECT_EQ(textOf("DBEdit4"), "777");
    EXPECT_EQ(textOf("DBEdit10"), "777");
    EXPECT_EQ(textOf("DBTextBijleenBox1_Schuld"), "4.321");
    // Cancelling drops both changes, and the controls must hear of that too: 777 gives way to
    // 12345 and 4321 to 2500.
    dm.Tbl_Woningalg.cancel();
    EXPECT_EQ(textOf("DBEdit4"), "12.345");
    EXPECT_EQ(textOf("DBTextBijleenBox1_Schuld"), "2.500");
}

TEST_F(HoofdBindingTest, GridCursorFollowsTheDatasetAndARefreshShowsRowsWrittenBySql) {
    data::TDataModule1& dm = *shown->dataModule;
    auto* grid = shown->control<ui::DataGrid>("DBGrid_Inkomsten");
    dm.Tbl_WoningInkomsten.moveTo(1);
    // The grid's cursor is read only after pending events have been handled.
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->currentIndex().row(), 1);
    // This statement goes past the dataset, which learns of the new text through the refresh
    // below.
    db.exec("UPDATE Woning SET OMSCHRIJVING = 'Dorpsstraat 1' WHERE ID = ? AND CAT = 1", {Value(std::int64_t{client})});
    dm.Tbl_WoningInkomsten.refresh();
    EXPECT_EQ(cell("DBGrid_Inkomsten", 0, 2), "Dorpsstraat 1");
}

TEST_F(HoofdBindingTest, TypingIntoADataEditStartsAnEditAndReachesTheFieldWhenTheFocusLeaves) {
    data::TDataModule1& dm = *shown->dataModule;
    // Qt gives the keyboard focus only to a visible widget, so the edit's page has to be in front
    // first.
    shown->window->setActivePage(2);
    auto* edit = shown->control<ui::DataEdit>("DBEdit4");
    // Arriving by Tab selects the whole text, so the typed 500 replaces 12.345 instead of being
    // added to it.
    edit->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(edit->hasFocus());
    // Without an edit format a field is edited in its display format.
    EXPECT_EQ(edit->text(), "12.345");
    QTest::keyClicks(edit, "500");
    // The dataset is already in edit state while the text is still in the control; the field
    // itself gets the value when the Tab key below moves the focus away.
    EXPECT_EQ(dm.Tbl_Woningalg.state(), engine::DatasetState::Edit);
    QTest::keyClick(edit, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(dm.Tbl_WoningalgKAPITAALVERZ->asInteger(), 500);
    // The other control on KAPITAALVERZ shows the new value before the post.
    EXPECT_EQ(textOf("DBEdit10"), "500");
    dm.Tbl_Woningalg.post();
    // Read by SQL rather than through the dataset, to prove that the post wrote the row.
    EXPECT_EQ(db.queryDouble("SELECT KAPITAALVERZ FROM Woningalg WHERE ID = ?", {Value(std::int64_t{client})}), 500.0);
}

TEST_F(HoofdBindingTest, APostHandsOverTextStillBeingTyped) {
    data::TDataModule1& dm = *shown->dataModule;
    shown->window->setActivePage(2);
    auto* edit = shown->control<ui::DataEdit>("DBEdit5");
    edit->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QTest::keyClicks(edit, "42");
    // The focus must still be here, otherwise its loss could have handed over the text and the
    // post would prove nothing.
    ASSERT_TRUE(edit->hasFocus());
    ASSERT_EQ(dm.Tbl_WoningalgVERHUUR->asInteger(), 0) << "typed text waits in the edit";
    // The post has to collect the pending 42 before it writes. Were it to write the field as it
    // stands, VERHUUR would stay 0.
    dm.Tbl_Woningalg.post();
    EXPECT_EQ(db.queryDouble("SELECT VERHUUR FROM Woningalg WHERE ID = ?", {Value(std::int64_t{client})}), 42.0);
    EXPECT_EQ(textOf("DBLineEdit1"), "42");
}

TEST_F(HoofdBindingTest, ALetterIsRefusedByAnAmountFieldBeforeAnyEditStarts) {
    data::TDataModule1& dm = *shown->dataModule;
    shown->window->setActivePage(2);
    auto* edit = shown->control<ui::DataEdit>("DBEdit4");
    edit->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_EQ(edit->text(), "12.345");
    // An accepted key would have replaced the selected text and put the dataset in edit state, as
    // the digits do in the typing test. The filter must therefore act before the edit begins.
    EXPECT_EQ(dm.Tbl_Woningalg.state(), engine::DatasetState::Browse);
}

TEST_F(HoofdBindingTest, ChoosingACountryCodeEditsWoningalgAndNeverTheCountryCodes) {
    data::TDataModule1& dm = *shown->dataModule;
    shown->window->setActivePage(2);
    auto* combo = shown->control<ui::DataLookupCombo>("DBLookupComboBox1");
    combo->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    // The expected code is taken from the list itself, so the test does not depend on which code
    // follows BE. The check below makes sure that BE is not the last item.
    const QString next = combo->itemText(combo->currentIndex() + 1);
    ASSERT_FALSE(next.isEmpty());
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(dm.Tbl_Woningalg.state(), engine::DatasetState::Edit);
    // The choice reaches the field at once, without the focus leaving the combo.
    EXPECT_EQ(QString::fromStdString(dm.Tbl_WoningalgLANDCODE->asText()), next);
    // Landcodes only supplies the list. Choosing from it must not start an edit there.
    EXPECT_EQ(dm.Tbl_Landcodes.state(), engine::DatasetState::Browse);
}

TEST_F(HoofdBindingTest, TypingIntoAGridCellEditsItsFieldAndTheGridShowsIt) {
    data::TDataModule1& dm = *shown->dataModule;
    auto* grid = shown->control<ui::DataGrid>("DBGrid_Inkomsten");
    grid->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    // Column 3 is WOZ, an amount column, so digits typed on the grid are accepted.
    grid->setSelectedIndex(3);
    QCoreApplication::processEvents();
    QTest::keyClicks(grid, "123");
    ASSERT_NE(grid->cellEditor(), nullptr);
    EXPECT_TRUE(grid->editorMode());
    EXPECT_EQ(dm.Tbl_WoningInkomsten.state(), engine::DatasetState::Edit);
    // Leaving the cell hands its text to the field (Enter is no key of an amount column).
    QLineEdit* editor = grid->cellEditor();
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_FALSE(grid->editorMode());
    EXPECT_EQ(dm.Tbl_WoningInkomstenWOZ->asInteger(), 123);
    // The row comes from the grid's own cursor, because it is the current row that was edited.
    EXPECT_EQ(cell("DBGrid_Inkomsten", grid->currentIndex().row(), 3), "123");

    // Another cell is edited in the same editor.
    grid->setSelectedIndex(2);
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_TRUE(grid->editorMode());
    EXPECT_EQ(grid->cellEditor(), editor);
    EXPECT_EQ(editor->text().toStdString(), dm.Tbl_WoningInkomstenOMSCHRIJVING->asText());
    // Without this check two empty strings would satisfy the comparison above.
    EXPECT_FALSE(editor->text().isEmpty());
}

}  // namespace
}  // namespace woning::testing
