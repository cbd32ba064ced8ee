// The dataset events of the data module: the totals marks, the notifications to the window, and
// the calculations bound to post, calculate-fields and change events.
#include "DataModuleFixture.h"
#include "engine/Errors.h"

#include <functional>
#include <string>

namespace woning::testing {
namespace {

using engine::Currency;
using engine::Date;
using Kind = RecordingNotifications::Kind;

// A posted row of each of the two tables with marks, so edit and delete have something to act on.
class MarksTest : public DataModuleTest {
protected:
    // The base SetUp can skip the test when its backend is absent, and a skip ends just the
    // function it is raised in, so this one has to ask IsSkipped before it touches the database.
    // The rows go in by SQL before openForClient, so the tables find them on opening and no row
    // event has cleared a mark: both are still true when a test body starts.
    void SetUp() override {
        DataModuleTest::SetUp();
        if (IsSkipped()) return;
        db.exec(
            "INSERT INTO Woning (ID, CAT, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT) "
            "VALUES (?, 1, 300000, 100, '2013-01-01', '2013-12-31', 1800)",
            {engine::Value(std::int64_t{clientId})});
        db.exec("INSERT INTO Woningaftr (ID, CAT, SALDO, KOSTEN) VALUES (?, 1, 200000, 9000)",
                {engine::Value(std::int64_t{clientId})});
        openForClient();
    }
};

// Five operations on each of two tables give ten cases. Both marks are set to true before each
// operation, so a mark found false afterwards was cleared by that operation and one still true was
// left alone.
TEST_P(MarksTest, EveryRowEventOfATableClearsItsOwnMarkOnly) {
    struct Operation {
        const char* name;
        std::function<void(engine::Dataset&)> run;
    };
    const Operation operations[] = {
        {"append", [](engine::Dataset& d) { d.append(); }},
        {"append then cancel",
         [](engine::Dataset& d) {
             d.append();
             d.cancel();
         }},
        {"edit", [](engine::Dataset& d) { d.edit(); }},
        {"edit then cancel",
         [](engine::Dataset& d) {
             d.edit();
             d.cancel();
         }},
        {"delete", [](engine::Dataset& d) { d.deleteRecord(); }},
    };
    // The two mark pointers are swapped between the table rows, so one loop body checks both
    // halves of the rule: the table's own mark falls and the other one stands.
    struct Table {
        engine::Dataset* dataset;
        std::string table;
        bool* ownMark;
        bool* otherMark;
    };
    const Table tables[] = {
        {&dm->Tbl_WoningInkomsten, "Woning", &data::InkomstenTotalsCurrent, &data::AftrekTotalsCurrent},
        {&dm->Tbl_Woningaftr, "Woningaftr", &data::AftrekTotalsCurrent, &data::InkomstenTotalsCurrent},
    };
    for (const Table& t : tables) {
        for (const Operation& op : operations) {
            // A delete of an earlier case took the row away: put one back.
            db.exec("INSERT INTO " + t.table + " (ID, CAT) SELECT ?, 1 WHERE NOT EXISTS (SELECT 1 FROM " + t.table +
                        " WHERE ID = ?)",
                    {engine::Value(std::int64_t{clientId}), engine::Value(std::int64_t{clientId})});
            // The row came in by SQL, behind the dataset's back, so the dataset has to read again.
            // This comes before the marks are set, so nothing the refresh does to them can be
            // mistaken for the operation's work. The count of one is a precondition: edit and
            // delete need a current row.
            t.dataset->refresh();
            ASSERT_EQ(t.dataset->recordCount(), 1) << t.dataset->name() << " " << op.name;
            data::InkomstenTotalsCurrent = true;
            data::AftrekTotalsCurrent = true;
            op.run(*t.dataset);
            EXPECT_FALSE(*t.ownMark) << t.dataset->name() << " " << op.name;
            EXPECT_TRUE(*t.otherMark) << t.dataset->name() << " " << op.name;
        }
    }
}

// Edit has already cleared the mark, so it is set again to see what post does by itself. If post
// left it true, a totals run made while the row was in edit would still count as current although
// the stored WOZ has changed since, and the next run would be passed over.
TEST_P(MarksTest, PostClearsTheMarkAgainAfterARun) {
    dm->Tbl_WoningInkomsten.edit();
    dm->Tbl_WoningInkomstenWOZ->setCurrency(Currency::fromWhole(250000));
    data::InkomstenTotalsCurrent = true;  // as if a run had happened while the row was in edit
    dm->Tbl_WoningInkomsten.post();
    EXPECT_FALSE(data::InkomstenTotalsCurrent);
}

// Neither mark is set here; the test leans on the fixture starting both as true. The share typed
// below feeds the calculated fields of Tbl_Totalen, not the sums that the two runs write, so no
// run has to be repeated for it.
TEST_P(MarksTest, TheGeneralTableTouchesNeitherMark) {
    dm->Tbl_Woningalg.edit();
    dm->Tbl_WoningalgAANDEELBELPL->setCurrency(Currency::fromWhole(100));
    dm->Tbl_Woningalg.post();
    EXPECT_TRUE(data::InkomstenTotalsCurrent);
    EXPECT_TRUE(data::AftrekTotalsCurrent);
}

TEST_P(DataModuleTest, NewRowsAndStateChangesReachTheWindowWithTheirStatusBar) {
    openForClient();
    struct Case {
        engine::Dataset* dataset;
        data::StatusBarId statusBar;
        bool newRowNotified;
    };
    const Case cases[] = {
        {&dm->Tbl_WoningInkomsten, data::StatusBarId::Inkomsten, true},
        {&dm->Tbl_Woningaftr, data::StatusBarId::AftrekPosten, true},
        {&dm->Tbl_Woningalg, data::StatusBarId::Aandeel, false},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the counts below belong to this dataset alone. Checking the
        // sizes with ASSERT also stops the test before newRows[0] is read from an empty list.
        notes.events.clear();
        c.dataset->append();
        c.dataset->cancel();
        const auto newRows = notes.of(Kind::NewRow);
        ASSERT_EQ(newRows.size(), c.newRowNotified ? 1u : 0u) << c.dataset->name();
        if (c.newRowNotified) {
            EXPECT_EQ(newRows[0].dataset, c.dataset);
        }
        // An append that is cancelled changes state twice, into Insert and back to Browse.
        // Tbl_Woningalg reports both changes too, although it sends no new-row notification.
        const auto states = notes.of(Kind::StateChanged);
        ASSERT_EQ(states.size(), 2u) << c.dataset->name() << ": insert, then browse";
        for (const auto& e : states) {
            EXPECT_EQ(e.dataset, c.dataset);
            EXPECT_EQ(e.statusBar, c.statusBar) << c.dataset->name();
        }
    }
    // The other tables have no state-changed notification.
    notes.events.clear();
    dm->Tbl_Totalen.refresh();
    dm->Tbl_B_EindTotaal.append();
    dm->Tbl_B_EindTotaal.cancel();
    EXPECT_TRUE(notes.events.empty());
}

// The notional rental value is stored at every post, whatever the row held.
TEST_P(DataModuleTest, PostStoresTheNotionalRentalValue) {
    struct Case {
        const char* name;
        double woz;
        std::optional<double> perc;
        std::optional<Date> van, tot;
        std::optional<double> typedForfait;
        double forfait;
    };
    // The last two cases pin the rounding from both sides. 219 days is exactly three fifths of the
    // year, so 1800 x 219 / 365 is 1080 with no fraction, and a result a hair too low would be cut
    // to 1079. One day gives 4.93 and has to be stored as 4, which rounding to the nearest whole
    // amount would miss.
    const Case cases[] = {
        {"full year", 300000, 100, Date::fromYmd(2013, 1, 1), Date::fromYmd(2013, 12, 31), std::nullopt, 1800},
        {"first half", 300000, 100, Date::fromYmd(2013, 1, 1), Date::fromYmd(2013, 6, 30), std::nullopt, 892},
        {"half share from April", 450000, 50, Date::fromYmd(2013, 4, 1), Date::fromYmd(2013, 12, 31), std::nullopt,
         1017},
        {"typed value replaced", 300000, 100, Date::fromYmd(2013, 1, 1), Date::fromYmd(2013, 12, 31), 5, 1800},
        {"empty percentage", 300000, std::nullopt, Date::fromYmd(2013, 1, 1), Date::fromYmd(2013, 12, 31), std::nullopt,
         0},
        {"empty dates: whole fiscal year", 300000, 100, std::nullopt, std::nullopt, std::nullopt, 1800},
        {"219 days exactly", 300000, 100, Date::fromYmd(2013, 1, 1), Date::fromYmd(2013, 8, 7), std::nullopt, 1080},
        {"one day", 300000, 100, Date::fromYmd(2013, 7, 1), Date::fromYmd(2013, 7, 1), std::nullopt, 4},
    };
    openForClient();
    for (const Case& c : cases) {
        dm->Tbl_WoningInkomsten.append();
        dm->Tbl_WoningInkomstenCAT->setInteger(1);
        // The rows of all cases pile up under one client, so the case name is stored as the
        // description and the query below uses it to find the right row. Names must therefore stay
        // unique.
        dm->Tbl_WoningInkomstenOMSCHRIJVING->setText(c.name);
        dm->Tbl_WoningInkomstenWOZ->setCurrency(Currency::fromDouble(c.woz));
        // An absent optional leaves its field empty instead of writing a zero. An empty percentage
        // counts as 0 and gives 0, while an empty VAN or TOT counts as the first or last day of
        // 2013.
        if (c.perc) dm->Tbl_WoningInkomstenPERC_GERECHT->setCurrency(Currency::fromDouble(*c.perc));
        if (c.van) dm->Tbl_WoningInkomstenVAN->setDate(*c.van);
        if (c.tot) dm->Tbl_WoningInkomstenTOT->setDate(*c.tot);
        // Typed last, directly before the post, so the 1800 found in the table can only have been
        // computed by the post itself and not by an earlier change of an input.
        if (c.typedForfait) dm->Tbl_WoningInkomstenFORFAIT->setCurrency(Currency::fromDouble(*c.typedForfait));
        dm->Tbl_WoningInkomsten.post();
        EXPECT_DOUBLE_EQ(db.queryDouble("SELECT FORFAIT FROM Woning WHERE ID = ? AND OMSCHRIJVING = ?",
                                        {engine::Value(std::int64_t{clientId}), engine::Value(std::string(c.name))}),
                         c.forfait)
            << c.name;
    }
}

// A period typed the wrong way round would store a negative notional rental value and lower the
// client's income: the post is refused, the row keeps what was typed, and a corrected date posts.
TEST_P(DataModuleTest, PeriodEndingBeforeItStartsIsRefusedAtPost) {
    struct Case {
        const char* name;
        std::optional<Date> van, tot;
    } cases[] = {
        {"a month reversed", Date::fromYmd(2013, 7, 1), Date::fromYmd(2013, 6, 1)},
        {"one day before", Date::fromYmd(2013, 7, 1), Date::fromYmd(2013, 6, 30)},
        {"empty from, end before 1 January", std::nullopt, Date::fromYmd(2012, 12, 31)},
        {"empty to, start after 31 December", Date::fromYmd(2014, 1, 1), std::nullopt},
    };
    openForClient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->Tbl_WoningInkomsten.append();
        dm->Tbl_WoningInkomstenCAT->setInteger(1);
        dm->Tbl_WoningInkomstenWOZ->setCurrency(Currency::fromWhole(300000));
        dm->Tbl_WoningInkomstenPERC_GERECHT->setCurrency(Currency::fromWhole(100));
        // The year rule refuses dates outside 2013 as they are typed; stored ones may hold them.
        dm->Tbl_WoningInkomstenVAN->onValidate = nullptr;
        // Both handlers stay off for the rest of the test, since the same module is used
        // throughout. The part after the loop types dates within 2013 and so does not depend on
        // them.
        dm->Tbl_WoningInkomstenTOT->onValidate = nullptr;
        if (c.van) dm->Tbl_WoningInkomstenVAN->setDate(*c.van);
        if (c.tot) dm->Tbl_WoningInkomstenTOT->setDate(*c.tot);
        // ADD_FAILURE records the missing refusal without throwing, so the checks after the catch
        // still run. An exception of a type other than ModuleError is not caught here and fails
        // the test.
        try {
            dm->Tbl_WoningInkomsten.post();
            ADD_FAILURE() << "posted";
        } catch (const engine::ModuleError& e) {
            EXPECT_STREQ(e.what(), "De datum T/M kan niet voor de datum VAN liggen");
        }
        // A refusal must come before anything is written: the dataset is still in Insert with the
        // typed amount, and the table has no row for the client. The cancel further down drops
        // that pending row so the next append starts afresh.
        EXPECT_EQ(dm->Tbl_WoningInkomsten.state(), engine::DatasetState::Insert);
        EXPECT_EQ(dm->Tbl_WoningInkomstenWOZ->asCurrency(), Currency::fromWhole(300000));
        EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM Woning WHERE ID = ?", {engine::Value(std::int64_t{clientId})}), 0);
        dm->Tbl_WoningInkomsten.cancel();
    }

