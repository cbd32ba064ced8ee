#include "ui/GridCellDelegate.h"

#include "ui/DataGrid.h"
#include "ui/Guard.h"

#include <QPainter>

namespace woning::ui {

GridCellDelegate::GridCellDelegate(DataGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    DataGrid::CellDraw cell = grid_.cellDraw(option.rect, index.row(), index.column());
    // No message box from here: it would cover the grid, and closing it would repaint the grid
    // and meet the error again. The error is reported once, after the paint.
    try {
        if (grid_.onDrawColumnCell) grid_.onDrawColumnCell(&grid_, cell);
    } catch (const engine::SilentStop&) {
    } catch (...) {
        reportLater(&grid_, std::current_exception());
    }
    painter->save();
    grid_.defaultDrawColumnCell(*painter, cell);
    painter->restore();
}

}  // namespace woning::ui
