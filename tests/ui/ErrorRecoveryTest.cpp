// The application error handler: typing errors clear the control and turn it red without a
// message; every other error is shown, and a storage failure never loses what was typed.
#include "WindowFixture.h"
#include "engine/Dataset.h"
#include "engine/Errors.h"
#include "ui/DataEdit.h"
#include "ui/DataGrid.h"
#include "ui/ErrorRecovery.h"

#include <QLineEdit>
#include <sqlite3.h>

#include <functional>
#include <stdexcept>

namespace woning::testing {
namespace {

using Kind = ScriptedDialogs::Kind;

// The background that marks a rejected entry. For a grid it is looked up as the Base colour of the
// cell editor's palette, for a data edit through backgroundColor().
const QColor red(0xFF, 0x00, 0x00);

// Builds one sample error for each kind without throwing it. The exact type matters, because a
// class derived from ConversionError would already be classed as Other.
std::exception_ptr errorOf(ui::ErrorKind kind) {
    using engine::ConversionError, engine::EngineError, engine::InputMaskError, engine::ModuleError;
    switch (kind) {
    case ui::ErrorKind::InputMask: return std::make_exception_ptr(InputMaskError("Ongeldige invoerwaarde"));
    case ui::ErrorKind::Conversion: return std::make_exception_ptr(ConversionError("'31-02-13' is geen geldige datum"));
    case ui::ErrorKind::Storage: return std::make_exception_ptr(EngineError("database is locked", SQLITE_BUSY));
    case ui::ErrorKind::Base: return std::make_exception_ptr(ModuleError("Percentage kan niet groter dan 100 % zijn"));
    case ui::ErrorKind::SilentStop: return std::make_exception_ptr(engine::SilentStop());
    case ui::ErrorKind::Other: return std::make_exception_ptr(std::runtime_error("kapot"));
    }
    // Reached only for a value outside the enumerators; the result is then a null exception
    // pointer.
    return {};
}

const char* nameOf(ui::ErrorKind kind) {
    switch (kind) {
    case ui::ErrorKind::InputMask: return "input mask";
    case ui::ErrorKind::Conversion: return "conversion";
    case ui::ErrorKind::Storage: return "storage";
    case ui::ErrorKind::Base: return "base";
    case ui::ErrorKind::SilentStop: return "silent stop";
    case ui::ErrorKind::Other: return "other";
    }
    return "?";
}

// The two local classes mark the boundary: a type derived from ConversionError falls to Other and
// so loses the silent treatment of typing errors, while a type derived from EngineError stays
// Storage. A new subclass of an engine error is thus still handled as a storage failure.
TEST(ErrorKindTest, KindsAreToldApartByExactTypeAndEveryEngineFailureIsStorage) {
    class RefinedConversion : public engine::ConversionError {
    public:
        RefinedConversion() : engine::ConversionError("verfijnd") {}
    };
    class RefinedEngine : public engine::EngineError {
    public:
        RefinedEngine() : engine::EngineError("disk I/O error", SQLITE_IOERR) {}
    };
    EXPECT_EQ(ui::errorKind(std::make_exception_ptr(RefinedConversion())), ui::ErrorKind::Other);
    EXPECT_EQ(ui::errorKind(std::make_exception_ptr(RefinedEngine())), ui::ErrorKind::Storage);
    EXPECT_EQ(ui::errorKind(std::make_exception_ptr(42)), ui::ErrorKind::Other);
    // Round trip: each sample from errorOf() must be classed as the kind it was made for. The
    // table in the next test relies on this when it picks errors by kind.
    for (ui::ErrorKind kind : {ui::ErrorKind::InputMask, ui::ErrorKind::Conversion, ui::ErrorKind::Storage,
                               ui::ErrorKind::Base, ui::ErrorKind::SilentStop, ui::ErrorKind::Other})
        EXPECT_EQ(ui::errorKind(errorOf(kind)), kind) << nameOf(kind);
}

class ErrorRecoveryTest : public WindowFixture {
protected:
    // The order is tied to focusNames in the test below, which is indexed by the numeric value; a
    // new entry has to be added at the same place in both.
    enum class Focus { CellEditor, DataEdit, SumLineEdit, Grid, Other, None };

