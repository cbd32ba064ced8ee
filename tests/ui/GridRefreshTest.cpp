// A grid follows its dataset once per burst of notifications: by the time control is back in the
// event loop, or the grid is painted or used, it shows the dataset as it is, and it never counted
// the rows of a state nobody could see.
#include "HoofdFixture.h"
#include "engine/DataSource.h"
#include "engine/Database.h"
#include "engine/Dataset.h"
#include "ui/DataGrid.h"
#include "ui/DataLookupCombo.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>

#include <functional>
#include <string>
#include <vector>

namespace woning::testing {
namespace {

using engine::Value;

Value id(int client) { return Value(std::int64_t{client}); }

// A grid of the dwellings' descriptions over datasets of its own, as the window's are before the
// opening links them: the client table stands on the middle of three clients.
class GridRefreshTest : public ::testing::Test {
protected:
    GridRefreshTest() {
        for (int client : {db.addClient("Aap"), db.addClient("Noot"), db.addClient("Mies")})
            clientIds.push_back(client);
        const int rowsOf[] = {2, 3, 1};
        for (std::size_t c = 0; c < clientIds.size(); ++c)
            for (int r = 0; r < rowsOf[c]; ++r)
                db.exec("INSERT INTO Woning (ID, CAT, VAN, OMSCHRIJVING) VALUES (?, 1, ?, ?)",
                        {id(clientIds[c]), Value("2013-0" + std::to_string(r + 1) + "-01"),
                         Value("Straat " + std::to_string(clientIds[c]) + "." + std::to_string(r + 1))});
        clients.setAlias("ZURV13");
        clients.setTableName("Belplichtige");
        clients.open();
        clients.setKey();
        clients.fieldByName("ID").setInteger(clientIds[1]);
        clients.gotoKey();
        dwellings.setAlias("ZURV13");
        dwellings.setTableName("Woning");
        grid.setColumns({{.field = "OMSCHRIJVING", .title = "OMSCHRIJVING", .width = 120}});
        grid.bind(&dwellingSource);
        grid.resize(300, 200);
        grid.show();
        exposed = QTest::qWaitForWindowExposed(&grid);
    }

    ~GridRefreshTest() override { db.database()->traceStatements({}); }

    // Every count of the dwelling table from now on.
    void traceCounts() {
        db.database()->traceStatements([this](std::string_view sql) {
            if (sql.find("COUNT(") != std::string_view::npos && sql.find("\"Woning\"") != std::string_view::npos)
                counts.emplace_back(sql);
        });
    }

    // Opens the dwellings the way the window's opening does: unlinked first, then on an index
    // and linked to the client, all without returning to the event loop.
    void openAndLink() {
        dwellings.open();
        dwellings.setIndexName("Index_Woning");
        dwellings.setMasterSource(&clientSource, "ID");
    }

    QString cell(int row) const { return grid.model()->data(grid.model()->index(row, 0)).toString(); }

