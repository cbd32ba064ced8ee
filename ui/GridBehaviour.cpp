/*
 * Stateless helpers for data grids: cell colours by dataset state, and the dataset work done when
 * a grid gains or loses the focus.
 */
#include "ui/GridBehaviour.h"

#include "engine/Dataset.h"
#include "engine/Field.h"
#include "ui/Colours.h"
#include "ui/Memo.h"

namespace woning::ui {

void paintCellByState(const engine::Dataset& dataset, const GridStateColours& colours, DataGrid::CellDraw& cell) {
    const bool edited = dataset.isEditing();
    const QColor& row = edited ? colours.editingRow : colours.browsingRow;
    const QColor& focus = edited ? colours.editingFocus : colours.browsingFocus;
    // Only the current row's text colour is set; other cells keep the one they came with.
    if (cell.currentRow) {
        cell.background = cell.focused ? focus : row;
        cell.text = Qt::white;
    } else {
        cell.background = Qt::white;
    }
}

void showExplanation(Memo& memo, const QStringList& lines) { memo.setLines(lines); }

void colourEditorOnKeyDown(DataGrid& grid) {
    if (grid.cellEditor()) grid.editor().setColor(toQColor(clYellow));
}

void enterGrid(engine::Dataset& dataset) {
    if (dataset.isOpen()) dataset.last();
}

void leaveGrid(DataGrid& grid, engine::Dataset& dataset, engine::Dataset& totals) {
    // repaint() draws at once, before the refresh, which may throw.
    grid.viewport()->repaint();
    // Closed only around the window's opening and closing, when there is nothing to post.
    if (!dataset.isOpen()) return;
    // Comes before the totals so that they are read after a pending row is posted; if it throws,
    // they stay untouched.
    dataset.refresh();
    if (!totals.isOpen()) totals.open();
    totals.refresh();
}

int categoryOf(const engine::Field* field) {
    // A real category 0 cannot be told from an empty field.
    if (!field || field->isNull()) return 0;
    return static_cast<int>(field->asInteger());
}

}  // namespace woning::ui
