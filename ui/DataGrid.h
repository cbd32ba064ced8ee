#pragma once

#include "ui/ControlEvents.h"
#include "ui/DataGridModel.h"
#include "ui/FieldLink.h"
#include "ui/FocusDispatcher.h"
#include "ui/GridCellEditor.h"

#include <QTableView>

#include <functional>
#include <string>
#include <vector>

class QLineEdit;

namespace woning::ui {

// The data grid: the rows of a data source's dataset, one column per field, a title row, no
// indicator column, horizontal lines between the rows. The grid's current row is the dataset's
// current record: moving the cursor in the grid moves the dataset (ending its pending edit), and
// every move, refresh or change of the dataset shows in the grid before it is next painted.
//
// The rows and the cursor follow the dataset once per burst of notifications: a notification
// only marks the grid out of date, and the grid catches up when control returns to the event
// loop, or earlier when it is painted (only while the dataset's rows are in memory: a paint never
// reads unread rows, a statement that can fail), used (a key, a click, a column change, the
// editor) or asked to (catchUp). Code that opens, re-indexes, searches and links datasets in one go so costs
// one count of the rows it ends with, not one per step. The open cell editor follows at once: it
// never holds the text of a record that is no longer current.
//
// Editing goes through one cell editor (GridCellEditor), created the first time it is needed and
// kept for the grid's life; while open it stands over the cursor cell, whatever scrolls, resizes
// or moves. Enter, F2, a click on the current cell or a typed character opens it; the first change
// typed starts an edit of the dataset when the source allows it. Its text reaches the field when
// the cursor leaves the cell, when Enter closes it, when the grid is left and when the record is
// posted. A move to another row ends the row's pending edit first; where its post puts the row
// elsewhere in the dataset's order, a click lands on the record that was under the pointer, a
// key that steps (Up, Down, a page, Tab past the last column) steps from the posted row at its
// new place, and Ctrl+Home and Ctrl+End go to the first and the last row. Escape first brings
// back the cell's value, then cancels the record's edit. Down on the last row and a click below
// the last row append a row; Ctrl+Delete deletes the current row after confirmDelete agreed.
// Leaving the grid cancels a new row that holds no change. Tab and Shift+Tab move one column,
// with the editor open or not.
//
// Events, after the classic grid: onKeyDown and onKeyPress for keys in the grid and in its cell
// editor (the sender is the grid; a navigation key has moved the cursor before onKeyPress hears
// it, and a character that opens the editor is heard again by the editor, as the classic in-place
// editor passes its keys to its grid), onColExit before the cursor leaves its column (a handler
// that sets selectedIndex there redirects the move and no second event follows), onDrawColumnCell
// before each data cell is painted (it may change the colours; the default painting follows),
// onEnter and onExit when the focus enters or leaves the grid with its editor.
class DataGrid : public QTableView, public FocusControl {
    Q_OBJECT
public:
    struct CellDraw {
        QRect rect;
        int row = 0;
        int column = 0;
        bool selected = false;    // the cursor cell
        bool focused = false;     // the cursor cell while the grid has the focus
        bool currentRow = false;  // the row of the dataset's current record
        QColor background;
        QColor text;
        QFont font;
    };
    using DrawColumnCellEvent = std::function<void(DataGrid* sender, CellDraw& cell)>;
    using ConfirmEvent = std::function<bool(const std::string& question)>;

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setColumns(std::vector<DataGridModel::Column> columns);
    int gridColumnCount() const;
    std::vector<std::string> columnFields() const;
    void bind(engine::DataSource* source);
    engine::DataSource* dataSource() const { return link_.source(); }
    engine::Dataset* dataset() const { return link_.dataset(); }
    DataGridModel& gridModel() const { return *model_; }

    // The column the cursor is in. Setting it moves the cursor as a key would (onColExit included).
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int column);
    // While onColExit runs: the column the move asks for (a handler may redirect it); otherwise
    // the column the cursor is in.
    int requestedIndex() const { return inColExit_ ? requested_ : selected_; }
    engine::Field* selectedField() const;
    // True when the cell the cursor is in shows no text: the open editor's text when the user
    // changed it (not yet handed to the field), else the selected field's.
    bool selectedCellEmpty() const;

