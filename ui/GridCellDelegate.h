#pragma once

#include <QStyledItemDelegate>

namespace woning::ui {

class DataGrid;

// Paints every data cell of a grid: the cell's colours as the grid derives them, then the grid's
// draw event (which may change them), then the grid's default cell painting. It never edits: the
// grid keeps one cell editor of its own.
class GridCellDelegate : public QStyledItemDelegate {
public:
    explicit GridCellDelegate(DataGrid& grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

private:
    DataGrid& grid_;
};

}  // namespace woning::ui
