#include "FlowFixture.h"
#include "engine/Date.h"
#include "engine/Errors.h"

#include <utility>

namespace woning::testing {
namespace {

using engine::Value;
using Kind = ScriptedDialogs::Kind;

// Compared character for character with what the dialogs received, so the line break and the space
// before the question mark count.
const char* const CloseQuestion =
    "Er is nog geen aandeel woning ingevuld.\n"
    "Weet u zeker dat u deze module nu wilt verlaten ?";

class ClosingTest : public FlowFixture {
protected:
    // Built from client on each call, so a loop that assigns a new client moves the other helpers
    // along with it.
    Value key() const { return Value(std::int64_t{client}); }
    // Stores the shares as percentages, the declarant's first. Tests that leave this out get the
    // close question.
    void giveShares(int declarant, int partner) {
        db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, ?, ?)",
                {key(), Value(std::int64_t{declarant}), Value(std::int64_t{partner})});
    }
    // Table and column are joined into the statement because SQL parameters can stand for values
    // only, not for names. It reads TotWoning as well as the two host tables, for the current
    // client.
    double hostValue(const std::string& table, const std::string& column) const {
        return db.queryDouble("SELECT " + column + " FROM " + table + " WHERE ID = ?", {key()});
    }
    // A full year of full ownership of a dwelling worth 300,000: a notional rental value of 1,800.
    void typeDwelling() {
        // The row is left pending on purpose: nothing is posted here, so the caller decides
        // whether a save, a close or an explicit post stores it.
        engine::Dataset& dwellings = dm().Tbl_WoningInkomsten;
        dwellings.append();
        dwellings.fieldByName("CAT").setInteger(1);
        dwellings.fieldByName("WOZ").setInteger(300000);
        dwellings.fieldByName("PERC_GERECHT").setInteger(100);
        dwellings.fieldByName("VAN").setDate(engine::Date::fromYmd(2013, 1, 1));
        dwellings.fieldByName("TOT").setDate(engine::Date::fromYmd(2013, 12, 31));
    }
    // RAISE(ABORT) makes the INSERT fail with 'geweigerd', the text that comes back at the end of
    // the user's message. The trigger refuses inserts for whichever client and stays until it is
    // dropped.
    void refuseInserts(const std::string& table) {
        db.exec("CREATE TRIGGER refuse_" + table + " BEFORE INSERT ON " + table +
                " BEGIN SELECT RAISE(ABORT, 'geweigerd'); END");
    }
    int rows(const std::string& table) const {
        return static_cast<int>(db.queryInt("SELECT COUNT(*) FROM " + table + " WHERE ID = ?", {key()}));
    }

    // Runs before each test body, after the base fixture has made db. Tests that loop over cases
    // replace it with a client of their own per case, so rows of one case do not count in the
    // next.
    int client = db.addClient("Jansen", "Pietersen", true);
};