    // Puts the focus on the control, with a value being edited that a recovery could clear.
    void focusOn(Focus where) {
        auto* grid = control<ui::DataGrid>("DBGrid_Inkomsten");
        switch (where) {
        case Focus::CellEditor:
        case Focus::Grid:
            window().setActivePage(0);
            focus("DBGrid_Inkomsten");
            grid->setSelectedIndex(2);
            grid->showEditor();
            QCoreApplication::processEvents();
            type("Dorpsweg 1");
            // Grid takes the same steps as CellEditor, with the same cell and the same typed text,
            // and differs only in this last move of the focus from the editor to the grid.
            if (where == Focus::Grid) grid->setFocus(Qt::OtherFocusReason);
            break;
        case Focus::DataEdit:
            window().setActivePage(2);
            focus("DBEdit4");
            // The record is put in edit state because a recovery here empties the field as well as
            // the text on the screen.
            dm().Tbl_Woningalg.edit();
            break;
        case Focus::SumLineEdit:
            window().setActivePage(4);
            QTest::mouseClick(control("DBLineEdit1"), Qt::LeftButton);
            dm().Tbl_Woningalg.edit();
            // The test asserts that nothing is cleared before the error arrives, so an amount is
            // filled in first.
            dm().Tbl_WoningalgVERHUUR->setInteger(800);
            break;
        case Focus::Other:
            // A data-aware control, but neither an edit nor a grid.
            window().setActivePage(2);
            focus("DBLookupComboBox1");
            break;
        case Focus::None: {
            // A second window draws the activation away from the window under test. It has to be
            // hidden again before the block ends, and as hiding it may hand the focus back,
            // whatever widget still holds it is cleared afterwards.
            QWidget elsewhere;
            elsewhere.show();
            elsewhere.activateWindow();
            elsewhere.setFocus();
            QCoreApplication::processEvents();
            elsewhere.hide();
            QApplication::focusWidget() ? QApplication::focusWidget()->clearFocus() : void();
            break;
        }
        }
        QCoreApplication::processEvents();
    }
};

// The typing errors InputMask and Conversion clear and redden an editor or edit without a message.
// With the focus on the grid itself, Other is handled in the same silent way, and Base does both:
// it clears and shows. Storage is shown and clears nothing wherever it occurs. Where no edit or
// grid has the focus there is nothing to mark, so even a Conversion error is shown. SilentStop
// leaves no trace at all.
TEST_F(ErrorRecoveryTest, EachErrorKindIsClearedShownOrBothByTheControlThatHasTheFocus) {
    using K = ui::ErrorKind;
    struct Case {
        K kind;
        Focus focus;
        bool cleared;
        bool red;
        bool shown;
    } cases[] = {
        {K::InputMask, Focus::CellEditor, true, true, false},
        {K::Conversion, Focus::CellEditor, true, true, false},
        {K::Base, Focus::CellEditor, false, false, true},
        {K::Storage, Focus::CellEditor, false, false, true},
        {K::Other, Focus::CellEditor, false, false, true},
        {K::InputMask, Focus::DataEdit, true, true, false},
        {K::Conversion, Focus::DataEdit, true, true, false},
        {K::Base, Focus::DataEdit, false, false, true},
        {K::Storage, Focus::DataEdit, false, false, true},
        {K::Other, Focus::DataEdit, false, false, true},
        {K::Conversion, Focus::SumLineEdit, true, true, false},
        {K::Base, Focus::SumLineEdit, false, false, true},
        {K::InputMask, Focus::Grid, true, true, false},
        {K::Conversion, Focus::Grid, true, true, false},
        {K::Other, Focus::Grid, true, true, false},
        {K::Base, Focus::Grid, true, true, true},
        {K::Storage, Focus::Grid, false, false, true},
        {K::Conversion, Focus::Other, false, false, true},
        {K::Base, Focus::Other, false, false, true},
        {K::Conversion, Focus::None, false, false, true},
        {K::SilentStop, Focus::Grid, false, false, false},
    };
    const char* focusNames[] = {"cell editor", "data edit", "sum-line edit", "grid", "other", "none"};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << nameOf(c.kind) << " in " << focusNames[static_cast<int>(c.focus)]);
        open();
        focusOn(c.focus);
        auto* grid = control<ui::DataGrid>("DBGrid_Inkomsten");
        // These defaults stay in force for Other and None, where there is no editor to inspect;
        // their rows in the table expect false for both.
        std::function<bool()> cleared = [] { return false; };
        std::function<bool()> isRed = [] { return false; };
        switch (c.focus) {
        case Focus::CellEditor:
            cleared = [grid] { return grid->cellEditor()->text().isEmpty(); };
            isRed = [grid] { return grid->cellEditor()->palette().color(QPalette::Base) == red; };
            break;
        case Focus::Grid:
            // With the focus on the grid the recovery must reach the field too, so both the
            // editor's text and the field's value have to be gone. For the cell editor above, the
            // text alone is checked.
            cleared = [this, grid] {
                return grid->cellEditor()->text().isEmpty() && dm().Tbl_WoningInkomstenOMSCHRIJVING->isNull();
            };
            isRed = [grid] { return grid->cellEditor()->palette().color(QPalette::Base) == red; };
            break;
        case Focus::DataEdit:
        case Focus::SumLineEdit: {
            auto* edit = control<ui::DataEdit>(c.focus == Focus::DataEdit ? "DBEdit4" : "DBLineEdit1");
            // The null field and the empty text are tested together, since an edit could show
            // nothing while its record still held the old value.
            cleared = [edit] { return edit->field()->isNull() && edit->text().isEmpty(); };
            isRed = [edit] { return edit->backgroundColor() == red; };
            break;
        }
        default: break;
        }
        // Guards the table against empty passes: if there were no value at this point, a row
        // expecting "cleared" would succeed without any recovery.
        ASSERT_FALSE(cleared());