    dm->Tbl_WoningInkomsten.append();
    dm->Tbl_WoningInkomstenWOZ->setCurrency(Currency::fromWhole(300000));
    dm->Tbl_WoningInkomstenPERC_GERECHT->setCurrency(Currency::fromWhole(100));
    dm->Tbl_WoningInkomstenVAN->setDate(Date::fromYmd(2013, 7, 1));
    dm->Tbl_WoningInkomstenTOT->setDate(Date::fromYmd(2013, 6, 1));
    // This post fails but leaves the row in Insert, so correcting TOT alone is enough to post it.
    // From 1 July to 31 December is 184 days: 1800 x 184 / 365 = 907.4, stored as 907.
    EXPECT_THROW(dm->Tbl_WoningInkomsten.post(), engine::ModuleError);
    dm->Tbl_WoningInkomstenTOT->setDate(Date::fromYmd(2013, 12, 31));
    dm->Tbl_WoningInkomsten.post();
    EXPECT_DOUBLE_EQ(db.queryDouble("SELECT FORFAIT FROM Woning WHERE ID = ?", {engine::Value(std::int64_t{clientId})}),
                     907);
}

// Just the percentage is changed; the other inputs come from the stored row. The post replaces the
// stored 1800 by 1800 x 50% = 900.
TEST_P(DataModuleTest, ChangedRowIsRecomputedAtItsNextPost) {
    db.exec(
        "INSERT INTO Woning (ID, CAT, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT) "
        "VALUES (?, 1, 300000, 100, '2013-01-01', '2013-12-31', 1800)",
        {engine::Value(std::int64_t{clientId})});
    openForClient();
    dm->Tbl_WoningInkomsten.edit();
    dm->Tbl_WoningInkomstenPERC_GERECHT->setCurrency(Currency::fromWhole(50));
    dm->Tbl_WoningInkomsten.post();
    EXPECT_DOUBLE_EQ(db.queryDouble("SELECT FORFAIT FROM Woning WHERE ID = ?", {engine::Value(std::int64_t{clientId})}),
                     900);
}

// A stored row that gives no notional rental value is refused when another of its fields is
// changed and posted, with a message that says why; the stored row stays as it was.
TEST_P(DataModuleTest, StoredRowThatGivesNoValueIsRefusedAtItsNextPost) {
    // The rows are written by SQL, which passes by the checks that the fields make on typed
    // values. Each message is compared as a prefix, so the third can stop before the client's
    // number, which differs from run to run.
    const struct {
        const char* name;
        const char* van;
        const char* tot;
        const char* percGerecht;
        const char* message;
    } cases[] = {
        {"a period over three years", "2012-06-01", "2014-03-01", "100",
         "Het jaar moet gelijk zijn aan het belastingjaar: 13"},
        {"a start in the year before", "2012-12-31", "2013-12-31", "100",
         "Het jaar moet gelijk zijn aan het belastingjaar: 13"},
        {"an entitlement far above 100", "2013-01-01", "2013-12-31", "922337203685477",
         "FORFAIT van woning 'Dorpsweg 8' in tabel Woning, cliënt "},
    };
    const engine::Value id{std::int64_t{clientId}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's row goes first, so the client has a single row and both the edit
        // below and the WOZ query can mean no other.
        db.exec("DELETE FROM Woning WHERE ID = ?", {id});
        db.exec(std::string("INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT) VALUES "
                            "(?, 1, 'Dorpsweg 8', 300000, ") +
                    c.percGerecht + ", '" + c.van + "', '" + c.tot + "', 1800)",
                {id});
        openForClient();
        dm->Tbl_WoningInkomsten.edit();
        // The field changed here is not the one at fault. The post still refuses, because it
        // computes from all the inputs of the row: in the second case a VAN just one day before
        // the fiscal year is enough.
        dm->Tbl_WoningInkomstenWOZ->setCurrency(Currency::fromWhole(310000));
        try {
            dm->Tbl_WoningInkomsten.post();
            ADD_FAILURE() << "posted";
        } catch (const engine::ModuleError& e) {
            // A find at position 0 that yields 0 means that the text starts with the expected
            // message.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
        EXPECT_EQ(dm->Tbl_WoningInkomsten.state(), engine::DatasetState::Edit);
        // The table keeps 300000 while 310000 waits in the open edit, which shows that the refusal
        // came before the write.
        EXPECT_DOUBLE_EQ(db.queryDouble("SELECT WOZ FROM Woning WHERE ID = ?", {id}), 300000);
        dm->Tbl_WoningInkomsten.cancel();
        // The next pass inserts its row by SQL and calls openForClient again. Closing every
        // dataset makes that call open the tables anew and read the new row instead of going on
        // with this one.
        for (engine::Dataset* dataset : dm->allDatasets())
            if (dataset->isOpen()) dataset->close();
    }
}

// Tests on the calculated fields of Tbl_Totalen. The helpers totals and general write the two
// source records by SQL, so call them before openForClient, which opens the tables and thereby
// sets off the first calculation.
class OverviewTest : public DataModuleTest {
protected:
    void totals(double ff1, double ff2, double kosten1, double kosten2) {
        db.exec(
            "INSERT INTO TotWoning (ID, WONINGFF_CAT1, WONINGFF_CAT2, WONINGKOSTEN_CAT1, WONINGKOSTEN_CAT2) "
            "VALUES (?, ?, ?, ?, ?)",
            {engine::Value(std::int64_t{clientId}), engine::Value(ff1), engine::Value(ff2), engine::Value(kosten1),
             engine::Value(kosten2)});
    }
    void general(double kapitaalverz, double verhuur, double belpl, double partner) {
        db.exec(
            "INSERT INTO Woningalg (ID, KAPITAALVERZ, VERHUUR, AANDEELBELPL, AANDEELPARTNER) VALUES (?, ?, ?, ?, ?)",
            {engine::Value(std::int64_t{clientId}), engine::Value(kapitaalverz), engine::Value(verhuur),
             engine::Value(belpl), engine::Value(partner)});
    }
    // The order is the one the expected lists use: income subtotal, deduction subtotal, end total,
    // the two shares, then the two figures after deduction. A null field is given as "empty", so a
    // figure that was not computed can be told from a computed zero.
    std::vector<std::string> figures() const {
        std::vector<std::string> out;
        for (engine::Field* f : {dm->Tbl_TotalenCALC_SUB1, dm->Tbl_TotalenCALC_SUB2, dm->Tbl_TotalenCALC_EINDTOTAAL,
                                 dm->Tbl_TotalenCALC_AANDEELBELPL, dm->Tbl_TotalenCALC_AANDEELPARTNER,
                                 dm->Tbl_TotalenCALC_AFTREK_EWSCHULD_BPL, dm->Tbl_TotalenCALC_AFTREK_EWSCHULD_PAR})
            out.push_back(f->isNull() ? "empty" : f->asCurrency().toString());
        return out;
    }
};

TEST_P(OverviewTest, FiguresAreComputedWhenTheTotalsRecordIsReadAndAgainOnRefresh) {
    totals(2707, 450, 1200, 300);
    general(1000, 500, 50, 50);
    openForClient();
    // 4657 is 2707 + 450 + 1000 + 500, 1500 is 1200 + 300, and 3157 is the difference. Half of
    // 3157 is 1578.5, and both shares drop the fraction. 828 is 1578 less 750, which is half of
    // 1500.
    EXPECT_EQ(figures(), (std::vector<std::string>{"4657", "1500", "3157", "1578", "1578", "828", "828"}));

    dm->Tbl_Woningalg.edit();
    dm->Tbl_WoningalgAANDEELPARTNER->setCurrency(Currency::fromWhole(0));
    dm->Tbl_WoningalgAANDEELBELPL->setCurrency(Currency::fromWhole(100));
    dm->Tbl_Woningalg.post();
    // Posting the general record does not reach back into the totals record that was already read,
    // so index 3, the first share, still shows the figure for 50 percent.
    EXPECT_EQ(figures()[3], "1578") << "the shares show only when the totals record is read again";
    dm->Tbl_Totalen.refresh();
    // With shares of 100 and 0 the first share takes the whole 3157, and 1657 is 3157 less 1500.
    // The subtotals and the end total do not depend on the shares and stay the same.
    EXPECT_EQ(figures(), (std::vector<std::string>{"4657", "1500", "3157", "3157", "0", "1657", "0"}));
    EXPECT_TRUE(dialogs.messages.empty());
}

// No Woningalg row exists here, and that is not an error: its amounts and shares count as zero.
// The end total may go negative, 1800 - 9650 = -7850.
TEST_P(OverviewTest, WithoutGeneralRecordTheSharesAreZero) {
    totals(1800, 0, 9650, 0);
    openForClient();
    EXPECT_EQ(figures(), (std::vector<std::string>{"1800", "9650", "-7850", "0", "0", "0", "0"}));
}

TEST_P(OverviewTest, AFailingCalculationIsShownAndTheRecordStillReads) {
    // Two notional rental values whose sum leaves the currency range.
    totals(9.0e14, 9.0e14, 0, 0);
    general(0, 0, 50, 50);
    // Each value fits by itself; it is their sum of 1.8e15 that fails. The failure is reported
    // through the dialogs and does not escape from the open or the refresh, so the stored columns
    // can still be read.
    openForClient();
    dm->Tbl_Totalen.refresh();
    ASSERT_TRUE(dm->Tbl_Totalen.isOpen());
    EXPECT_EQ(dm->Tbl_TotalenWONINGFF_CAT1->asCurrency(), Currency::fromWhole(900000000000000));
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages[0].kind, ScriptedDialogs::Kind::SystemMessage);
    EXPECT_EQ(dialogs.messages[0].text.rfind("Fout: Berekening in calcfield\n", 0), 0u) << dialogs.messages[0].text;
    // The fixed heading must be followed by further text, the reason for the failure, whose
    // wording is left open.
    EXPECT_GT(dialogs.messages[0].text.size(), std::string("Fout: Berekening in calcfield\n").size());
    // All seven figures stay empty, even the deduction subtotal, whose own inputs are both 0. The
    // user sees either a full set of figures or none.
    EXPECT_EQ(figures(), std::vector<std::string>(7, "empty"));
}

// Every set of an input field works the three results out again, so they are right without a post.
// The test first fills nine inputs, then brings in the other three one after another.
TEST_P(DataModuleTest, EveryBorrowingInputRecomputesTheThreeResults) {
    openForClient();
    dm->Tbl_Woningalg.edit();
    const std::pair<engine::Field*, int> exampleA[] = {
        {dm->Tbl_WoningalgOPBRENGST_EW_OUD, 300000},      {dm->Tbl_WoningalgVERKOOPKOSTEN_EW_OUD, 5000},
        {dm->Tbl_WoningalgEW_SCHULD_OUD, 200000},         {dm->Tbl_WoningalgAANDEEL_EW_OUD, 100},
        {dm->Tbl_WoningalgAANKOOPPRIJS_EW_NIEUW, 350000}, {dm->Tbl_WoningalgAANKOOPKOSTEN_EW_NIEUW, 15000},
        {dm->Tbl_WoningalgEW_SCHULD_NIEUW, 330000},       {dm->Tbl_WoningalgAFLOS_EW_SCHULD_NIEUW, 2000},
        {dm->Tbl_WoningalgAANDEEL_EW_NIEUW, 100},
    };
    for (auto [field, amount] : exampleA) field->setCurrency(Currency::fromWhole(amount));
    auto results = [&] {
        return std::vector<std::string>{dm->Tbl_WoningalgBOX1_SCHULD->asCurrency().toString(),
                                        dm->Tbl_WoningalgBOX3_SCHULD->asCurrency().toString(),
                                        dm->Tbl_WoningalgEW_RESERVE_EINDJAAR->asCurrency().toString()};
    };
    // The old home leaves 300000 - 5000 - 200000 = 95000. The new one costs 350000 + 15000 =
    // 365000, less 95000 gives 270000 for box 1. The rest of the 330000 loan, 60000, falls in box
    // 3, and taking off the 2000 repaid gives 58000.
    EXPECT_EQ(results(), (std::vector<std::string>{"270000", "60000", "58000"}));

    // The remaining three inputs take part too.
    dm->Tbl_WoningalgEWR_VERLEDEN->setCurrency(Currency::fromWhole(10000));
    // The earlier reserve of 10000 raises 95000 to 105000, so box 1 falls by 10000 and the other
    // two results rise by 10000.
    EXPECT_EQ(results(), (std::vector<std::string>{"260000", "70000", "68000"}));
    dm->Tbl_WoningalgKOSTEN_VERB_EW_NIEUW->setCurrency(Currency::fromWhole(20000));
    dm->Tbl_WoningalgSCHULD_VERB_EW_NIEUW->setCurrency(Currency::fromWhole(20000));
    // The improvement costs raise the price to 385000, and 385000 - 105000 = 280000. Box 3 is back
    // at 330000 + 20000 - 280000 = 70000 once the extra loan is in as well.
    EXPECT_EQ(results()[0], "280000");

    // A typed reserve stays until an input changes; the results start nothing themselves.
    dm->Tbl_WoningalgEW_RESERVE_EINDJAAR->setCurrency(Currency::fromWhole(1));
    EXPECT_EQ(results()[2], "1");
    dm->Tbl_WoningalgAFLOS_EW_SCHULD_NIEUW->setCurrency(Currency::fromWhole(3000));
    // The changed repayment overwrites the typed 1 with 70000 - 3000 = 67000. If the result fields
    // had change handlers of their own, the typed value would not have survived the check before
    // this.
    EXPECT_EQ(results()[2], "67000");

    dm->Tbl_Woningalg.post();
    EXPECT_DOUBLE_EQ(
        db.queryDouble("SELECT BOX3_SCHULD FROM Woningalg WHERE ID = ?", {engine::Value(std::int64_t{clientId})}),
        std::stod(results()[1]));
}

// Clearing a field counts as a change too: the amount typed first sets the results going, and
// emptying it must bring them back to zero instead of leaving the old outcome behind.
TEST_P(DataModuleTest, BorrowingResultsAreZeroWhenEveryInputIsCleared) {
    openForClient();
    dm->Tbl_Woningalg.edit();
    dm->Tbl_WoningalgOPBRENGST_EW_OUD->setCurrency(Currency::fromWhole(1000));
    dm->Tbl_WoningalgOPBRENGST_EW_OUD->clear();
    for (engine::Field* f :
         {dm->Tbl_WoningalgBOX1_SCHULD, dm->Tbl_WoningalgBOX3_SCHULD, dm->Tbl_WoningalgEW_RESERVE_EINDJAAR})
        EXPECT_EQ(f->asCurrency(), Currency()) << f->name();
}

// One client with three dwellings and three cost rows, plus a second client whose amounts of 99999
// and 77777 would stand out at once if a sum took in rows of another client. Both clients get an
// empty TotWoning row beforehand for the runs to fill.
class TotalsRunTest : public DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        if (IsSkipped()) return;
        const auto id = engine::Value(std::int64_t{clientId});
        const auto other = engine::Value(std::int64_t{otherClientId});
        db.exec(
            "INSERT INTO Woning (ID, CAT, WOZ, FORFAIT) VALUES (?, 1, 300000, 1800), (?, 1, 0, 907), "
            "(?, 2, 75001, 450), (?, 1, 0, 99999)",
            {id, id, id, other});
        db.exec(
            "INSERT INTO Woningaftr (ID, CAT, SALDO, KOSTEN) VALUES (?, 1, 200000, 9000), (?, 3, 0, 400), "
            "(?, 4, 5000, 250), (?, 1, 0, 77777)",
            {id, id, id, other});
        db.exec("INSERT INTO TotWoning (ID) VALUES (?), (?)", {id, other});
        openForClient();
    }
    // Reads the stored column by SQL, not through Tbl_Totalen, so the checks see what a run wrote
    // and not what the dataset still holds.
    double total(const char* column) {
        return db.queryDouble(std::string("SELECT ") + column + " FROM TotWoning WHERE ID = ?",
                              {engine::Value(std::int64_t{clientId})});
    }
};

