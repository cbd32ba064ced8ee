/*
 * Opens the window's flow for a client in a fresh database and checks the view, the dialogs and
 * the stored rows afterwards. Each test prepares rows, calls openFor, which builds the data module
 * and runs FormShow, and then reads the results through the view, the datasets or SQL. A client
 * without a stored share brings up the share prompt, so tests that expect no messages first insert
 * a Woningalg row. The last two tests cover calls that end early and also close the window, to
 * show that closing then writes nothing and still restores the host window.
 */
#include "FlowFixture.h"
#include "engine/Database.h"
#include "engine/Session.h"

namespace woning::testing {
namespace {

using Kind = ScriptedDialogs::Kind;

const char* const SharePrompt =
    "Er is nog geen aandeel woning ingevuld.\n"
    "Wilt u nu automatisch het aandeel voor\n"
    "de belastingplichtige op 100% zetten ?";

class FormShowTest : public FlowFixture {
protected:
    // Initialised after the FlowFixture base, so the database already exists here.
    int client = db.addClient("Jansen", "Pietersen", true);
};

TEST_F(FormShowTest, ShowsTheClientWithTheFiscalYearInTheCaptions) {
    // The stored share keeps the share prompt away, which the empty message list below depends on.
    db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL) VALUES (?, 50)", {engine::Value(std::int64_t{client})});
    openFor(client);