        // The handler is called directly with the error, so this test covers the reaction to it
        // and not the way an exception gets there.
        window().applicationError(errorOf(c.kind));

        EXPECT_EQ(cleared(), c.cleared);
        EXPECT_EQ(isRed(), c.red);
        EXPECT_EQ(!shown->dialogs.messages.empty(), c.shown);
        if (c.shown) {
            ASSERT_EQ(shown->dialogs.messages.size(), 1u);
            EXPECT_EQ(shown->dialogs.messages[0].kind, Kind::Error);
        }
        // Both datasets may still have an edit open. It is dropped before the window goes, so that
        // no half-changed row is left pending when the next case opens a new one.
        dm().Tbl_WoningInkomsten.cancel();
        dm().Tbl_Woningalg.cancel();
        shown.reset();
    }
}

// A date that does not exist is a typing slip: the cell editor is emptied and turns red, with no
// message. A number the field refuses is the table engine's error: shown once, with the typed
// text kept in the editor to be corrected. A click on another tab hands the text over while the
// editor still has the focus; Tab hands it over from the grid's side, once the editor has given
// the focus back to its grid.
TEST_F(ErrorRecoveryTest, ADateThatDoesNotExistTurnsTheCellRedSilentlyAndARefusedNumberIsShownOnce) {
    enum class Leave { ByTabClick, ByTabKey };
    // The digits 310213 stand for 31 February 2013, a day that does not exist. The last member is
    // what the database holds at the end: VAN keeps its old 2013-07-01 because the bad text is
    // thrown away, while WOZ gets the corrected 150000.
    struct Case {
        int column;
        const char* field;
        const char* typed;
        const char* message;  // null: none, the editor is emptied and red instead
        const char* corrected;
        const char* stored;
    } cases[] = {
        {5, "VAN", "310213", nullptr, nullptr, "2013-07-01"},
        {3, "WOZ", "1-2", "Veld WOZ: '1-2' is geen geldige waarde.", "150000", "150000.0"},
    };
    for (const Case& c : cases) {
        for (const Leave leave : {Leave::ByTabClick, Leave::ByTabKey}) {
            SCOPED_TRACE(::testing::Message() << c.field << " " << c.typed << " left by "
                                              << (leave == Leave::ByTabClick ? "a tab click" : "the Tab key"));
            open();
            focus("DBGrid_Inkomsten");
            auto* grid = control<ui::DataGrid>("DBGrid_Inkomsten");
            selectDwellingColumn(c.column);
            engine::Field& field = dm().Tbl_WoningInkomsten.fieldByName(c.field);
            // Taken before anything is typed, to show later that the refused text did not reach
            // the field.
            const std::string before = field.displayText();
            grid->showEditor();
            QCoreApplication::processEvents();
            type(c.typed);
            if (leave == Leave::ByTabClick) {
                // The tab change must be refused: page 0 stays in front and the focus stays in the
                // cell editor.
                clickTab(1);
                EXPECT_EQ(page(), 0);
                EXPECT_EQ(QApplication::focusWidget(), grid->cellEditor());
            } else {
                key(Qt::Key_Tab);
                QCoreApplication::processEvents();
                EXPECT_EQ(grid->selectedIndex(), c.column) << "the move waits for a value the field takes";
            }
            ASSERT_NE(grid->cellEditor(), nullptr);
            EXPECT_EQ(field.displayText(), before) << "the field keeps its old value";
            const QString shownText = grid->cellEditor()->text();
            if (c.message) {
                // Exactly one message is required: the refused text must not be handed over a
                // second time on the way and reported again.
                ASSERT_EQ(shown->dialogs.messages.size(), 1u) << shown->dialogs.texts().back();
                EXPECT_EQ(shown->dialogs.messages[0].kind, Kind::Error);
                EXPECT_EQ(shown->dialogs.messages[0].text, c.message);
                EXPECT_EQ(shownText, c.typed) << "kept, to be corrected";
                EXPECT_NE(grid->cellEditor()->palette().color(QPalette::Base), red);
                // After the Tab key the focus may be on the grid, so it is put back in the editor.
                // Selecting everything makes the correction replace "1-2" instead of being added
                // to it.
                grid->cellEditor()->setFocus();
                grid->cellEditor()->selectAll();
                type(c.corrected);
                // The message has been checked; without this the later test for an empty list
                // would find it again.
                shown->dialogs.clear();
            } else {
                // The text behind << is evaluated only when the expectation fails, and then there
                // is at least one message, so front() is not called on an empty list.
                EXPECT_TRUE(shown->dialogs.messages.empty()) << shown->dialogs.texts().front();
                EXPECT_EQ(grid->cellEditor()->palette().color(QPalette::Base), red);
                if (leave == Leave::ByTabClick) {
                    // Looks for digits and not for an empty text, so characters other than digits
                    // may remain in the editor.
                    EXPECT_FALSE(shownText.contains(QRegularExpression("[0-9]"))) << shownText.toStdString();
                }
            }

            // The thrown-away text is not handed over again, a corrected one is: the next tab
            // click goes through.
            clickTab(1);
            EXPECT_EQ(page(), 1);
            EXPECT_TRUE(shown->dialogs.messages.empty()) << shown->dialogs.texts().front();
            // Asks the database itself and not the dataset, so a value that was accepted but not
            // yet posted would fail here. The cast turns the stored real number into text, which
            // is why 150000 comes back as "150000.0".
            EXPECT_EQ(db.queryText(std::string("SELECT CAST(") + c.field +
                                       " AS TEXT) FROM Woning WHERE ID = ? AND OMSCHRIJVING = 'Molenweg 3'",
                                   {id()}),
                      c.stored);
            // The window is closed before the rows are seeded again, so each way of leaving starts
            // from the same data with no open dataset on the old rows.
            shown.reset();
            seedRows();
        }
    }
}