TEST_P(TotalsRunTest, RunsWriteTheClientsSumsAndReportProgress) {
    // The fixture starts the marks as true, and a run does nothing while its mark is true, so it
    // has to be lowered first. The run raises it again once it succeeds.
    data::InkomstenTotalsCurrent = false;
    dm->runInkomstenTotals();
    EXPECT_TRUE(data::InkomstenTotalsCurrent);
    // Category 1 adds up to 1800 + 907 = 2707. The single category 2 row supplies both 450 and its
    // WOZ of 75001.
    EXPECT_DOUBLE_EQ(total("WONINGFF_CAT1"), 2707);
    EXPECT_DOUBLE_EQ(total("WONINGFF_CAT2"), 450);
    EXPECT_DOUBLE_EQ(total("WOZ_CAT2"), 75001);

    data::AftrekTotalsCurrent = false;
    dm->runAftrekTotals();
    EXPECT_TRUE(data::AftrekTotalsCurrent);
    // 9650 is 9000 + 400 + 250: the cost rows of categories 3 and 4 count here as well as in the
    // columns of their own below. WONINGSALDO holds the 5000 of category 4, without the 200000 of
    // category 1.
    EXPECT_DOUBLE_EQ(total("WONINGKOSTEN_CAT1"), 9650);
    EXPECT_DOUBLE_EQ(total("KOSTEN"), 400);
    EXPECT_DOUBLE_EQ(total("KAPITAALVERZ"), 250);
    EXPECT_DOUBLE_EQ(total("WONINGSALDO"), 5000);
    EXPECT_TRUE(dialogs.messages.empty());

    using E = RecordingNotifications::Event;
    const auto in = calc::TotalsRun::Dwelling;
    const auto af = calc::TotalsRun::Cost;
    const auto ov = data::StatusBarId::Overzicht;
    // The number given at the start of a run, 3 or 7, must equal the number of steps that follow
    // it, so the progress bar ends up full. The whole list is compared, so an extra, missing or
    // misplaced event fails too.
    std::vector<E> expected = {{Kind::TotalsStarted, nullptr, ov, in, 3}};
    for (int i = 0; i < 3; ++i) expected.push_back({Kind::TotalsStep, nullptr, ov, in});
    expected.push_back({Kind::TotalsFinished, nullptr, ov, in});
    expected.push_back({Kind::TotalsStarted, nullptr, ov, af, 7});
    for (int i = 0; i < 7; ++i) expected.push_back({Kind::TotalsStep, nullptr, ov, af});
    expected.push_back({Kind::TotalsFinished, nullptr, ov, af});
    EXPECT_EQ(notes.events, expected);
}

