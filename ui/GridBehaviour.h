#pragma once

#include "ui/DataGrid.h"

#include <QColor>
#include <QStringList>

namespace woning::engine {
class Dataset;
}

namespace woning::ui {

class Memo;

// What the two data grids of the window share, given each grid's own colours, texts and dataset.

// The cell colours of a grid by the state of its dataset.
struct GridStateColours {
    QColor editingRow;
    QColor editingFocus;
    QColor browsingRow;
    QColor browsingFocus;
};

// A cell of the current row gets the row colour (the focus colour for the focused cell) with white
// text, every other cell a white background; being edited (edit or insert) picks the editing pair.
void paintCellByState(const engine::Dataset& dataset, const GridStateColours& colours, DataGrid::CellDraw& cell);

// The explanation area shows exactly these lines (nothing is rewritten when it already does).
void showExplanation(Memo& memo, const QStringList& lines);

// A key went down in the grid or its cell editor: an existing cell editor turns yellow and stays
// so until something else recolours it.
void colourEditorOnKeyDown(DataGrid& grid);

// The grid received the focus: its dataset, when open, goes to its last row.
void enterGrid(engine::Dataset& dataset);

// The grid lost the focus: it is repainted, its dataset refreshed (a changed pending row is posted
// first, an unchanged one cancelled), and the totals opened when closed and read again; a closed
// dataset is only repainted. A refused post reaches the caller, with the row still being edited.
void leaveGrid(DataGrid& grid, engine::Dataset& dataset, engine::Dataset& totals);

// A category field of the current row read as a whole number; an empty field or a closed dataset
// reads 0.
int categoryOf(const engine::Field* field);

}  // namespace woning::ui