TEST_F(ClosingTest, NothingChangedStillWritesBothHostTotals) {
    struct Case {
        const char* name;
        bool hostRowsExist;
    } cases[] = {{"host rows missing", false}, {"host rows present", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client = db.addClient(c.name);
        giveShares(60, 40);
        // The stored sums give 6240 - 2000 = 4240. With shares of 60 and 40 the declarant gets
        // 2544 and the partner 1696, and each amount goes into both WONING and Aftrek_EWschuld.
        db.exec("INSERT INTO TotWoning (ID, WONINGFF_CAT1, WONINGKOSTEN_CAT1) VALUES (?, 6240, 2000)", {key()});
        if (c.hostRowsExist) {
            // The 1 and 2 are old figures that the close must overwrite; LOON and GIFTEN belong to
            // the host and must survive it.
            db.exec("INSERT INTO B_Totalen (ID, WONING, Aftrek_EWschuld, LOON, GIFTEN) VALUES (?, 1, 2, 30000, 50)",
                    {key()});
            db.exec("INSERT INTO P_Totalen (ID, WONING, LOON) VALUES (?, 3, 20000)", {key()});
        }
        // The platform is shared by both cases, so the calls of the previous one would otherwise
        // be in the comparison at the end.
        platform.calls.clear();
        openFor(client);
        view.closeWindow();

        EXPECT_TRUE(closed);
        // The streamed text is evaluated only when the check fails, which means there is a
        // message, so front() is not taken from an empty list.
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
        EXPECT_TRUE(view.errors.empty());
        EXPECT_EQ(hostValue("B_Totalen", "WONING"), 2544.0);
        EXPECT_EQ(hostValue("B_Totalen", "Aftrek_EWschuld"), 2544.0);
        EXPECT_EQ(hostValue("P_Totalen", "WONING"), 1696.0);
        EXPECT_EQ(hostValue("P_Totalen", "Aftrek_EWschuld"), 1696.0);
        if (c.hostRowsExist) {
            EXPECT_EQ(hostValue("B_Totalen", "LOON"), 30000.0);
            EXPECT_EQ(hostValue("B_Totalen", "GIFTEN"), 50.0);
            EXPECT_EQ(hostValue("P_Totalen", "LOON"), 20000.0);
        }
        // Neither case gives this column a value. It has to stay NULL, not become 0, when the
        // totals are written.
        EXPECT_TRUE(db.isNull("SELECT PENSIOEN FROM B_Totalen WHERE ID = ?", {key()}));
        EXPECT_EQ(rows("B_Totalen"), 1);
        EXPECT_EQ(rows("P_Totalen"), 1);

        // The client tables are closed; the shares and the country codes stay open with the
        // data module, and the host window is back.
        for (engine::Dataset* dataset : {&dm().Tbl_WoningInkomsten, &dm().Tbl_Woningaftr, &dm().Tbl_Totalen,
                                         &dm().Tbl_B_EindTotaal, &dm().Tbl_P_EindTotaal, &dm().Tbl_Belastingplichtige})
            EXPECT_FALSE(dataset->isOpen()) << dataset->name();
        EXPECT_TRUE(dm().Tbl_Woningalg.isOpen());
        EXPECT_TRUE(dm().Tbl_Landcodes.isOpen());
        EXPECT_EQ(platform.calls,
                  (std::vector<std::pair<std::string, void*>>{{"hide", hostWindow}, {"restore", hostWindow}}));
    }
}

TEST_F(ClosingTest, CancelAtTheCloseQuestionKeepsTheWindowOpen) {
    // No shares are stored for this client, which is what makes the close question appear later
    // on.
    dialogs.answer(false);  // the share prompt when shown
    openFor(client);
    typeDwelling();
    dialogs.clear();
    dialogs.answer(false);

    view.closeWindow();

    EXPECT_FALSE(closed);
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{CloseQuestion});
    // The pending row was posted by the close query's refresh; nothing else happened.
    EXPECT_EQ(rows("Woning"), 1);
    // The refresh happens before the question, so Cancel does not undo the post: the row is stored
    // and the dataset is back to browsing.
    EXPECT_FALSE(dm().Tbl_WoningInkomsten.isEditing());
    EXPECT_TRUE(dm().Tbl_WoningInkomsten.isOpen());
    EXPECT_EQ(rows("B_Totalen"), 0);
    // One call means the host window was hidden at the opening and has not been restored.
    EXPECT_EQ(platform.calls.size(), 1u);

    // Clearing also forgets the first question, so the check below shows that the second attempt
    // asks it again.
    dialogs.clear();
    view.closeWindow();  // OK this time
    EXPECT_TRUE(closed);
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{CloseQuestion});
    EXPECT_EQ(rows("B_Totalen"), 1);
}