// The rows were inserted by SQL, which raises no dataset event, so both marks are still true
// although TotWoning is empty. The runs trust the mark alone: they neither write a sum nor report
// progress.
TEST_P(TotalsRunTest, ACurrentMarkRunsNothing) {
    dm->runInkomstenTotals();
    dm->runAftrekTotals();
    EXPECT_TRUE(db.isNull("SELECT WONINGFF_CAT1 FROM TotWoning WHERE ID = ?", {engine::Value(std::int64_t{clientId})}));
    EXPECT_TRUE(notes.events.empty());
}

// Rows that each read but give no figure: the run writes none of its totals and says why, naming
// the client.
TEST_P(TotalsRunTest, RowsThatGiveNoFigureFailTheirRunSayingWhy) {
    const engine::Value id{std::int64_t{clientId}};
    const std::string client = std::to_string(clientId);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> run;
        bool* mark;
        std::string message;
        const char* total;
    };
    const Case cases[] = {
        {"ten costs whose sum leaves the range",
         [&] {
             // Each cost of 1e14 is accepted by itself; the ten together make 1e15, and that sum
             // is refused.
             for (int i = 0; i < 10; ++i)
                 db.exec("INSERT INTO Woningaftr (ID, CAT, SALDO, KOSTEN) VALUES (?, 1, 0, 100000000000000)", {id});
         },
         [&] { dm->runAftrekTotals(); }, &data::AftrekTotalsCurrent,
         "Fout: Berekening aftrekposten\nDe som van kolom KOSTEN in tabel Woningaftr voor cliënt " + client +
             " valt buiten het bereik van een bedrag",
         "WONINGKOSTEN_CAT1"},
        {"a dwelling from the year before",
         [&] {
             // FORFAIT = 1800 picks out the first of the client's three dwellings. It was inserted
             // without a description, so the message identifies it by its dates instead.
             db.exec("UPDATE Woning SET VAN = '2012-06-01', TOT = '2013-12-31' WHERE ID = ? AND FORFAIT = 1800", {id});
         },
         [&] { dm->runInkomstenTotals(); }, &data::InkomstenTotalsCurrent,
         "Probleem met Query inkomsten ()\nTabel Woning, cliënt " + client +
             ": Het jaar moet gelijk zijn aan het belastingjaar: 13 (woning zonder omschrijving: VAN 01-06-2012, TOT 31-12-2013)",
         "WONINGFF_CAT1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        dm->Tbl_WoningInkomsten.refresh();
        dm->Tbl_Woningaftr.refresh();
        // Emptied after the refreshes, so the single message expected below comes from the run.
        dialogs.clear();
        *c.mark = false;
        c.run();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].kind, ScriptedDialogs::Kind::SystemMessage);
        EXPECT_EQ(dialogs.messages[0].text, c.message);
        EXPECT_FALSE(*c.mark);
        // The column is still null as SetUp left it, so a failed run leaves no partial sum behind,
        // and the lowered mark makes the next call try again.
        EXPECT_TRUE(db.isNull(std::string("SELECT ") + c.total + " FROM TotWoning WHERE ID = ?", {id}));
    }
}

