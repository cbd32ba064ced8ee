// The window's layout pass (GTDBForm1GTOnResize): after every rescaling by the kit it corrects
// the label heights, the grids' columns and heights, the explanation areas, the overview blocks,
// the status panels and the tab width; then it scales the grids' row height and sets the overview's
// amounts on their labels' baselines.
#include "ui/AmountBaselines.h"
#include "ui/FormScaler.h"
#include "ui/GridColumnLayout.h"
#include "ui/Hoofd.h"
#include "ui/Label.h"
#include "ui/Memo.h"
#include "ui/PageControl.h"
#include "ui/Panel.h"
#include "ui/StatusBar.h"
#include "ui/StatusPanelWidths.h"

#include <QScrollBar>
#include <QStyle>

#include <vector>

namespace woning::ui {

namespace {

const GridShares dwellingShares{{5, 8, 1, 15, 8, 13, 13, 12}, 2};
const GridShares costsShares{{7, 1, 22, 20}, 1};

// The grid's columns share its width; together they then fill the grid less its vertical scroll
// bar and its 3D border (no indicator column, no vertical lines). The scroll bar is as wide as the
// platform's style draws it.
void layoutColumns(DataGrid& grid, const GridShares& shares) {
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (grid.gridColumnCount() != static_cast<int>(shares.hundredths.size())) return;
    std::vector<int> columns = shareColumns(grid.width(), shares);
    const QScrollBar* bar = grid.verticalScrollBar();
    const int scrollBar = bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
    fitToClient(columns, grid.width() - scrollBar - 4);
    for (std::size_t i = 0; i < columns.size(); ++i) grid.setColumnWidth(static_cast<int>(i), qMax(0, columns[i]));
}

}  // namespace

void TFrm_Hoofd::GTDBForm1GTOnResize() {
    const int f = screenFactor(*screenMetrics_);
    fitLabelHeights();
    layoutDwellingGrid(f);
    layoutCostsGrid(f);
    layoutOverviewBlocks();
    StatusBar* const bars[] = {StatusBar_Inkomsten, StatusBar_AftrekPosten, StatusBar_Aandeel, StatusBar_Overzicht};
    sizeStatusPanels(bars, frameGeometry().width(), *dialogs_);
    PageControl1->setTabWidth((frameGeometry().width() - 12 * f) / 6);
    scaleGridRowHeights();
    for (const char* block : {"Panel_Overzicht1", "Panel_Overzicht2"})
        if (QWidget* panel = control<QWidget>(QString::fromLatin1(block))) alignAmountsWithLabels(*panel);
}

void TFrm_Hoofd::setScreenMetrics(const ScreenMetrics* metrics) {
    screenMetrics_ = metrics ? metrics : &ownScreenMetrics_;
    scaler_->relayout();
}

void TFrm_Hoofd::scaleGridRowHeights() {
    if (designRowHeight_ <= 0) return;
    const int clientHeight = scaler_->scaledClient().height();
    const int designHeight = scaler_->designClient().height();
    for (DataGrid* grid : {DBGrid_Inkomsten, DBGrid_AftrekPosten}) {
        // A row as high as designed, scaled as everything else; never lower than the grid's text,
        // whose font the kit scales by the same ratio but rounds on its own.
        const int scaled = mulDiv(designRowHeight_, clientHeight, designHeight);
        grid->setRowHeight(qMax(scaled, grid->fontMetrics().lineSpacing()));
    }
}

void TFrm_Hoofd::fitLabelHeights() {
    for (Label* label : client_->findChildren<Label*>()) {
        int h = label->height();
        if (h < 21) h = 18;
        if (h >= 21 && h <= 35) h = 35;
        if (h >= 36 && h <= 40) h = 40;
        if (h != label->height()) label->resize(label->width(), h);
    }
}

void TFrm_Hoofd::layoutDwellingGrid(int f) {
    layoutColumns(*DBGrid_Inkomsten, dwellingShares);
    QWidget* page = DBGrid_Inkomsten->parentWidget();
    const int height = page->height() - Memo_Inkomsten->height() - StatusBar_Inkomsten->height() - 15;
    DBGrid_Inkomsten->resize(page->width() - 2 * f, qMax(0, height));
    Memo_Inkomsten->move(Memo_Inkomsten->x(), DBGrid_Inkomsten->height() + 4);
}

void TFrm_Hoofd::layoutCostsGrid(int f) {
    layoutColumns(*DBGrid_AftrekPosten, costsShares);
    QWidget* page = DBGrid_AftrekPosten->parentWidget();
    const int height = page->height() - Memo_Aftrek->height() - StatusBar_AftrekPosten->height() - 5;
    DBGrid_AftrekPosten->resize(page->width() - 2 * f, qMax(0, height));
    // The explanation area rests on the status bar.
    Memo_Aftrek->move(Memo_Aftrek->x(), StatusBar_AftrekPosten->y() - Memo_Aftrek->height());
}

void TFrm_Hoofd::layoutOverviewBlocks() {
    auto* left = control<Panel>(QStringLiteral("Panel_Overzicht1"));
    auto* right = control<Panel>(QStringLiteral("Panel_Overzicht2"));
    auto* strip = control<Panel>(QStringLiteral("Panel2"));
    const int height = left->parentWidget()->height() - strip->height() - StatusBar_Overzicht->height();
    left->resize(left->width(), qMax(0, height));
    right->resize(right->width(), qMax(0, height));
}

}  // namespace woning::ui