// Neither refusal counts as a typing error, so the edit is not emptied or reddened. The field
// keeps its 60 and the partner's share its 40, while the edit still shows the typed text and holds
// the focus.
TEST_F(ErrorRecoveryTest, TextADataEditCannotTakeIsShownAndKeptInThatEditWhichKeepsTheFocus) {
    struct Case {
        const char* typed;
        const char* message;
    } cases[] = {
        // A record rule's refusal is a base error: shown with its full stop.
        {"150", "Belastingplichtige: Percentage kan niet groter dan 100 % zijn."},
        // A text that is no number is refused by the field, as the table engine refuses it.
        {"1-2", "Veld AANDEELBELPL: '1-2' is geen geldige waarde."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        open();
        window().setActivePage(2);
        focus("DBEdit2");
        auto* edit = control<ui::DataEdit>("DBEdit2");
        // The new text must replace what the edit shows; added to it, the typed text would be a
        // different value from the one the message names.
        edit->selectAll();
        type(c.typed);
        key(Qt::Key_Tab);
        EXPECT_EQ(focusName(), "DBEdit2");
        ASSERT_EQ(shown->dialogs.messages.size(), 1u);
        EXPECT_EQ(shown->dialogs.messages[0].kind, Kind::Error);
        EXPECT_EQ(shown->dialogs.messages[0].text, c.message);
        EXPECT_EQ(edit->text(), c.typed) << "the typed text stays to be corrected";
        EXPECT_EQ(dm().Tbl_WoningalgAANDEELBELPL->asInteger(), 60);
        EXPECT_NE(edit->backgroundColor(), red);
        EXPECT_EQ(dm().Tbl_WoningalgAANDEELPARTNER->asInteger(), 40) << "the next edit is left alone";
        EXPECT_NE(control<ui::DataEdit>("DBEdit1")->backgroundColor(), red);
        // The refused text is still pending in the edit, so the record's changes are dropped
        // before the window closes.
        dm().Tbl_Woningalg.cancel();
        shown.reset();
    }
}

// Another program holds the write lock past the busy timeout while the grid has the focus.
TEST_F(ErrorRecoveryTest, ALockedTableIsShownClearsNothingAndTheSameRowPostsOnceTheLockIsGone) {
    open();
    focus("DBGrid_Inkomsten");
    auto* grid = control<ui::DataGrid>("DBGrid_Inkomsten");
    // The last row is changed but not posted, so there is unsaved work that a wrong recovery could
    // lose.
    dm().Tbl_WoningInkomsten.last();
    dm().Tbl_WoningInkomsten.edit();
    dm().Tbl_WoningInkomstenOMSCHRIJVING->setText("Molenweg 5");
    selectDwellingColumn(grid->gridColumnCount() - 1);

    // A separate connection to the same file plays the other program. BEGIN IMMEDIATE takes the
    // write lock at once, without changing any data, and holds it until the COMMIT below.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((db.dir() / "zurv.sqlite").string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    key(Qt::Key_Return);  // the last column: the row is posted and a new one started

    ASSERT_EQ(shown->dialogs.messages.size(), 1u);
    EXPECT_EQ(shown->dialogs.messages[0].kind, Kind::Error);
    // Only a part of the text is compared: the word comes from SQLite's own message, the rest of
    // the wording is left free.
    EXPECT_NE(shown->dialogs.messages[0].text.find("locked"), std::string::npos) << shown->dialogs.messages[0].text;
    // The failed post must leave the dataset in Edit; that is what allows the same row to be
    // posted again later.
    EXPECT_EQ(dm().Tbl_WoningInkomsten.state(), engine::DatasetState::Edit);
    EXPECT_EQ(dm().Tbl_WoningInkomstenOMSCHRIJVING->asText(), "Molenweg 5") << "nothing typed is lost";
    // There may be no cell editor at this point. An invalid QColor then takes its place, which
    // differs from red, so the check holds in both situations.
    EXPECT_NE(grid->cellEditor() ? grid->cellEditor()->palette().color(QPalette::Base) : QColor(), red);

    // Ends the transaction and with it the lock; the second Enter can then write.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Enter posts the row from the last column of the grid, so focus and column are set up again
    // before the retry.
    grid->setFocus(Qt::OtherFocusReason);
    selectDwellingColumn(grid->gridColumnCount() - 1);
    key(Qt::Key_Return);
    // Still the one message from the locked attempt, as the list was not cleared. The count of 1
    // in the next check shows that the retry stored the row once and did not add a second copy.
    EXPECT_EQ(shown->dialogs.messages.size(), 1u);
    EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM Woning WHERE ID = ? AND OMSCHRIJVING = 'Molenweg 5'", {id()}), 1);
}

}  // namespace
}  // namespace woning::testing