TEST_P(TotalsRunTest, AFailingRunIsShownAsASystemMessageAndRetriedNextTime) {
    struct Case {
        const char* table;
        std::function<void()> run;
        bool* mark;
        const char* prefix;
    };
    const Case cases[] = {
        {"Woning", [&] { dm->runInkomstenTotals(); }, &data::InkomstenTotalsCurrent,
         "Probleem met Query inkomsten ()\n"},
        {"Woningaftr", [&] { dm->runAftrekTotals(); }, &data::AftrekTotalsCurrent, "Fout: Berekening aftrekposten\n"},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        notes.events.clear();
        // Renaming the table away makes the query itself fail, in contrast to the test above,
        // where the rows can be read but give no figure.
        db.exec(std::string("ALTER TABLE ") + c.table + " RENAME TO Weg");
        *c.mark = false;
        EXPECT_NO_THROW(c.run()) << c.table;
        ASSERT_EQ(dialogs.messages.size(), 1u) << c.table;
        EXPECT_EQ(dialogs.messages[0].kind, ScriptedDialogs::Kind::SystemMessage);
        EXPECT_EQ(dialogs.messages[0].text.rfind(c.prefix, 0), 0u) << dialogs.messages[0].text;
        EXPECT_FALSE(*c.mark) << c.table;
        ASSERT_FALSE(notes.events.empty());
        EXPECT_EQ(notes.events.back().kind, Kind::TotalsFinished) << "the progress bar returns to 0";
        db.exec(std::string("ALTER TABLE Weg RENAME TO ") + c.table);
        // The mark is not lowered again before this second call. That it runs and ends with a true
        // mark shows that the failure left the mark false.
        c.run();
        EXPECT_TRUE(*c.mark) << c.table;
    }
}

// Two datasets are left with unposted work, in Insert and in Edit, when the module goes. Events
// raised during destruction would reach handlers of a module that is half gone, so none may fire.
TEST_P(DataModuleTest, DestroyingTheModuleRaisesNoHandler) {
    openForClient();
    dm->Tbl_WoningInkomsten.append();
    dm->Tbl_Woningalg.edit();
    notes.events.clear();
    // The append above has already cleared this mark, so it is set again; a cancel event raised by
    // the destructor would clear it and be caught at the end. The notifications are emptied
    // beforehand for the same reason.
    data::InkomstenTotalsCurrent = true;
    dm.reset();
    EXPECT_TRUE(notes.events.empty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(data::InkomstenTotalsCurrent);
    EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM Woning"), 0) << "a pending row is dropped, not posted";
}

// Parameterised tests run just for the fixtures that are instantiated. The DataModuleTest cases of
// this file are covered by the instantiation in DataModuleSchemaTest.cpp, so both files belong in
// one test program.
WONING_ON_BOTH_BACKENDS(MarksTest);
WONING_ON_BOTH_BACKENDS(OverviewTest);
WONING_ON_BOTH_BACKENDS(TotalsRunTest);

}  // namespace
}  // namespace woning::testing