    // The cell editor; null until it was first needed.
    QLineEdit* cellEditor() const { return editor_->widget(); }
    GridCellEditor& editor() const { return *editor_; }
    bool editorMode() const { return editor_->isOpen(); }
    void showEditor();
    void hideEditor();
    // Where the cell editor stands while open: the cell of the dataset's current row in the
    // selected column, in viewport coordinates; empty when there is none.
    QRect editorCell() const;
    // The grid's side of Enter while the grid itself has the focus: the next column, or, in the
    // last column, a new row appended to the dataset (its pending edit ended first).
    void enterStep();
    // Hands the cell editor's typed text to its field (the toolkit's UpdateData); field errors
    // reach the caller and the text stays pending.
    void updateData();

    // Brings the rows and the cursor up to date with the dataset now, when a notification is
    // still waiting; nothing otherwise.
    void catchUp();

    void setRowHeight(int pixels);
    void setTitleFont(const QFont& font);
    QFont titleFont() const { return model_->titleFont(); }
    void setGridLineColor(const QColor& color) { lineColor_ = color; }

    // Paints a cell the default way: background, the field's display text with the column's
    // alignment in the cell's colours, the line under the row.
    void defaultDrawColumnCell(class QPainter& painter, const CellDraw& cell) const;
    // Used by the cell painting; also what the draw event starts from.
    CellDraw cellDraw(const QRect& rect, int row, int column) const;

    NotifyEvent onColExit;
    NotifyEvent onEnter;
    NotifyEvent onExit;
    KeyDownEvent onKeyDown;
    KeyPressEvent onKeyPress;
    DrawColumnCellEvent onDrawColumnCell;
    ConfirmEvent confirmDelete;

    void controlEntered() override;
    void controlExited() override;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void handleGridKey(QKeyEvent* event);
    bool handleEditorKey(QKeyEvent* event);
    // Moves the cursor for a navigation key, as Qt's view does, and brings the view in step.
    void navigate(QKeyEvent* event);
    // Tab in the last column and Shift+Tab in the first go to the next or previous row; true when
    // the key was such a Tab.
    bool tabAcrossRows(QKeyEvent* event);
    // A character that reaches the open editor: the key-press event, then the editor's own
    // handling. deliver: type it into the editor here (the key event is not the editor's); else
    // an unchanged character is left to the key event. True when it was used up.
    bool editorCharacter(QChar ch, Qt::KeyboardModifiers modifiers, bool deliver);
    // The grid's own reaction to a key going down; true when it used the key.
    bool gridKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // The grid's own reaction to a typed character.
    void gridKeyPress(QChar ch, QKeyEvent* event);
    // How a move to another row chooses the row, where ending the pending edit re-sorts the rows.
    enum class RowMove {
        ToRecord,  // the record the view showed at that row (a click)
        ByRows,    // as many rows on from the posted row's new place (a key that steps)
        ToPlace,   // that place in the order (the first or the last row)
    };
    static RowMove rowMoveOf(const QKeyEvent& event);

    void moveCol(int column);
    void moveRow(int row);
    void viewMovedTo(int row, int column);
    // The row of the dataset's current record in the view, read from the dataset; -1 when closed.
    int datasetViewRow() const;
    void syncView();
    void queueSyncView();
    void markOutOfDate();
    void loadEditor();
    void placeEditor();
    // The editor's text is aligned as the selected column's values.
    Qt::Alignment selectedAlignment() const;
    void appendRow();
    void datasetChanged();
    void fieldChanged(const engine::Field* field);
    void deleteCurrentRow();

    FieldLink link_;
    DataGridModel* model_;
    GridCellEditor* editor_;
    QColor lineColor_;
    int selected_ = 0;
    int requested_ = 0;
    RowMove rowMove_ = RowMove::ToRecord;
    // The dataset's current row as the view last showed it (what painting and row updates use).
    int viewRow_ = -1;
    bool outOfDate_ = false;
    bool syncQueued_ = false;
    bool syncing_ = false;
    bool inColExit_ = false;
    bool inCurrentChanged_ = false;
};

}  // namespace woning::ui
