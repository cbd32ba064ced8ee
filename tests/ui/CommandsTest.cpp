// The window's commands as the user gives them: tabs, Page Down and Page Up, Up, Insert, the
// waste bin, help, the calculators and the tool bar's look at activation.
#include "WindowFixture.h"
#include "engine/Dataset.h"
#include "ui/DataEdit.h"
#include "ui/DataGrid.h"
#include "ui/SpeedButton.h"
#include "ui/ToolBar.h"

#include <QAction>

#include <functional>
#include <vector>

namespace woning::testing {
namespace {

using Kind = ScriptedDialogs::Kind;

// Each test sets up rows through db or dm(), opens the window, gives a command by key or click,
// and then compares three things: the dialogs recorded in shown, the state of the datasets and
// what the database holds. Tests that loop over cases call shown.reset() to end one window before
// the next is opened. The expected counts rest on the fixture's rows: two dwellings in Woning and
// one loan in Woningaftr.
class CommandsTest : public WindowFixture {
protected:
    // The name is more than a trace label: the reversed period test compares it with "Afsluiten"
    // to choose which messages to expect, so renaming it here changes that test's branch.
    struct Command {
        const char* name;
        std::function<void()> give;
    };
    // The commands that leave the dwelling grid's pending text or row: each posts it.
    std::vector<Command> postingCommands() {
        // The lambdas read page() when the command is given, not when the list is built. From the
        // dwelling page the tab click goes to 0 + 2 = page 2, and a second try from a page that
        // was kept goes there again.
        return {
            {"Afsluiten", [this] { key(Qt::Key_F12); }},
            {"tab click", [this] { clickTab(page() + 2); }},
            {"Page Down", [this] { key(Qt::Key_PageDown); }},
        };
    }
    // Opens the window and types the text into the dwelling grid's cell of the first row, in the
    // column, with the cell editor's text selected first.
    ui::DataGrid* typeIntoDwellingCell(int column, const char* text) {
        open();
        focus("DBGrid_Inkomsten");
        auto* grid = control<ui::DataGrid>("DBGrid_Inkomsten");
        // This has to come after the focus call, because entering the grid puts the cursor on its
        // last row.
        dm().Tbl_WoningInkomsten.first();
        selectDwellingColumn(column);
        grid->showEditor();
        QCoreApplication::processEvents();
        // With the stored text selected, the typing replaces it; otherwise "150" would be added to
        // the digits already there.
        grid->cellEditor()->selectAll();
        type(text);
        return grid;
    }
};

// The extra cost row gives Woningaftr two rows, so that the expected row index 1, counted from
// zero, tells the last row from the first.
TEST_F(CommandsTest, AnUntouchedNewRowIsDroppedWhenTheTabIsClickedAndTheCostsPageIsEntered) {
    db.exec("INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, 2, 'Erfpacht', 0, 350)", {id()});
    open();
    focus("DBGrid_Inkomsten");
    key(Qt::Key_Insert);
    ASSERT_EQ(dm().Tbl_WoningInkomsten.state(), engine::DatasetState::Insert);
    // Marked out of date so that leaving the page has totals to run; the 1347 read from TotWoning
    // below depends on it.
    data::InkomstenTotalsCurrent = false;

    clickTab(1);

    EXPECT_EQ(page(), 1);
    EXPECT_EQ(rows("Woning"), 2) << "the started row is dropped, not saved";
    EXPECT_EQ(dm().Tbl_WoningInkomsten.state(), engine::DatasetState::Browse);
    EXPECT_EQ(db.queryDouble("SELECT WONINGFF_CAT1 FROM TotWoning WHERE ID = ?", {id()}), 1347.0)
        << "leaving the dwelling page ran its totals";
    EXPECT_EQ(window().windowTitle(), " Woning / Aftrekposten");
    EXPECT_TRUE(hasFocus("DBGrid_AftrekPosten"));
    EXPECT_EQ(dm().Tbl_Woningaftr.currentRow(), 1) << "on the last row";
    EXPECT_TRUE(shown->dialogs.messages.empty());
}

// The pages run from 0 to 4, so Page Down on 4 leads to 0 and Page Up on 0 leads to 4. Captions
// are compared exactly, including the leading space that every page but the overview has.
TEST_F(CommandsTest, PageDownAndPageUpStepThroughThePagesAndWrapAsAClickWould) {
    struct Case {
        int from;
        Qt::Key key;
        int to;
        const char* caption;
        const char* focus;
    } cases[] = {
        {0, Qt::Key_PageDown, 1, " Woning / Aftrekposten", "DBGrid_AftrekPosten"},
        {1, Qt::Key_PageDown, 2, " Woning / Algemeen", "DBEdit4"},
        {2, Qt::Key_PageDown, 3, " Woning / Bijleenregeling", "DBEditBijleen_EWR_Verleden"},
        {3, Qt::Key_PageDown, 4, "Woning overzicht", "PageControl1"},
        {4, Qt::Key_PageDown, 0, " Woning / Inkomsten eigen woning", "DBGrid_Inkomsten"},
        {0, Qt::Key_PageUp, 4, "Woning overzicht", "PageControl1"},
        {4, Qt::Key_PageUp, 3, " Woning / Bijleenregeling", "DBEditBijleen_EWR_Verleden"},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        window().setActivePage(c.from);
        // Each case starts with the focus on the page control itself, so the control focused by
        // the case before has no part in where the key arrives.
        pages().setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        key(c.key);
        EXPECT_EQ(page(), c.to);
        EXPECT_EQ(window().windowTitle(), c.caption);
        EXPECT_TRUE(hasFocus(c.focus)) << focusName().toStdString();
    }
    EXPECT_TRUE(shown->dialogs.messages.empty());
}

// One Page Down does two things: the window changes the page, and the grid that had the focus
// still handles the key. Starting on row 0 makes the second effect visible, as the cursor of the
// two dwellings then moves to row 1.
TEST_F(CommandsTest, AfterThePageChangeTheKeyGoesOnToTheControlThatHadTheFocus) {
    open();
    focus("DBGrid_Inkomsten");
    dm().Tbl_WoningInkomsten.first();
    QCoreApplication::processEvents();
    key(Qt::Key_PageDown);
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(dm().Tbl_WoningInkomsten.currentRow(), 1) << "the dwelling grid paged down too";
}

TEST_F(CommandsTest, UpIsHandledByTheFocusedControlFirstAndThenMovesTheFocusBack) {
    open();
    focus("DBGrid_Inkomsten");
    auto* grid = control<ui::DataGrid>("DBGrid_Inkomsten");
    // Up needs a row above the current one to show that the grid takes the key; from row 1 it goes
    // to row 0.
    dm().Tbl_WoningInkomsten.last();
    QCoreApplication::processEvents();
    ASSERT_EQ(dm().Tbl_WoningInkomsten.currentRow(), 1);
    key(Qt::Key_Up);
    EXPECT_EQ(dm().Tbl_WoningInkomsten.currentRow(), 0) << "the grid moved up a row";
    EXPECT_EQ(QApplication::focusWidget(), grid) << "the grid is the only tab stop of its page";

    // On this page Up walks the tab order backwards: from DBEdit3 to DBEdit4, the first tab stop,
    // and from there round to DBEdit1, the last.
    window().setActivePage(2);
    focus("DBEdit3");
    key(Qt::Key_Up);
    EXPECT_EQ(focusName(), "DBEdit4");
    key(Qt::Key_Up);
    EXPECT_EQ(focusName(), "DBEdit1") << "before the first tab stop comes the last";
}

TEST_F(CommandsTest, InsertAppendsARowToThePagesTableUnlessItIsBeingEdited) {
    struct Case {
        int page;
        const char* focus;
        // A pointer to member can name the table before a window is open; it is applied to dm()
        // inside the loop, once the case's own window is there.
        engine::Dataset data::TDataModule1::*table;  // null: no table gets a row
    } cases[] = {
        {0, "DBGrid_Inkomsten", &data::TDataModule1::Tbl_WoningInkomsten},
        {1, "DBGrid_AftrekPosten", &data::TDataModule1::Tbl_Woningaftr},
        {2, "DBEdit4", nullptr},  // the client's one shares row is there already
        {3, "DBEditBijleen_EWR_Verleden", nullptr},
        {4, "PageControl1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        open();
        window().setActivePage(c.page);
        focus(c.focus);
        key(Qt::Key_Insert);
        // All three tables are checked in each case, so a row started in the wrong table fails as
        // well. The null test stands first because a null member pointer may not be applied to
        // dm().
        for (engine::Dataset* t : {&dm().Tbl_WoningInkomsten, &dm().Tbl_Woningaftr, &dm().Tbl_Woningalg}) {
            const bool appended = c.table && t == &(dm().*c.table);
            EXPECT_EQ(t->state(), appended ? engine::DatasetState::Insert : engine::DatasetState::Browse) << t->name();
        }
        EXPECT_TRUE(shown->dialogs.messages.empty());
        shown.reset();
    }
}

TEST_F(CommandsTest, InsertOnTheSharesPageStartsTheClientsSharesRowOnlyWhenThereIsNone) {
    open();
    db.exec("DELETE FROM Woningalg WHERE ID = ?", {id()});
    // The row was deleted by plain SQL behind the dataset's back. Without the refresh the dataset
    // would still hold the row it read on opening, and Insert would find a shares row.
    dm().Tbl_Woningalg.refresh();
    window().setActivePage(2);
    focus("DBEdit4");
    key(Qt::Key_Insert);
    ASSERT_EQ(dm().Tbl_Woningalg.state(), engine::DatasetState::Insert);
    type("500");
    // Changing the page is what posts the new row; until then the 500 exists only in the dataset.
    clickTab(3);
    EXPECT_EQ(db.queryDouble("SELECT KAPITAALVERZ FROM Woningalg WHERE ID = ?", {id()}), 500.0);
    EXPECT_TRUE(shown->dialogs.messages.empty()) << shown->dialogs.texts().front();
}

// The changed WOZ is the probe: posting or cancelling the edit would end the Edit state, and an
// appended row would replace it with Insert.
TEST_F(CommandsTest, InsertLeavesAPendingEditAsItIs) {
    open();
    focus("DBGrid_Inkomsten");
    dm().Tbl_WoningInkomsten.edit();
    dm().Tbl_WoningInkomstenWOZ->setInteger(260000);
    key(Qt::Key_Insert);
    EXPECT_EQ(dm().Tbl_WoningInkomsten.state(), engine::DatasetState::Edit);
    EXPECT_EQ(dm().Tbl_WoningInkomstenWOZ->asInteger(), 260000);
    EXPECT_EQ(rows("Woning"), 2);
}

TEST_F(CommandsTest, TheWasteBinDeletesTheCurrentRowOfTheGridPagesAfterOk) {
    struct Case {
        int page;
        bool answer;
        int dwellings;
        int loans;
        std::vector<ScriptedDialogs::Message> messages;
    };
    const std::string question = "Weet u zeker dat u de geselecteerde regel wilt verwijderen ?";
    const std::string notHere = "Deze functie werkt niet in dit scherm.";
    // The columns are page, answer, dwellings left, loans left and messages. For example, OK on
    // page 0 takes the dwellings from 2 to 1 and leaves the loan, while Cancel leaves both. Pages
    // 2 and 3 only inform, and page 4 shows nothing, so the answer given there goes unused.
    const Case cases[] = {
        {0, true, 1, 1, {{Kind::Confirm, question}}},    {0, false, 2, 1, {{Kind::Confirm, question}}},
        {1, true, 2, 0, {{Kind::Confirm, question}}},    {2, true, 2, 1, {{Kind::Information, notHere}}},
        {3, true, 2, 1, {{Kind::Information, notHere}}}, {4, true, 2, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "page " << c.page << (c.answer ? " OK" : " Cancel"));
        open();
        window().setActivePage(c.page);
        // The answer has to be ready before the click, since the question is asked and answered
        // while the click is being handled.
        shown->dialogs.answer(c.answer);
        QTest::mouseClick(control("SpeedButton1"), Qt::LeftButton);
        EXPECT_EQ(rows("Woning"), c.dwellings);
        EXPECT_EQ(rows("Woningaftr"), c.loans);
        // An assertion rather than an expectation, because the loop below indexes the recorded
        // messages by the expected count.
        ASSERT_EQ(shown->dialogs.messages.size(), c.messages.size());
        for (std::size_t i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(shown->dialogs.messages[i].kind, c.messages[i].kind);
            EXPECT_EQ(shown->dialogs.messages[i].text, c.messages[i].text);
        }
        shown.reset();
        // A confirmed delete is stored, so the rows are put back; otherwise the Cancel case on
        // page 0 would start with one dwelling instead of two.
        seedRows();
    }
}

TEST_F(CommandsTest, TheWasteBinOnAGridWithoutRowsAsksNothing) {
    db.exec("DELETE FROM Woning WHERE ID = ?", {id()});
    open();
    QTest::mouseClick(control("SpeedButton1"), Qt::LeftButton);
    EXPECT_TRUE(shown->dialogs.messages.empty());
}

TEST_F(CommandsTest, EnteringTheOverviewShowsZeroForEmptyTotalsButLeavesTheDeductionsAndTheFieldsAlone) {
    // Makes sure that at least one field behind the page is empty, which the checks at the end use
    // to show that the zero is not written back.
    db.exec("UPDATE Woningalg SET KAPITAALVERZ = NULL WHERE ID = ?", {id()});
    open();
    clickTab(4);
    ASSERT_EQ(page(), 4);
    for (const char* name : {"DBEdit20", "DBEdit21", "DBEdit10", "DBLineEdit1", "DBEdit6", "DBEdit12", "DBLineEdit2",
                             "DBEdit7", "DBEdit8", "DBEdit9", "DBEdit16"}) {
        auto* amount = control<ui::DataEdit>(name);
        ASSERT_NE(amount, nullptr) << name;
        // Only an empty field has to show exactly "0"; a filled one just has to show some text.
        if (amount->field()->isNull()) {
            EXPECT_EQ(amount->text(), "0") << name;
        }
        EXPECT_FALSE(amount->text().isEmpty()) << name;
    }
    for (const char* name : {"DBEdit11", "DBEdit13"}) {
        // These two must keep the field's own display text, so an empty deduction is not turned
        // into a zero.
        auto* deduction = control<ui::DataEdit>(name);
        EXPECT_EQ(deduction->text().toStdString(), deduction->field()->displayText()) << name;
    }
    EXPECT_TRUE(dm().Tbl_WoningalgKAPITAALVERZ->isNull()) << "only the shown text changes";
    EXPECT_TRUE(db.isNull("SELECT KAPITAALVERZ FROM Woningalg WHERE ID = ?", {id()}));
    EXPECT_EQ(dm().Tbl_Woningalg.state(), engine::DatasetState::Browse);
}

// The order of the steps on leaving the page is what counts: the test for empty rows comes before
// save all and the totals, so its failure must stop both. The pending KAPITAALVERZ edit would be
// posted by save all, and the totals mark would be set by a totals run; both have to be found
// unchanged.
TEST_F(CommandsTest, AFailingNoEmptyRecordKeepsTheDwellingPageWithBothMessagesAndSavesNothing) {
    open();
    dm().Tbl_Woningalg.edit();
    dm().Tbl_WoningalgKAPITAALVERZ->setInteger(500);
    data::InkomstenTotalsCurrent = false;
    // A cost grid column whose field the table lacks: the test for an empty row fails.
    auto* costs = control<ui::DataGrid>("DBGrid_AftrekPosten");
    std::vector<ui::DataGridModel::Column> columns = costs->gridModel().columns();
    columns.insert(columns.begin(), {.field = "VERVALLEN", .title = "VERVALLEN"});
    costs->setColumns(columns);

    clickTab(1);

    EXPECT_EQ(page(), 0);
    ASSERT_EQ(shown->dialogs.messages.size(), 2u);
    EXPECT_EQ(shown->dialogs.messages[0].kind, Kind::Warning);
    // rfind with position 0 can match only at the start, so this compares the prefix and leaves
    // the rest of the message open.
    EXPECT_EQ(shown->dialogs.messages[0].text.rfind("Fout in NoEmptyRecord\n", 0), 0u);
    EXPECT_EQ(shown->dialogs.messages[1].kind, Kind::Warning);
    EXPECT_EQ(shown->dialogs.messages[1].text, "Fout: Pagecontrol Changing\nBewerking afgebroken");
    EXPECT_EQ(dm().Tbl_Woningalg.state(), engine::DatasetState::Edit) << "save all was not reached";
    EXPECT_FALSE(data::InkomstenTotalsCurrent) << "the dwelling totals did not run";
    EXPECT_TRUE(db.isNull("SELECT WONINGFF_CAT1 FROM TotWoning WHERE ID = ?", {id()}));
}

TEST_F(CommandsTest, ARefusedTextInTheCellEditorIsShownOnceAndEndsTheCommandWithTheTextKept) {
    for (const Command& c : postingCommands()) {
        SCOPED_TRACE(c.name);
        // Column 4 is the percentage, whose limit is 100, so 150 is refused. The stored maximum of
        // 100 further down shows that it never reached the table.
        ui::DataGrid* grid = typeIntoDwellingCell(4, "150");

        c.give();

        ASSERT_EQ(shown->dialogs.messages.size(), 1u);
        EXPECT_EQ(shown->dialogs.messages[0].kind, Kind::Error);
        EXPECT_EQ(shown->dialogs.messages[0].text, "Percentage gerechtigdheid kan niet groter dan 100 % zijn.");
        EXPECT_TRUE(window().isVisible());
        EXPECT_EQ(page(), 0);
        EXPECT_EQ(grid->cellEditor()->text(), "150");
        EXPECT_EQ(db.queryDouble("SELECT MAX(PERC_GERECHT) FROM Woning WHERE ID = ?", {id()}), 100.0);
        // Drops the refused edit, so that no pending row is left when the window is taken down.
        dm().Tbl_WoningInkomsten.cancel();
        shown.reset();
    }
}

// A row its record rule refuses meets every saving step of the command: save all, the posts of
// save current, the close query's refresh or the grid's exit. The user is told once; closing, the
// one message is the question whether to close without the row, here answered by staying.
TEST_F(CommandsTest, AReversedPeriodIsShownOnceWhicheverCommandPostsIt) {
    for (const Command& c : postingCommands()) {
        SCOPED_TRACE(c.name);
        typeIntoDwellingCell(5, "010713");  // from 1 July, while the row ends on 30 June
        const bool closes = std::string(c.name) == "Afsluiten";
        // One answer for each of the two tries; false means staying in the window. Only closing
        // asks a question, so the other commands leave both answers unused.
        shown->dialogs.answer(false);
        shown->dialogs.answer(false);

        c.give();
        c.give();  // a second try is a new action and tells again

        // Two tries give two messages, one each; a row reported by more than one saving step of
        // the same command would raise the count.
        ASSERT_EQ(shown->dialogs.messages.size(), 2u) << shown->dialogs.messages.back().text;
        for (const auto& message : shown->dialogs.messages) {
            if (closes) {
                EXPECT_EQ(message.kind, Kind::Confirm);
                EXPECT_EQ(message.text.rfind("Uw invoer in tabel Woning kan niet worden opgeslagen: De datum T/M kan "
                                             "niet voor de datum VAN liggen.\nOK: sluiten zonder op te slaan",
                                             0),
                          0u)
                    << message.text;
                continue;
            }
            EXPECT_EQ(message.kind, Kind::SystemMessage);
            EXPECT_EQ(message.text, "Fout: Woning Post\nDe datum T/M kan niet voor de datum VAN liggen");
        }
        EXPECT_TRUE(window().isVisible());
        EXPECT_TRUE(dm().Tbl_WoningInkomsten.isEditing());
        EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM Woning WHERE ID = ? AND VAN = '2013-07-01' AND TOT = "
                              "'2013-06-30'",
                              {id()}),
                  0);
        dm().Tbl_WoningInkomsten.cancel();
        shown.reset();
    }
}

// Only a capital "J" counts as a partner: "j", "N" and an empty field all give the red bar and the
// short title. The field is changed before open(), because the bar takes its look when the window
// is activated.
TEST_F(CommandsTest, TheToolBarShowsWhetherTheClientHasAFiscalPartnerAtEachActivation) {
    struct Case {
        const char* partner;  // null: empty
        QColor color;
        QString title;
    } cases[] = {
        {"J", QColor(0xFF, 0xFF, 0x00), "BELASTINGPLICHTIGE & PARTNER"},
        {"j", QColor(0xFF, 0x00, 0x00), "BELASTINGPLICHTIGE"},
        {"N", QColor(0xFF, 0x00, 0x00), "BELASTINGPLICHTIGE"},
        {nullptr, QColor(0xFF, 0x00, 0x00), "BELASTINGPLICHTIGE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.partner ? c.partner : "empty");
        if (c.partner) {
            db.exec("UPDATE Belplichtige SET FISCAAL_PARTNER = ? WHERE ID = ?",
                    {engine::Value(std::string(c.partner)), id()});
        } else {
            db.exec("UPDATE Belplichtige SET FISCAAL_PARTNER = NULL WHERE ID = ?", {id()});
        }
        open();
        const ui::ToolBar* bar = window().toolBar();
        EXPECT_EQ(bar->color(), c.color);
        EXPECT_EQ(bar->title(), c.title);
        shown.reset();
    }
}

TEST_F(CommandsTest, TheTitleEndsOneCharacterWidthBeforeTheToolBarsRightEdge) {
    open();
    ui::ToolBar* bar = window().toolBar();
    const QString title = bar->title();
    ASSERT_FALSE(title.isEmpty());
    QFont font = bar->font();
    // The measuring font has to match the one the title is drawn in, since both bounds below are
    // computed from its character widths.
    font.setPointSize(14);
    const QFontMetrics metrics(font);
    QImage image = bar->grab().toImage();
    // The limit of 10 used for the top holds only at this height: 43 / 4 is 10 in whole numbers.
    ASSERT_EQ(bar->height(), 43);
    // The text lies on the bar's colour; the last black pixel column is the title's right end.
    int rightmost = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y) == QColor(Qt::black)) rightmost = std::max(rightmost, x);
        }
    }
    const int end = bar->width() - metrics.horizontalAdvance(QLatin1Char('B'));
    EXPECT_LE(rightmost, end);
    // The lower bound leaves one character of slack, because only fully black pixels count and a
    // glyph's blended edge or side margin falls outside them. With no black pixel at all,
    // rightmost stays -1 and fails here.
    EXPECT_GE(rightmost, end - metrics.horizontalAdvance(QLatin1Char('E')));
    // Its top is a quarter of the bar's height down (10 at the design height).
    int topmost = image.height();
    // The inner break leaves only the row, so the outer condition ends the search once topmost has
    // been set. Only the right half is scanned, where the title ends.
    for (int y = 0; y < image.height() && topmost == image.height(); ++y) {
        for (int x = bar->width() / 2; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == QColor(Qt::black)) {
                topmost = y;
                break;
            }
        }
    }
    EXPECT_GE(topmost, 10);
    EXPECT_LT(topmost, 10 + metrics.height());
}

