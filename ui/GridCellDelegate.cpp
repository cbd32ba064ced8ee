#include "ui/GridCellDelegate.h"

#include "ui/DataGrid.h"
#include "ui/Guard.h"

#include <QPainter>

namespace woning::ui {

GridCellDelegate::GridCellDelegate(DataGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    DataGrid::CellDraw cell = grid_.cellDraw(option.rect, index.row(), index.column());
    if (grid_.onDrawColumnCell) guarded(&grid_, [&] { grid_.onDrawColumnCell(&grid_, cell); });
    painter->save();
    grid_.defaultDrawColumnCell(*painter, cell);
    painter->restore();
}

}  // namespace woning::ui