TEST_F(ClosingTest, AfsluitenDropsAnUntouchedNewRowAndSavesOneWithAValue) {
    struct Case {
        const char* name;
        const char* typedField;  // null: nothing typed in the started row
        // Rows of the client in Woning after the close: a started row without a value must not
        // reach the table.
        int rowsAfter;
    } cases[] = {{"nothing typed", nullptr, 0}, {"a description typed", "OMSCHRIJVING", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client = db.addClient(c.name);
        giveShares(100, 0);
        openFor(client);
        focusOn(entry::ControlKind::DataGrid, dm().DtSrc_WoningInkomsten);
        dm().Tbl_WoningInkomsten.append();
        // One typed field is enough to make the row worth keeping; the category and the value of
        // the dwelling stay empty.
        if (c.typedField) dm().Tbl_WoningInkomsten.fieldByName(c.typedField).setText("Dorpsstraat 1");

        saving->Afsluiten1Click();

        EXPECT_TRUE(closed);
        EXPECT_TRUE(view.errors.empty());
        EXPECT_EQ(rows("Woning"), c.rowsAfter);
        // The order matters in this comparison: the cost grid is repainted before the dwelling
        // grid. The list is cleared afterwards because the view serves both cases.
        EXPECT_EQ(view.repainted,
                  (std::vector<entry::HoofdGrid>{entry::HoofdGrid::AftrekPosten, entry::HoofdGrid::Inkomsten}));
        view.repainted.clear();
    }
    // No client is given, since the two cases together leave a single row in the table.
    EXPECT_EQ(db.queryText("SELECT OMSCHRIJVING FROM Woning", {}), "Dorpsstraat 1");
}

TEST_F(ClosingTest, SaveCurrentPostsBehindExactlyTheThreeDataAwareKinds) {
    struct Case {
        const char* name;
        entry::ControlKind kind;
        int costRows;  // rows of the client in Woningaftr afterwards
    } cases[] = {
        {"cost grid", entry::ControlKind::DataGrid, 1},
        {"data edit", entry::ControlKind::DataEdit, 1},
        {"lookup list", entry::ControlKind::DataLookup, 1},
        {"grid cell editor", entry::ControlKind::Other, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client = db.addClient(c.name);
        giveShares(100, 0);
        openFor(client);
        dm().Tbl_Woningaftr.append();
        dm().Tbl_Woningaftr.fieldByName("CAT").setInteger(1);
        dm().Tbl_Woningaftr.fieldByName("KOSTEN").setInteger(2500);

        saving->saveCurrent({c.kind, &dm().DtSrc_Woningaftr});

        EXPECT_EQ(rows("Woningaftr"), c.costRows);
        const bool ran = c.costRows == 1;
        EXPECT_EQ(db.isNull("SELECT WONINGKOSTEN_CAT1 FROM TotWoning WHERE ID = ?", {key()}), !ran);
        if (ran) EXPECT_EQ(hostValue("TotWoning", "WONINGKOSTEN_CAT1"), 2500.0);
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

// A row nobody typed in is never stored, and a row left as it was is never written again: the
// commands that save (save current, a system command, "Afsluiten") start no row on an empty grid
// and post no unchanged one. Every write to the client's rows is refused here, so any would show.
TEST_F(ClosingTest, NothingIsStoredOrWrittenThatTheUserDidNotType) {
    enum class Command { SaveCurrent, SystemCommand, Afsluiten };
    struct Case {
        const char* name;
        bool storedRows;  // the client has a dwelling and a cost line already
        const char* focused;
        Command command;
    } cases[] = {
        {"empty dwelling grid, save current", false, "Tbl_WoningInkomsten", Command::SaveCurrent},
        {"empty cost grid, save current", false, "Tbl_Woningaftr", Command::SaveCurrent},
        {"empty cost grid, system command", false, "Tbl_Woningaftr", Command::SystemCommand},
        {"empty dwelling grid, Afsluiten", false, "Tbl_WoningInkomsten", Command::Afsluiten},
        {"empty cost grid, Afsluiten", false, "Tbl_Woningaftr", Command::Afsluiten},
        {"stored dwelling, save current", true, "Tbl_WoningInkomsten", Command::SaveCurrent},
        {"stored cost line, Afsluiten", true, "Tbl_Woningaftr", Command::Afsluiten},
        {"shares edit, Afsluiten", true, "Tbl_Woningalg", Command::Afsluiten},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client = db.addClient(c.name);
        giveShares(50, 50);
        if (c.storedRows) {
            db.exec(
                "INSERT INTO Woning (ID, CAT, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT) VALUES "
                "(?, 1, 300000, 100, '2013-01-01', '2013-12-31', 1800)",
                {key()});
            db.exec("INSERT INTO Woningaftr (ID, CAT, SALDO, KOSTEN) VALUES (?, 1, 200000, 8000)", {key()});
        }
        openFor(client);
        view.closeWindow();  // the first close writes the host totals; the next has nothing to write
        ASSERT_TRUE(closed);
        openFor(client);
        for (const char* table : {"Woning", "Woningaftr", "Woningalg", "TotWoning", "B_Totalen", "P_Totalen"})
            db.exec(std::string("CREATE TRIGGER refuse_insert_") + table + " BEFORE INSERT ON " + table +
                    " BEGIN SELECT RAISE(ABORT, 'geweigerd'); END; CREATE TRIGGER refuse_update_" + table +
                    " BEFORE UPDATE ON " + table + " BEGIN SELECT RAISE(ABORT, 'geweigerd'); END");
        engine::DataSource& source = std::string(c.focused) == "Tbl_WoningInkomsten" ? dm().DtSrc_WoningInkomsten
                                     : std::string(c.focused) == "Tbl_Woningaftr"    ? dm().DtSrc_Woningaftr
                                                                                     : dm().DtSrc_Woningalg;
        const auto kind = source.name() == "DtSrc_Woningalg" ? entry::ControlKind::DataEdit : entry::ControlKind::DataGrid;
        focusOn(kind, source);
        // The user clicked into the shares or a stored row: an edit without a change.
        if (c.storedRows) source.dataset()->edit();
        dialogs.clear();
        const int dwellings = rows("Woning");
        const int costLines = rows("Woningaftr");

        switch (c.command) {
        case Command::SaveCurrent: saving->saveCurrent({kind, &source}); break;
        case Command::SystemCommand: EXPECT_TRUE(saving->systemCommand()); break;
        case Command::Afsluiten:
            saving->Afsluiten1Click();
            EXPECT_TRUE(closed);
            break;
        }

        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
        EXPECT_TRUE(view.errors.empty()) << view.errors.front();
        EXPECT_EQ(rows("Woning"), dwellings);
        EXPECT_EQ(rows("Woningaftr"), costLines);
        for (const char* table : {"Woning", "Woningaftr", "Woningalg", "TotWoning", "B_Totalen", "P_Totalen"})
            db.exec(std::string("DROP TRIGGER refuse_insert_") + table + "; DROP TRIGGER refuse_update_" + table);
        if (c.command != Command::Afsluiten) view.closeWindow();
    }
}

TEST_F(ClosingTest, SaveCurrentOnTheDwellingGridRunsItsTotalsAfterATypedChange) {
    giveShares(100, 0);
    db.exec(
        "INSERT INTO Woning (ID, CAT, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT) VALUES "
        "(?, 1, 250000, 100, '2013-01-01', '2013-12-31', 1500)",
        {key()});
    openFor(client);
    const entry::FocusedControl grid{entry::ControlKind::DataGrid, &dm().DtSrc_WoningInkomsten};

    dm().Tbl_WoningInkomsten.edit();
    dm().Tbl_WoningInkomsten.fieldByName("WOZ").setInteger(300000);
    saving->saveCurrent(grid);

    EXPECT_EQ(db.queryDouble("SELECT FORFAIT FROM Woning WHERE ID = ?", {key()}), 1800.0);
    EXPECT_EQ(hostValue("TotWoning", "WONINGFF_CAT1"), 1800.0);
    EXPECT_EQ(rows("Woning"), 1);
}

// The name of the dataset is reported as soon as its row is stored: a refresh that fails after it
// shows its message, and the totals run the name triggers still follows.
TEST_F(ClosingTest, ARefreshFailingAfterThePostStillRunsTheCostTotals) {
    giveShares(100, 0);
    db.exec("INSERT INTO Woningaftr (ID, CAT, SALDO, KOSTEN) VALUES (?, 1, 200000, 8000)", {key()});
    openFor(client);
    engine::Dataset& costs = dm().Tbl_Woningaftr;
    costs.edit();
    costs.fieldByName("KOSTEN").setInteger(9000);
    // The first notification after a stored row is the refresh re-reading it.
    bool stored = false;
    // The existing handler is kept and called first, so the normal work after a post still happens
    // before the flag is raised.
    auto afterPost = costs.afterPost;
    costs.afterPost = [&](engine::Dataset& d) {
        afterPost(d);
        stored = true;
    };
    dm().DtSrc_Woningaftr.onDataChange = [&](engine::DataSource&, const engine::Field*) {
        // Reading the flag also resets it, which gives one failure per stored row. Notifications
        // that do not follow a post pass without an error.
        if (!std::exchange(stored, false)) return;
        throw engine::EngineError("herlezen mislukt");
    };
    data::AftrekTotalsCurrent = false;

    saving->saveCurrent({entry::ControlKind::DataGrid, &dm().DtSrc_Woningaftr});

    // Both posts of save current meet the failing refresh; it is told once.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, Kind::Warning);
    EXPECT_EQ(dialogs.messages[0].text, "Fout: \nherlezen mislukt");
    // The row was inserted with 8000, so 9000 here shows that the edit was stored despite the
    // failed refresh, and the same figure in TotWoning that the sums were taken afterwards.
    EXPECT_EQ(db.queryDouble("SELECT KOSTEN FROM Woningaftr WHERE ID = ?", {key()}), 9000.0);
    EXPECT_EQ(hostValue("TotWoning", "WONINGKOSTEN_CAT1"), 9000.0);
}

// Closing straight after typing must hand the host the figures of the rows as stored, not the
// totals of before: the runs of changed categories go first.
TEST_F(ClosingTest, ClosingBringsChangedCategoryTotalsUpToDateForTheHost) {
    giveShares(100, 0);
    openFor(client);
    typeDwelling();
    dm().Tbl_WoningInkomsten.post();
    dm().Tbl_Woningaftr.append();
    dm().Tbl_Woningaftr.fieldByName("CAT").setInteger(1);
    dm().Tbl_Woningaftr.fieldByName("KOSTEN").setInteger(1000);
    dm().Tbl_Woningaftr.post();
    // Both posts must have marked their totals as outdated, otherwise the close would have nothing
    // to bring up to date and the test would prove nothing.
    ASSERT_FALSE(data::InkomstenTotalsCurrent);
    ASSERT_FALSE(data::AftrekTotalsCurrent);

    view.closeWindow();

    EXPECT_TRUE(closed);
    EXPECT_EQ(hostValue("TotWoning", "WONINGFF_CAT1"), 1800.0);
    EXPECT_EQ(hostValue("TotWoning", "WONINGKOSTEN_CAT1"), 1000.0);
    // 1800 - 1000 = 800, of which the declarant's 100 percent is 800 and the partner's 0 percent
    // is 0.
    EXPECT_EQ(hostValue("B_Totalen", "WONING"), 800.0);
    EXPECT_EQ(hostValue("B_Totalen", "Aftrek_EWschuld"), 800.0);
    EXPECT_EQ(hostValue("P_Totalen", "WONING"), 0.0);
    EXPECT_TRUE(data::InkomstenTotalsCurrent);
    EXPECT_TRUE(data::AftrekTotalsCurrent);
}

// A cost line typed into a category, carried into the totals record by a tab change, then left
// without its category: the close says so and hands the host nothing, and the totals record
// follows the rows as they are now instead of keeping the amounts no row gives any more.
TEST_F(ClosingTest, ALineWhoseCategoryWasEmptiedLeavesNoAmountOfItInTheTotals) {
    giveShares(100, 0);
    db.exec("INSERT INTO B_Totalen (ID, WONING, Aftrek_EWschuld) VALUES (?, 5, 6)", {key()});
    openFor(client);
    engine::Dataset& costs = dm().Tbl_Woningaftr;
    costs.append();
    costs.fieldByName("CAT").setInteger(1);
    costs.fieldByName("KOSTEN").setInteger(1000);
    costs.post();
    dm().runAftrekTotals();
    ASSERT_EQ(hostValue("TotWoning", "WONINGKOSTEN_CAT1"), 1000.0);
    costs.edit();
    costs.fieldByName("CAT").clear();
    costs.post();
    dialogs.clear();

    view.closeWindow();

    EXPECT_TRUE(closed);
    ASSERT_EQ(dialogs.messages.size(), 1u) << ::testing::PrintToString(dialogs.texts());
    EXPECT_EQ(dialogs.messages.front().kind, Kind::SystemMessage);
    EXPECT_NE(dialogs.messages.front().text.find("categorie"), std::string::npos) << dialogs.messages.front().text;
    EXPECT_EQ(hostValue("TotWoning", "WONINGKOSTEN_CAT1"), 0.0);
    EXPECT_EQ(hostValue("B_Totalen", "WONING"), 5.0);
    EXPECT_EQ(hostValue("B_Totalen", "Aftrek_EWschuld"), 6.0);
}

TEST_F(ClosingTest, ASecondCallOpensTheTablesAgain) {
    giveShares(100, 0);
    openFor(client);
    view.closeWindow();
    ASSERT_TRUE(closed);
    // Moved into locals so that the objects of the first call outlive the second opening and can
    // be inspected below. Locals are destroyed in reverse order, so the saving object goes before
    // the data module.
    auto firstModule = std::move(dataModule);
    auto firstOpening = std::move(opening);
    auto firstSaving = std::move(saving);

    const int second = db.addClient("De Vries");
    db.exec("INSERT INTO Woning (ID, CAT, WOZ) VALUES (?, 2, 75001)", {Value(std::int64_t{second})});
    openFor(second);

    EXPECT_TRUE(view.errors.empty());
    EXPECT_EQ(dm().Tbl_Belastingplichtige.fieldByName("CORRESP_NAAM").asText(), "De Vries");
    EXPECT_EQ(dm().Tbl_WoningInkomsten.recordCount(), 1);
    EXPECT_EQ(dm().Tbl_WoningInkomsten.fieldByName("WOZ").asInteger(), 75001);
    EXPECT_TRUE(dm().Tbl_Totalen.isOpen());
    EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM TotWoning WHERE ID = ?", {Value(std::int64_t{second})}), 1);
    // The earlier call's data module still holds the shares and the country codes open.
    EXPECT_TRUE(firstModule->Tbl_Woningalg.isOpen());
    EXPECT_TRUE(firstModule->Tbl_Landcodes.isOpen());
    EXPECT_FALSE(firstModule->Tbl_WoningInkomsten.isOpen());
}

TEST_F(ClosingTest, FailingNoEmptyRecordEndsTheCommandSilently) {
    giveShares(100, 0);
    openFor(client);
    // A column for which the dataset has no field makes the check for empty records fail, before
    // anything is posted.
    view.aftrekColumns = {"GEEN_VELD"};
    typeDwelling();
    focusOn(entry::ControlKind::DataGrid, dm().DtSrc_WoningInkomsten);

    saving->Afsluiten1Click();
    // False tells the window to drop the close command. Together with the click above this makes
    // two actions of the user, hence two messages.
    EXPECT_FALSE(saving->systemCommand());

    EXPECT_EQ(view.closeRequests, 0);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].kind, Kind::Warning);
    // rfind with position 0 tests for a prefix; the rest of the message is left open.
    EXPECT_EQ(dialogs.messages[0].text.rfind("Fout in NoEmptyRecord\n", 0), 0u);
    EXPECT_TRUE(view.errors.empty());
    // The typed row is still pending and not stored, so the user's input is not lost by the
    // failure.
    EXPECT_TRUE(dm().Tbl_WoningInkomsten.isEditing());
    EXPECT_EQ(rows("Woning"), 0);
}

// A post of typed values refused at close is one question, whichever step meets it first (save
// all, both posts of save current, the close query): stay with the row on screen, or close
// without it. On storage that refuses every write the window can thus always be closed. The
// close box's system command and the close query that follows it are one action too.
TEST_F(ClosingTest, ARefusedPostAtCloseIsOneQuestionToStayOrCloseWithoutIt) {
    enum class Refusal { Storage, ReversedPeriod };
    enum class Way { Afsluiten, CloseBox };
    struct Case {
        const char* name;
        Refusal refusal;
        Way way;
        const char* cause;
    } cases[] = {
        {"table refuses, Afsluiten", Refusal::Storage, Way::Afsluiten, "Toevoegen in tabel Woning mislukt: geweigerd"},
        {"reversed period, Afsluiten", Refusal::ReversedPeriod, Way::Afsluiten,
         "De datum T/M kan niet voor de datum VAN liggen"},
        {"table refuses, close box", Refusal::Storage, Way::CloseBox, "Toevoegen in tabel Woning mislukt: geweigerd"},
        {"reversed period, close box", Refusal::ReversedPeriod, Way::CloseBox,
         "De datum T/M kan niet voor de datum VAN liggen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client = db.addClient(c.name);
        giveShares(100, 0);
        if (c.refusal == Refusal::Storage) refuseInserts("Woning");
        openFor(client);
        typeDwelling();
        if (c.refusal == Refusal::ReversedPeriod) {
            dm().Tbl_WoningInkomsten.fieldByName("VAN").setDate(engine::Date::fromYmd(2013, 12, 31));
            dm().Tbl_WoningInkomsten.fieldByName("TOT").setDate(engine::Date::fromYmd(2013, 1, 1));
        }
        focusOn(entry::ControlKind::DataGrid, dm().DtSrc_WoningInkomsten);
        view.errors.clear();

        // Twice "stay", then "close without saving"; each command is a new action and asks again.
        for (const bool closeWithout : {false, false, true}) {
            SCOPED_TRACE(closeWithout ? "close without saving" : "stay");
            dialogs.clear();
            dialogs.answer(closeWithout);
            if (c.way == Way::Afsluiten) {
                saving->Afsluiten1Click();
            } else if (saving->systemCommand(entry::SystemCommand::Close)) {
                closed = closeAsWindowDoes();
            }
            ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.messages.back().text;
            EXPECT_EQ(dialogs.messages[0].kind, Kind::Confirm);
            EXPECT_EQ(dialogs.messages[0].text.rfind(std::string("Uw invoer in tabel Woning kan niet worden "
                                                                 "opgeslagen: ") +
                                                         c.cause + ".\nOK: sluiten zonder op te slaan",
                                                     0),
                      0u)
                << dialogs.messages[0].text;
            EXPECT_TRUE(view.errors.empty()) << view.errors.front();
            EXPECT_EQ(closed, closeWithout);
            if (!closeWithout) {
                EXPECT_TRUE(dm().Tbl_WoningInkomsten.isEditing());
                EXPECT_EQ(dm().Tbl_WoningInkomsten.fieldByName("WOZ").asInteger(), 300000);
                EXPECT_EQ(rows("B_Totalen"), 0);
            }
        }
        EXPECT_EQ(rows("Woning"), 0);
        // The rest of the close went on without the dropped row.
        EXPECT_EQ(rows("B_Totalen"), 1);
        if (c.refusal == Refusal::Storage) db.exec("DROP TRIGGER refuse_Woning");
    }
}

// The totals runs and both host totals of a close are one transaction: a write refused anywhere
// in it leaves TotWoning, B_Totalen and P_Totalen as they were, and the user chooses between
// closing all the same and staying. A window the user stays in is whole: its rows, shares and
// totals are there, and the next close, once the table takes writes again, writes them all.
TEST_F(ClosingTest, AFailedCloseLeavesItsTotalsOldAndTheWindowSound) {
    struct Case {
        const char* name;
        const char* trigger;  // the write refused
        bool stay;
    } cases[] = {
        {"totals run refused, stay", "BEFORE UPDATE ON TotWoning", true},
        {"declarant's host row refused, stay", "BEFORE UPDATE ON B_Totalen", true},
        {"partner's host row refused, stay", "BEFORE UPDATE ON P_Totalen", true},
        {"partner's host row refused, closed all the same", "BEFORE UPDATE ON P_Totalen", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client = db.addClient(c.name, "Partner", true);
        giveShares(50, 50);
        db.exec("INSERT INTO TotWoning (ID) VALUES (?)", {key()});
        db.exec("INSERT INTO B_Totalen (ID, WONING, Aftrek_EWschuld) VALUES (?, 11, 11)", {key()});
        db.exec("INSERT INTO P_Totalen (ID, WONING, Aftrek_EWschuld) VALUES (?, 22, 22)", {key()});
        openFor(client);
        typeDwelling();
        dm().Tbl_WoningInkomsten.post();
        db.exec(std::string("CREATE TRIGGER refuse ") + c.trigger + " BEGIN SELECT RAISE(ABORT, 'geweigerd'); END");
        dialogs.clear();
        dialogs.answer(!c.stay);

        view.closeWindow();

        ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.messages.back().text;
        EXPECT_EQ(dialogs.messages[0].kind, Kind::Confirm);
        EXPECT_EQ(dialogs.messages[0].text.rfind("De totalen van deze cliënt konden bij het sluiten niet worden "
                                                 "opgeslagen:\n",
                                                 0),
                  0u)
            << dialogs.messages[0].text;
        EXPECT_NE(dialogs.messages[0].text.find("geweigerd"), std::string::npos) << dialogs.messages[0].text;
        EXPECT_EQ(closed, !c.stay);
        EXPECT_TRUE(db.isNull("SELECT WONINGFF_CAT1 FROM TotWoning WHERE ID = ?", {key()}));
        EXPECT_EQ(hostValue("B_Totalen", "WONING"), 11.0);
        EXPECT_EQ(hostValue("P_Totalen", "WONING"), 22.0);
        EXPECT_EQ(rows("Woning"), 1) << "what was typed is stored";
        EXPECT_FALSE(data::InkomstenTotalsCurrent) << "the next close runs the totals again";
        db.exec("DROP TRIGGER refuse");
        if (!c.stay) continue;

        EXPECT_TRUE(dm().Tbl_Belastingplichtige.isOpen());
        EXPECT_EQ(dm().Tbl_WoningInkomsten.recordCount(), 1);
        EXPECT_EQ(dm().Tbl_Woningalg.fieldByName("AANDEELBELPL").asInteger(), 50);
        EXPECT_TRUE(dm().Tbl_Totalen.isOpen());
        EXPECT_TRUE(dm().Tbl_Totalen.fieldByName("WONINGFF_CAT1").isNull()) << "the totals as stored";
        dialogs.clear();
        view.closeWindow();
        EXPECT_TRUE(closed);
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
        EXPECT_EQ(hostValue("TotWoning", "WONINGFF_CAT1"), 1800.0);
        EXPECT_EQ(hostValue("B_Totalen", "WONING"), 900.0);
        EXPECT_EQ(hostValue("P_Totalen", "WONING"), 900.0);
    }
}

}  // namespace
}  // namespace woning::testing