    EXPECT_TRUE(view.errors.empty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(view.caption, " Eigen Woning");
    EXPECT_EQ(view.labelCaption("LabelBijleenAflossing"),
              "Aflossing in 2013 op de eigenwoningschuld van de nieuwe woning   ");
    EXPECT_EQ(view.labelCaption("LabelBijleenEWReserveEind"), "Eigenwoningreserve op 31 december 2013   ");
    EXPECT_EQ(view.labelCaption("LabelBijleenEWSchuldNieuw"),
              "Eigenwoningschuld van de nieuwe woning op 31 december 2013    ");
    EXPECT_EQ(view.gridRowHeight, 20);
    EXPECT_EQ(view.activePage, 0);
    // Comparing the whole list also shows that the host window was hidden once and not yet
    // restored.
    EXPECT_EQ(platform.calls, (std::vector<std::pair<std::string, void*>>{{"hide", hostWindow}}));
    EXPECT_EQ(opening->clientLookup(), entry::OpeningFlow::ClientLookup::Found);
    EXPECT_EQ(dm().Tbl_Belastingplichtige.fieldByName("CORRESP_NAAM").asText(), "Jansen");
    EXPECT_EQ(dm().Tbl_Woningalg.fieldByName("AANDEELBELPL").asInteger(), 50);
    EXPECT_EQ(dm().Tbl_Landcodes.indexName(), "Index_Code");
    EXPECT_EQ(view.closeWhenShownRequests, 0);
}

TEST_F(FormShowTest, CaptionWithoutPlaceholderStaysAsDesigned) {
    // The text must come back unchanged, <20XX> included, so that spelling must not be taken for
    // the year's placeholder.
    view.labels["LabelBijleenEWSchuldNieuw"] = "Eigenwoningschuld op 31 december <20XX> ";
    openFor(client);
    EXPECT_EQ(view.labelCaption("LabelBijleenEWSchuldNieuw"), "Eigenwoningschuld op 31 december <20XX> ");
}

TEST_F(FormShowTest, MissingTotalsRowIsCreatedWithOnlyItsId) {
    openFor(client);

    const engine::Value id{std::int64_t{client}};
    EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM TotWoning WHERE ID = ?", {id}), 1);
    // COALESCE yields NULL only when each listed column is NULL, so a count of 1 means the new row
    // holds no other value.
    EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM TotWoning WHERE ID = ? AND COALESCE(WONINGKOSTEN_CAT1, "
                          "WONINGKOSTEN_CAT2, KOSTEN, WONINGFF_CAT1, WONINGFF_CAT2, WONINGFF, KAPITAALVERZ, VERHUUR, "
                          "ERFPACHT, AANGEVER, WOZ_CAT2, WONINGSALDO_CAT1, WONINGSALDO_CAT2, WONINGSALDO) IS NULL",
                          {id}),
              1);
}

TEST_F(FormShowTest, ExistingTotalsRowIsLeftUntouched) {
    const engine::Value id{std::int64_t{client}};
    db.exec("INSERT INTO TotWoning (ID, WONINGFF_CAT1, KOSTEN, AANGEVER) VALUES (?, 1800, 400, 'B')", {id});
    openFor(client);

    // Counts without a WHERE, so a second row under another ID would show up too.
    EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM TotWoning", {}), 1);
    EXPECT_EQ(db.queryDouble("SELECT WONINGFF_CAT1 FROM TotWoning WHERE ID = ?", {id}), 1800.0);
    EXPECT_EQ(db.queryDouble("SELECT KOSTEN FROM TotWoning WHERE ID = ?", {id}), 400.0);
    EXPECT_EQ(db.queryText("SELECT AANGEVER FROM TotWoning WHERE ID = ?", {id}), "B");
    EXPECT_EQ(dm().Tbl_Totalen.fieldByName("WONINGFF_CAT1").asInteger(), 1800);
}

TEST_F(FormShowTest, TotalsRowFailureIsShownAndTheRestStillRuns) {
    // The trigger aborts every insert into TotWoning, so creating the missing totals row fails in
    // the middle of FormShow.
    db.exec("CREATE TRIGGER refuse BEFORE INSERT ON TotWoning BEGIN SELECT RAISE(ABORT, 'geweigerd'); END");
    openFor(client);

    ASSERT_GE(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, Kind::Error);
    // rfind with position 0 tests for a prefix; the database's own reason is looked for
    // separately, anywhere in the text.
    EXPECT_EQ(dialogs.messages[0].text.rfind("Fout: Fill \n", 0), 0u) << dialogs.messages[0].text;
    EXPECT_NE(dialogs.messages[0].text.find("geweigerd"), std::string::npos);
    EXPECT_EQ(view.activePage, 0);
    // This client has no Woningalg row, so the share prompt arriving as the last message proves
    // that the opening went on after the failure.
    EXPECT_EQ(dialogs.messages.back().text, SharePrompt);
}

// A stored 0 counts as a filled share. With a partner share of 0 there is no prompt, and the
// declarant's share stays null instead of becoming 100, although the scripted answer would have
// been OK.
TEST_F(FormShowTest, SharePromptOnlyWhenNeitherShareHoldsAValue) {
    struct Case {
        const char* name;
        const char* existingRow;  // inserted for the client before the window is shown, or null
        bool answer;
        bool prompted;
        int rows;
        const char* declarantShare;  // stored AANDEELBELPL afterwards, "null" when empty
    } cases[] = {
        {"no row, OK", nullptr, true, true, 1, "100"},
        {"no row, Cancel", nullptr, false, true, 0, "-"},
        {"empty row, OK", "INSERT INTO Woningalg (ID, VERHUUR) VALUES (?, 250)", true, true, 1, "100"},
        {"partner share 0", "INSERT INTO Woningalg (ID, AANDEELPARTNER) VALUES (?, 0)", true, false, 1, "null"},
        {"declarant share 0", "INSERT INTO Woningalg (ID, AANDEELBELPL) VALUES (?, 0)", true, false, 1, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so each gets its own client and starts without rows of an
        // earlier case.
        const int id = db.addClient(c.name);
        const engine::Value key{std::int64_t{id}};
        if (c.existingRow) db.exec(c.existingRow, {key});
        dialogs.clear();
        // Must be set before openFor, because the prompt is answered while FormShow runs.
        dialogs.answer(c.answer);

        openFor(id);

        EXPECT_TRUE(view.errors.empty());
        EXPECT_EQ(dialogs.texts(), c.prompted ? std::vector<std::string>{SharePrompt} : std::vector<std::string>{});
        EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM Woningalg WHERE ID = ?", {key}), c.rows);
        // After Cancel there is no row to read, so the "-" of that case is never compared.
        if (c.rows == 0) continue;
        // Null gets its own word to keep it apart from a stored 0. The cast drops decimals, so a
        // share kept as 100.0 still reads as 100.
        const std::string stored =
            db.isNull("SELECT AANDEELBELPL FROM Woningalg WHERE ID = ?", {key})
                ? "null"
                : std::to_string(
                      db.queryInt("SELECT CAST(AANDEELBELPL AS INTEGER) FROM Woningalg WHERE ID = ?", {key}));
        EXPECT_EQ(stored, c.declarantShare);
        // The share must have been posted, not left pending in an open edit.
        EXPECT_FALSE(dm().Tbl_Woningalg.isEditing());
    }
    // The row the prompt creates holds the share and nothing else.
    EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM Woningalg WHERE AANDEELBELPL = 100 AND AANDEELPARTNER IS NULL "
                          "AND KAPITAALVERZ IS NULL AND VERHUUR IS NULL AND BOX1_SCHULD IS NULL",
                          {}),
              1);
}