TEST_F(CommandsTest, TheCalculatorButtonsAndHelpStartThroughThePlatform) {
    platform.windows = true;
    platform.windowsDir = "C:\\Windows";
    platform.hostFolder = "C:\\Zurv";
    // Only the help file exists on this platform. The calculator paths are not listed, yet both
    // starts are expected, so they do not depend on the file being found.
    platform.files = {"C:\\Zurv\\Zurv.chm"};
    open();
    QTest::mouseClick(control("SpeedButton2"), Qt::LeftButton);
    // One click records three calls in this order: the two start paths under the Windows folder,
    // then the request to keep the window class on top.
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"start C:\\Windows\\Calc.exe",
                                                        "start C:\\Windows\\System32\\Calc.exe", "top SciCalc"}));
    // Cleared so that the next comparison holds just the help calls: one from F1 and one from the
    // menu, both opening the same file.
    platform.calls.clear();
    focus("DBGrid_Inkomsten");
    key(Qt::Key_F1);
    window().menuAction("Help1")->trigger();
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"open C:\\Zurv\\Zurv.chm", "open C:\\Zurv\\Zurv.chm"}));
    EXPECT_TRUE(shown->dialogs.messages.empty());
    EXPECT_EQ(window().helpWindow(), nullptr) << "the suite's help file stands in for the module's own";
}

}  // namespace
}  // namespace woning::testing