    SuiteDatabase db;
    std::vector<int> clientIds;
    engine::Dataset clients{"Tbl_Belastingplichtige"};
    engine::DataSource clientSource{"DtSrc_Belastingplichtige", &clients};
    engine::Dataset dwellings{"Tbl_WoningInkomsten"};
    engine::DataSource dwellingSource{"DtSrc_WoningInkomsten", &dwellings};
    ui::DataGrid grid;
    bool exposed = false;
    std::vector<std::string> counts;
};

TEST_F(GridRefreshTest, OpeningIndexingAndLinkingInOneGoReadsTheLinkedRowsOnceAndNeverCountsTheTable) {
    ASSERT_TRUE(exposed);
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
    traceCounts();
    openAndLink();
    EXPECT_EQ(resets.count(), 0) << "nothing is shown before control returns to the event loop";
    QCoreApplication::processEvents();

    EXPECT_TRUE(counts.empty()) << "counted the whole table: " << counts.front();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.verticalHeader()->count(), 3) << "one header section per shown row, not per stored row";
    EXPECT_EQ(cell(0), QString("Straat %1.1").arg(clientIds[1]));
    EXPECT_EQ(cell(2), QString("Straat %1.3").arg(clientIds[1]));
    EXPECT_EQ(grid.currentIndex().row(), 0);
}

// How control gets back to the grid after a change: the event loop, or a paint forced before it.
enum class CatchUp { EventLoop, Paint };

class GridFollowsTest : public GridRefreshTest, public ::testing::WithParamInterface<CatchUp> {};

TEST_P(GridFollowsTest, EveryChangeOfTheDatasetShowsInTheGrid) {
    ASSERT_TRUE(exposed);
    openAndLink();
    QCoreApplication::processEvents();
    const Value client = id(clientIds[1]);
    struct Case {
        const char* what;
        std::function<void()> change;
        int rows;        // rows the grid shows afterwards
        int currentRow;  // the grid's cursor row
        int row;         // a row to check
        const char* endsWith;
        bool leavesRowsUnread = false;  // a paint shows what it has, and the event loop reads them
    };
    const Case cases[] = {
        {"move", [&] { dwellings.moveTo(2); }, 3, 2, 2, ".3"},
        {"append", [&] { dwellings.append(); }, 4, 3, 3, ""},
        {"cancel", [&] { dwellings.cancel(); }, 3, 2, 2, ".3"},
        {"refresh after a row written by SQL",
         [&] {
             db.exec("INSERT INTO Woning (ID, CAT, VAN, OMSCHRIJVING) VALUES (?, 2, '2013-09-01', 'Nieuw')", {client});
             dwellings.refresh();
         },
         4, 2, 3, "Nieuw"},
        {"delete", [&] { dwellings.deleteRecord(); }, 3, 2, 2, "Nieuw"},
        {"the master moves", [&] { clients.next(); }, 1, 0, 0, ".1", true},
        {"close", [&] { dwellings.close(); }, 0, -1, 0, ""},
    };
    for (const Case& c : cases) {
        c.change();
        if (GetParam() == CatchUp::Paint) {
            grid.viewport()->repaint();
            if (c.leavesRowsUnread) {
                // Reading them is a statement that can fail; a paint never runs one.
                EXPECT_TRUE(dwellings.hasUnreadRows()) << c.what << ": read by the paint";
                QCoreApplication::processEvents();
            }
        } else {
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(grid.model()->rowCount(), c.rows) << c.what;
        EXPECT_EQ(grid.currentIndex().row(), c.currentRow) << c.what;
        if (c.rows > 0) {
            EXPECT_TRUE(cell(c.row).endsWith(QString::fromLatin1(c.endsWith)))
                << c.what << ": " << cell(c.row).toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Grid, GridFollowsTest, ::testing::Values(CatchUp::EventLoop, CatchUp::Paint),
                         [](const ::testing::TestParamInfo<CatchUp>& info) {
                             return info.param == CatchUp::Paint ? std::string("AtAForcedPaint")
                                                                 : std::string("InTheEventLoop");
                         });

TEST_F(GridRefreshTest, TheOpenCellEditorFollowsAMoveAtOnceAndNeverHandsItsTextToAnotherRow) {
    ASSERT_TRUE(exposed);
    openAndLink();
    QCoreApplication::processEvents();
    grid.setFocus(Qt::TabFocusReason);
    grid.showEditor();
    ASSERT_TRUE(grid.editorMode());
    QTest::keyClicks(grid.cellEditor(), "Laan 1");
    ASSERT_EQ(grid.cellEditor()->text(), "Laan 1");

    dwellings.moveTo(1);
    const std::string second = "Straat " + std::to_string(clientIds[1]) + ".2";
    EXPECT_EQ(grid.cellEditor()->text().toStdString(), second) << "before the event loop runs";
    // A post asks the grid for text still being typed, before the grid has caught up.
    dwellings.edit();
    dwellings.post();
    EXPECT_EQ(db.queryText("SELECT OMSCHRIJVING FROM Woning WHERE ID = ? AND VAN = '2013-02-01'", {id(clientIds[1])}),
              second);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(grid.cellEditor()->text().toStdString(), second);
}

// In the window: a new row gets the cursor in the first column, and the country list follows
// its table and shows the chosen value once read again.
class WindowGridRefreshTest : public ::testing::Test {
protected:
    WindowGridRefreshTest() {
        client = db.addClient("Jansen, J.P.");
        db.exec(
            "INSERT INTO Woning (ID, CAT, VAN, OMSCHRIJVING, WOZ) VALUES (?, 1, '2013-01-01', 'Kerkstraat 12', 250000)",
            {id(client)});
        db.exec("INSERT INTO Woningalg (ID, LANDCODE, AANDEELBELPL) VALUES (?, 'BE', 100)", {id(client)});
        shown = std::make_unique<ShownHoofd>(client);
    }

    SuiteDatabase db;
    int client = 0;
    std::unique_ptr<ShownHoofd> shown;
};

TEST_F(WindowGridRefreshTest, DownOnTheLastRowStartsANewRowWithTheCursorInTheFirstColumn) {
    ASSERT_TRUE(shown->active);
    auto* grid = shown->control<ui::DataGrid>("DBGrid_Inkomsten");
    grid->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    // From the description: leaving the category column of a dwelling that is no monument lands there.
    grid->setSelectedIndex(2);
    grid->setSelectedIndex(3);
    QCoreApplication::processEvents();
    ASSERT_EQ(grid->currentIndex(), grid->model()->index(0, 3));

    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(shown->dataModule->Tbl_WoningInkomsten.state(), engine::DatasetState::Insert);
    EXPECT_EQ(grid->selectedIndex(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 0));
}

TEST_F(WindowGridRefreshTest, TheCountryListIsReadAgainAfterABurstAndThenShowsTheFieldsValue) {
    ASSERT_TRUE(shown->active);
    data::TDataModule1& dm = *shown->dataModule;
    auto* combo = shown->control<ui::DataLookupCombo>("DBLookupComboBox1");
    ASSERT_EQ(combo->currentText(), "BE");
    db.exec("INSERT INTO Landcodes (LANDCODE) VALUES ('ZZ')");
    dm.Tbl_Landcodes.close();
    dm.Tbl_Landcodes.open();
    dm.Tbl_Landcodes.setIndexName("Index_Code");
    dm.Tbl_Woningalg.edit();
    dm.Tbl_WoningalgLANDCODE->setText("ZZ");
    QCoreApplication::processEvents();
    EXPECT_EQ(combo->count(), db.queryInt("SELECT COUNT(*) FROM Landcodes"));
    EXPECT_EQ(combo->currentText(), "ZZ");
    dm.Tbl_Woningalg.cancel();
}

// The opening opens the dwelling and cost tables unlinked before it finds the client and links
// them; neither grid may count a table of every client's rows meanwhile.
TEST(WindowOpeningReadsTest, OpeningTheWindowNeverCountsTheDwellingOrCostTableOfEveryClient) {
    SuiteDatabase db;
    const int client = db.addClient("Jansen, J.P.");
    const int other = db.addClient("De Vries, A.");
    for (int owner : {client, other, other}) {
        db.exec("INSERT INTO Woning (ID, CAT, VAN, OMSCHRIJVING) VALUES (?, 1, '2013-01-01', 'Kerkstraat 12')",
                {id(owner)});
        db.exec("INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING) VALUES (?, 1, 'Hypotheek')", {id(owner)});
    }
    std::vector<std::string> counts;
    db.database()->traceStatements([&](std::string_view sql) {
        if (sql.find("COUNT(") != std::string_view::npos &&
            (sql.find("\"Woning\"") != std::string_view::npos || sql.find("\"Woningaftr\"") != std::string_view::npos))
            counts.emplace_back(sql);
    });
    ShownHoofd shown(client);
    QCoreApplication::processEvents();
    db.database()->traceStatements({});

    ASSERT_TRUE(shown.active);
    EXPECT_TRUE(counts.empty()) << counts.size() << " counts, the first: " << counts.front();
    EXPECT_EQ(shown.control<ui::DataGrid>("DBGrid_Inkomsten")->model()->rowCount(), 1);
    EXPECT_EQ(shown.control<ui::DataGrid>("DBGrid_AftrekPosten")->model()->rowCount(), 1);
}

}  // namespace
}  // namespace woning::testing