// A failed look-up must not leave the window working on whichever client the client table
// happens to stand on: nothing of another client is shown or written, and the window closes.
TEST_F(FormShowTest, MissingClientEndsTheCallWithoutWritingAnything) {
    // The other client has a dwelling and a share, so working on the wrong record would have
    // something to show or change.
    const engine::Value other{std::int64_t{client}};
    db.exec("INSERT INTO Woning (ID, CAT, WOZ) VALUES (?, 1, 300000)", {other});
    db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL) VALUES (?, 100)", {other});
    openFor(client + 1000);

    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Fout: Opzoeken record"});
    EXPECT_EQ(dialogs.messages[0].kind, Kind::SystemMessage);
    EXPECT_EQ(opening->clientLookup(), entry::OpeningFlow::ClientLookup::Missing);
    EXPECT_EQ(view.closeWhenShownRequests, 1);
    for (engine::Dataset* dataset :
         {&dm().Tbl_Belastingplichtige, &dm().Tbl_WoningInkomsten, &dm().Tbl_Woningaftr, &dm().Tbl_Woningalg,
          &dm().Tbl_Totalen, &dm().Tbl_B_EindTotaal, &dm().Tbl_P_EindTotaal})
        EXPECT_FALSE(dataset->isOpen()) << dataset->name();

    // Focus is on a grid whose dataset is closed, so a save of the focused control during closing
    // must pass over it without an error or a new row.
    focusOn(entry::ControlKind::DataGrid, dm().DtSrc_WoningInkomsten);
    view.closeWindow();
    EXPECT_TRUE(closed);
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Fout: Opzoeken record"});
    EXPECT_TRUE(view.errors.empty());
    for (const char* table : {"TotWoning", "B_Totalen", "P_Totalen"})
        EXPECT_EQ(db.queryInt(std::string("SELECT COUNT(*) FROM ") + table, {}), 0) << table;
    EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM Woning", {}), 1);
    // The host window was hidden when the call began, so it has to come back even though the call
    // failed.
    EXPECT_EQ(platform.calls.back(), (std::pair<std::string, void*>{"restore", hostWindow}));
}

// Without one of its tables the window could only show errors: the call ends after one message
// that names the alias, the file and the missing table, and closing writes nothing.
TEST_F(FormShowTest, TableThatCannotBeOpenedEndsTheCall) {
    db.exec("DROP TABLE Woningaftr");
    // Comes after the drop and before openFor, so the call does not carry on with what the session
    // held while the table still existed.
    engine::Session::instance().reset();
    openFor(client);

    ASSERT_EQ(dialogs.texts().size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, Kind::SystemMessage);
    const std::string& text = dialogs.messages[0].text;
    // Only the start of the message is fixed; the missing table may be named anywhere after it.
    EXPECT_EQ(text.rfind("Fout: Tabellen openen\nAlias ZURV13: " + (db.dir() / "zurv.sqlite").string(), 0), 0u) << text;
    EXPECT_NE(text.find("Woningaftr"), std::string::npos) << text;
    EXPECT_TRUE(opening->callEnded());
    EXPECT_EQ(view.closeWhenShownRequests, 1);
    EXPECT_TRUE(view.errors.empty());

    view.closeWindow();
    EXPECT_TRUE(closed);
    // Still the one message from opening, so closing added none.
    EXPECT_EQ(dialogs.texts().size(), 1u);
    EXPECT_TRUE(view.errors.empty());
    // The connection must outlive its statement.
    auto file = engine::Database::open(db.dir() / "zurv.sqlite");
    auto st = file->prepare("SELECT COUNT(*) FROM TotWoning");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(std::get<std::int64_t>(st.column(0)), 0);
    EXPECT_EQ(platform.calls.back(), (std::pair<std::string, void*>{"restore", hostWindow}));
}

}  // namespace
}  // namespace woning::testing
