// The layout pass that follows every rescaling: grid columns, heights, explanation areas, overview
// blocks, status panels, tab width and label heights.
#include "HoofdFixture.h"
#include "ui/DataGrid.h"
#include "ui/GridColumnLayout.h"
#include "ui/Memo.h"
#include "ui/PageControl.h"
#include "ui/StatusBar.h"

#include <QScreen>
#include <QScrollBar>

#include <numeric>

namespace woning::testing {
namespace {

const ui::GridShares dwelling{{5, 8, 1, 15, 8, 13, 13, 12}, 2};
const ui::GridShares costs{{7, 1, 22, 20}, 1};

TEST(GridColumnLayoutTest, SharesThenTheRemainderColumnThenFitToTheClient) {
    struct Case {
        const char* name;
        ui::GridShares shares;
        int width;
        int usable;
        std::vector<int> shared;
        std::vector<int> fitted;
    };
    const Case cases[] = {
        // A 17-pixel scroll bar and the 3D border: 623 - 21 usable.
        {"dwelling 623", dwelling, 623, 602, {32, 50, 160, 94, 50, 81, 81, 75}, {29, 47, 157, 91, 47, 78, 78, 72}},
        {"costs 623", costs, 623, 602, {44, 316, 138, 125}, {38, 310, 132, 119}},
        // 100 x 0.15 is whole: no rounding up.
        {"dwelling 100", dwelling, 100, 100, {5, 8, 26, 15, 8, 13, 13, 12}, {5, 8, 26, 15, 8, 13, 13, 12}},
        // Room to spare is handed out evenly; the rest of the division stays free.
        {"costs widened", costs, 100, 111, {7, 51, 22, 20}, {9, 53, 24, 22}},
        // Too narrow to hold the shares: the remainder column goes below zero, and the pass ends.
        {"dwelling 10", dwelling, 10, 10, {1, 1, -1, 2, 1, 2, 2, 2}, {1, 1, -1, 2, 1, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        std::vector<int> columns = ui::shareColumns(c.width, c.shares);
        EXPECT_EQ(columns, c.shared) << c.name;
        EXPECT_EQ(std::accumulate(columns.begin(), columns.end(), 0), c.width) << c.name;
        ui::fitToClient(columns, c.usable);
        EXPECT_EQ(columns, c.fitted) << c.name;
    }
    std::vector<int> none;
    ui::fitToClient(none, 10);
    EXPECT_TRUE(none.empty());
}

TEST(LayoutPassTest, EveryRescalingEndsWithTheLayoutPass) {
    ShownHoofd shown(0, false);
    const int f = QGuiApplication::primaryScreen()->geometry().width() / 640;
    for (QSize client : {QSize(700, 500), QSize(1000, 700)}) {
        shown.window->setClientSize(client.width(), client.height());
        const int windowWidth = shown.window->frameGeometry().width();
        auto* grid = shown.control<ui::DataGrid>("DBGrid_Inkomsten");
        auto* memo = shown.control<ui::Memo>("Memo_Inkomsten");
        auto* status = shown.control<ui::StatusBar>("StatusBar_Inkomsten");
        QWidget* page = grid->parentWidget();
        EXPECT_EQ(grid->width(), page->width() - 2 * f);
        EXPECT_EQ(grid->height(), page->height() - memo->height() - status->height() - 15);
        EXPECT_EQ(memo->y(), grid->height() + 4);
        EXPECT_EQ(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

        auto* costsGrid = shown.control<ui::DataGrid>("DBGrid_AftrekPosten");
        auto* costsMemo = shown.control<ui::Memo>("Memo_Aftrek");
        auto* costsStatus = shown.control<ui::StatusBar>("StatusBar_AftrekPosten");
        EXPECT_EQ(costsMemo->geometry().bottom() + 1, costsStatus->y()) << "the explanation rests on the status bar";
        EXPECT_EQ(costsGrid->height(),
                  costsGrid->parentWidget()->height() - costsMemo->height() - costsStatus->height() - 5);

        QWidget* left = shown.control("Panel_Overzicht1");
        QWidget* right = shown.control("Panel_Overzicht2");
        const int blocks = left->parentWidget()->height() - shown.control("Panel2")->height() -
                           shown.control("StatusBar_Overzicht")->height();
        EXPECT_EQ(left->height(), blocks);
        EXPECT_EQ(right->height(), blocks);

        for (const char* name :
             {"StatusBar_Inkomsten", "StatusBar_AftrekPosten", "StatusBar_Aandeel", "StatusBar_Overzicht"}) {
            auto* bar = shown.control<ui::StatusBar>(name);
            EXPECT_EQ(bar->panel(0).width, windowWidth / 8) << name;
            EXPECT_EQ(bar->panel(1).width, windowWidth / 3) << name;
            EXPECT_EQ(bar->panel(2).width, windowWidth / 7) << name;
        }
        EXPECT_EQ(shown.control<ui::PageControl>("PageControl1")->tabWidth(), (windowWidth - 12 * f) / 6);

        // Columns: shares of the grid's width as it was before the pass set it, fitted.
        int total = 0;
        for (int i = 0; i < grid->gridColumnCount(); ++i) total += grid->columnWidth(i);
        EXPECT_LE(total, grid->width());
    }
}

TEST(LayoutPassTest, LabelHeightsSnapTo18_35Or40) {
    ShownHoofd shown(0, false);
    struct Case {
        int clientHeight;
        int labelHeight;
    };
    // A 13-pixel label scaled: 13 -> 18; 26 -> 35; 39 -> 40; 52 stays; and the thresholds' own
    // cases: 30 -> 35, 38 -> 40, 45 stays.
    const Case cases[] = {{425, 18}, {850, 35}, {1275, 40}, {1700, 52}, {981, 35}, {1242, 40}, {1471, 45}};
    for (const Case& c : cases) {
        shown.window->setClientSize(634, c.clientHeight);
        EXPECT_EQ(shown.control("Label9")->height(), c.labelHeight) << c.clientHeight;
    }
}

}  // namespace
}  // namespace woning::testing
