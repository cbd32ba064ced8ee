#include "ui/DataGrid.h"

#include "engine/Dataset.h"
#include "engine/Field.h"
#include "ui/CellInset.h"
#include "ui/Colours.h"
#include "ui/GridCellDelegate.h"
#include "ui/GridHeader.h"
#include "ui/Guard.h"
#include "ui/KeyChars.h"
#include "ui/TypedCharacter.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QTimer>

#include <optional>

namespace woning::ui {

namespace {

bool isNavigationKey(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return true;
    default: return false;
    }
}

}  // namespace

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent),
      link_({.stateChanged = [this] { datasetChanged(); },
             .dataChanged = {},
             .updateRecord = [this] { updateData(); },
             .anyFieldChanged =
                 [this](const engine::Field* field) {
                     if (field) {
                         fieldChanged(field);
                     } else {
                         datasetChanged();
                     }
                 }}),
      model_(new DataGridModel(this)),
      editor_(new GridCellEditor(*viewport(),
                                 [this](QKeyEvent* event) {
                                     bool used = true;
                                     guarded(this, [&] { used = handleEditorKey(event); });
                                     return used;
                                 })),
      lineColor_(toQColor(clSilver)) {
    setHorizontalHeader(new GridHeader(this));
    setModel(model_);
    setItemDelegate(new GridCellDelegate(*this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setAutoScroll(true);
    // Sections change size on their own (a column border dragged, the sizing's new widths, the row
    // height): the open editor follows at once.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeEditor(); });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this] { placeEditor(); });
}

DataGrid::~DataGrid() = default;

void DataGrid::setColumns(std::vector<DataGridModel::Column> columns) {
    std::vector<int> widths;
    for (const auto& c : columns) widths.push_back(c.width);
    model_->setColumns(std::move(columns));
    for (int i = 0; i < static_cast<int>(widths.size()); ++i) setColumnWidth(i, widths[static_cast<std::size_t>(i)]);
    selected_ = 0;
    syncView();
}

int DataGrid::gridColumnCount() const { return model_->columnCount(); }

std::vector<std::string> DataGrid::columnFields() const {
    std::vector<std::string> fields;
    for (const auto& c : model_->columns()) fields.push_back(c.field);
    return fields;
}

void DataGrid::bind(engine::DataSource* source) {
    model_->setDataset(source ? source->dataset() : nullptr);
    link_.bind(source, {});
}

engine::Field* DataGrid::selectedField() const { return model_->fieldAt(selected_); }

bool DataGrid::selectedCellEmpty() const {
    if (editorMode() && editor_->modified()) return editor_->blank();
    const engine::Field* f = selectedField();
    return !f || f->asText().empty();
}

int DataGrid::datasetViewRow() const {
    engine::Dataset* ds = link_.dataset();
    if (!ds || !ds->isOpen()) return -1;
    return qMax(0, ds->currentRow());
}

void DataGrid::syncView() {
    // Qt's view is in the middle of changing its current index; resetting the model or moving the
    // index now confuses it. The move under way queues this again when it ends.
    if (inCurrentChanged_) return;
    if (outOfDate_) {
        // Cleared first: a dataset that cannot be counted now keeps the rows shown until its next
        // notification, instead of being asked again at every paint.
        outOfDate_ = false;
        if (model_->dataset() != link_.dataset()) model_->setDataset(link_.dataset());
        model_->reload();
        viewport()->update();
    }
    viewRow_ = datasetViewRow();
    const int row = viewRow_;
    if (row < 0 || model_->rowCount() == 0 || model_->columnCount() == 0) {
        placeEditor();
        return;
    }
    selected_ = qBound(0, selected_, model_->columnCount() - 1);
    const QModelIndex target = model_->index(qMin(row, model_->rowCount() - 1), selected_);
    if (currentIndex() != target) {
        const QScopedValueRollback syncing(syncing_, true);
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
        scrollTo(target);
    }
    placeEditor();
    viewport()->update();
}

void DataGrid::queueSyncView() {
    if (syncQueued_) return;
    syncQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            syncQueued_ = false;
            guarded(this, [this] { syncView(); });
        },
        Qt::QueuedConnection);
}

void DataGrid::markOutOfDate() {
    outOfDate_ = true;
    queueSyncView();
}

void DataGrid::catchUp() {
    if (outOfDate_) syncView();
}

void DataGrid::datasetChanged() {
    markOutOfDate();
    // Runs inside dataset notifications, which must not throw.
    try {
        if (!editorMode()) return;
        // The editor shows the current record's value at once, so that a post before the grid
        // catches up never hands text typed in another record to this one.
        if (model_->dataset() == link_.dataset()) {
            loadEditor();
        } else {
            hideEditor();
        }
    } catch (...) {
        reportLater(this, std::current_exception());
    }
}

void DataGrid::fieldChanged(const engine::Field* field) {
    // Runs inside dataset notifications, which must not throw.
    try {
        // An out-of-date grid repaints every row when it catches up.
        if (!outOfDate_) model_->rowChanged(viewRow_);
        if (editorMode() && field == selectedField()) loadEditor();
    } catch (...) {
        reportLater(this, std::current_exception());
    }
}

void DataGrid::setSelectedIndex(int column) {
    if (column < 0 || column >= model_->columnCount()) return;
    moveCol(column);
}

void DataGrid::moveCol(int column) {
    if (column == selected_) return;
    updateData();
    if (!inColExit_) {
        const int before = selected_;
        {
            const QScopedValueRollback inColExit(inColExit_, true);
            const QScopedValueRollback requested(requested_, column);
            if (onColExit) onColExit(this);
        }
        // The event moved the cursor itself: the move asked for is dropped.
        if (selected_ != before) return;
    }
    selected_ = column;
    hideEditor();
    syncView();
}

void DataGrid::moveRow(int row) {
    engine::Dataset* ds = link_.dataset();
    if (!ds || !ds->isOpen() || row == datasetViewRow()) return;
    updateData();
    hideEditor();
    if (row >= ds->recordCount()) {
        if (ds->state() != engine::DatasetState::Insert && link_.canModify()) ds->append();
        return;
    }
    // Only a post can re-sort the rows (the order follows what was typed); a cancel leaves every
    // stored row in its place.
    const bool posts = ds->isEditing() && ds->isModified();
    if (posts && rowMove_ == RowMove::ToRecord) {
        if (const std::optional<std::int64_t> record = ds->bookmarkAt(row)) {
            ds->gotoBookmark(*record);
            return;
        }
    }
    if (posts && rowMove_ == RowMove::ByRows) {
        const int step = row - datasetViewRow();
        ds->checkBrowseMode();
        ds->moveTo(qBound(0, ds->currentRow() + step, ds->recordCount() - 1));
        return;
    }
    ds->moveTo(row);
}

void DataGrid::viewMovedTo(int row, int column) {
    // The column is left first, while the old row is still current (the column-exit event reads it).
    if (column != selected_) moveCol(column);
    moveRow(row);
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (syncing_ || !current.isValid()) return;
    {
        const QScopedValueRollback inCurrentChanged(inCurrentChanged_, true);
        guarded(this, [&] { viewMovedTo(current.row(), current.column()); });
    }
    // Whatever happened (a refused post, a redirected column), the view shows the dataset's cursor.
    queueSyncView();
}

QRect DataGrid::editorCell() const {
    if (viewRow_ < 0 || viewRow_ >= model_->rowCount() || selected_ >= model_->columnCount()) return {};
    return visualRect(model_->index(viewRow_, selected_));
}

Qt::Alignment DataGrid::selectedAlignment() const {
    const auto& columns = model_->columns();
    if (selected_ < 0 || selected_ >= static_cast<int>(columns.size())) return Qt::AlignLeft | Qt::AlignVCenter;
    return columns[static_cast<std::size_t>(selected_)].alignment | Qt::AlignVCenter;
}

void DataGrid::loadEditor() { editor_->load(selectedField(), selectedAlignment()); }

void DataGrid::showEditor() {
    if (!link_.active() || model_->columnCount() == 0) return;
    catchUp();
    if (editorMode()) return;
    // Over the cell it edits, from the dataset's cursor, even before Qt's view has caught up.
    editor_->open(selectedField(), font(), editorCell(), selectedAlignment());
}

void DataGrid::hideEditor() { editor_->close(*this); }

void DataGrid::placeEditor() { editor_->place(editorCell()); }

void DataGrid::updateGeometries() {
    QTableView::updateGeometries();
    placeEditor();
}

void DataGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    placeEditor();
}

void DataGrid::paintEvent(QPaintEvent* event) {
    // Normally the queued call has caught up already; a paint that comes first (a repaint from
    // code, a window system that exposes the window before the queue runs) still shows the
    // dataset as it is, when its rows are in memory. Rows not read yet wait for the queued call:
    // reading them is a statement that can fail, and nothing may fail inside a paint.
    const engine::Dataset* ds = link_.dataset();
    if (outOfDate_ && !inCurrentChanged_ && ds && ds->hasUnreadRows()) {
        queueSyncView();
    } else if (outOfDate_ && !inCurrentChanged_) {
        try {
            syncView();
        } catch (...) {
            // No message box in the middle of a paint: the queued call tries once more and reports.
            outOfDate_ = true;
            queueSyncView();
        }
    }
    QTableView::paintEvent(event);
}

void DataGrid::updateData() {
    if (!editor_->modified()) return;
    engine::Field* f = selectedField();
    if (!f) {
        editor_->setModified(false);
        return;
    }
    f->setText(editor_->text().toStdString());
    editor_->setModified(false);
}

void DataGrid::setRowHeight(int pixels) {
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(pixels);
}

void DataGrid::setTitleFont(const QFont& font) {
    model_->setTitleFont(font);
    horizontalHeader()->updateGeometry();
    updateGeometries();
}

DataGrid::CellDraw DataGrid::cellDraw(const QRect& rect, int row, int column) const {
    CellDraw cell;
    cell.rect = rect;
    cell.row = row;
    cell.column = column;
    cell.currentRow = row == viewRow_;
    cell.selected = cell.currentRow && column == selected_;
    cell.focused = cell.selected && (hasFocus() || editor_->hasFocus());
    cell.font = font();
    if (cell.focused) {
        cell.background = toQColor(clHighlight);
        cell.text = Qt::white;
    } else {
        cell.background = palette().color(QPalette::Base);
        cell.text = palette().color(QPalette::Text);
    }
    return cell;
}

void DataGrid::defaultDrawColumnCell(QPainter& painter, const CellDraw& cell) const {
    painter.fillRect(cell.rect, cell.background);
    painter.setPen(lineColor_);
    painter.drawLine(cell.rect.bottomLeft(), cell.rect.bottomRight());
    const QModelIndex index = model_->index(cell.row, cell.column);
    painter.setFont(cell.font);
    painter.setPen(cell.text);
    const int alignment = model_->data(index, Qt::TextAlignmentRole).toInt();
    const int inset = cellTextInset(cell.font);
    painter.drawText(cell.rect.adjusted(inset, 0, -inset, -1), alignment | Qt::TextSingleLine,
                     model_->data(index, Qt::DisplayRole).toString());
}

void DataGrid::focusInEvent(QFocusEvent* event) {
    FocusDispatcher::of(*this);
    QTableView::focusInEvent(event);
    viewport()->update();
}

void DataGrid::controlEntered() {
    viewport()->update();
    guarded(this, [this] {
        if (onEnter) onEnter(this);
    });
}

void DataGrid::controlExited() {
    const bool left = guarded(this, [this] {
        engine::Dataset* ds = link_.dataset();
        if (ds && ds->state() == engine::DatasetState::Insert && !ds->isModified() && !editor_->modified()) {
            hideEditor();
            ds->cancel();
        } else {
            updateData();
        }
    });
    if (!left) {
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
        return;
    }
    hideEditor();
    viewport()->update();
    guarded(this, [this] {
        if (onExit) onExit(this);
    });
}

void DataGrid::mousePressEvent(QMouseEvent* event) {
    // The click lands on the rows as the dataset has them now.
    guarded(this, [this] { catchUp(); });
    const QModelIndex before = currentIndex();
    const QModelIndex hit = indexAt(event->position().toPoint());
    if (!hit.isValid() && event->button() == Qt::LeftButton && columnAt(event->position().toPoint().x()) >= 0) {
        // Below the last row: a new row, as Down on the last row makes one.
        guarded(this, [this] { appendRow(); });
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
    // The view catches up with a column the column-exit event chose, before anything is painted.
    guarded(this, [this] { syncView(); });
    // A click on the cell the cursor is already in opens its editor.
    if (hit.isValid() && hit == before && event->button() == Qt::LeftButton) guarded(this, [this] { showEditor(); });
}

void DataGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    placeEditor();
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
    if (!guarded(this, [&] { handleGridKey(event); })) event->accept();
}

DataGrid::RowMove DataGrid::rowMoveOf(const QKeyEvent& event) {
    const int key = event.key();
    if (key == Qt::Key_Home || key == Qt::Key_End) return RowMove::ToPlace;
    return RowMove::ByRows;
}

void DataGrid::navigate(QKeyEvent* event) {
    const QScopedValueRollback rowMove(rowMove_, rowMoveOf(*event));
    if (!tabAcrossRows(event)) {
        QKeyEvent moved(QEvent::KeyPress, event->key(), event->modifiers());
        QTableView::keyPressEvent(&moved);
    }
    // The column-exit event may have chosen another column than the key asked for.
    syncView();
}

bool DataGrid::tabAcrossRows(QKeyEvent* event) {
    const int key = event->key();
    const bool back = key == Qt::Key_Backtab || (key == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier));
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab) return false;
    const int last = model_->columnCount() - 1;
    const int row = datasetViewRow();
    if (last < 0 || row < 0) return true;
    if (!back && selected_ == last) {
        // On from the last column: the next row's first column, or a new row after the last one
        // (Qt's view would wrap around to the first row).
        if (row >= model_->datasetRows() - 1) {
            appendRow();
        } else {
            setCurrentIndex(model_->index(row + 1, 0));
        }
        return true;
    }
    if (back && selected_ == 0) {
        // Back from the first column: the previous row's last column; the first row stays.
        if (row > 0) setCurrentIndex(model_->index(row - 1, last));
        return true;
    }
    return false;
}

void DataGrid::handleGridKey(QKeyEvent* event) {
    catchUp();
    int key = event->key();
    if (onKeyDown) {
        onKeyDown(this, key, event->modifiers());
        if (key == 0) {
            event->accept();
            return;
        }
    }
    if (!gridKeyDown(key, event->modifiers()) && isNavigationKey(key)) navigate(event);
    gridKeyPress(typedCharacter(key, event->text()), event);
    event->accept();
}

bool DataGrid::gridKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // The key handler before may have changed the dataset.
    catchUp();
    engine::Dataset* ds = link_.dataset();
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Delete:
        if (ctrl) {
            deleteCurrentRow();
            return true;
        }
        return false;
    case Qt::Key_Escape:
        if (editorMode() && editor_->modified()) {
            loadEditor();
            editor_->widget()->selectAll();
        } else if (ds && ds->isEditing()) {
            hideEditor();
            ds->cancel();
        }
        hideEditor();
        return true;
    case Qt::Key_F2: showEditor(); return true;
    case Qt::Key_Down:
        if (ds && ds->isOpen() && !ctrl && datasetViewRow() >= model_->datasetRows() - 1) {
            appendRow();
            return true;
        }
        return false;
    default: return false;
    }
}

void DataGrid::appendRow() {
    engine::Dataset* ds = link_.dataset();
    if (!ds || !ds->isOpen() || !link_.canModify()) return;
    // Never a second new row after an untouched one.
    if (ds->state() == engine::DatasetState::Insert && !ds->isModified() && !editor_->modified()) return;
    updateData();
    hideEditor();
    ds->append();
}

void DataGrid::enterStep() {
    catchUp();
    if (model_->columnCount() == 0) return;
    if (selected_ >= model_->columnCount() - 1) {
        engine::Dataset* ds = link_.dataset();
        if (!ds || !ds->isOpen()) return;
        updateData();
        hideEditor();
        ds->append();
    } else {
        setSelectedIndex(selected_ + 1);
    }
}

void DataGrid::gridKeyPress(QChar ch, QKeyEvent* event) {
    if (ch.isNull()) return;
    if (onKeyPress) {
        onKeyPress(this, ch);
        if (ch.isNull()) return;
    }
    const char16_t code = ch.unicode();
    if (code == keychar::Enter) {
        if (editorMode()) {
            updateData();
            hideEditor();
        } else {
            showEditor();
        }
        return;
    }
    if (code == keychar::Backspace || code >= keychar::Space) {
        showEditor();
        if (editorMode()) editorCharacter(ch, event->modifiers(), true);
    }
}

bool DataGrid::handleEditorKey(QKeyEvent* event) {
    catchUp();
    int key = event->key();
    if (key != 0 && onKeyDown) {
        onKeyDown(this, key, event->modifiers());
        if (key == 0) return true;
    }
    const bool toGrid = editor_->leavesToGrid(*event);
    if (toGrid && !gridKeyDown(key, event->modifiers()) && isNavigationKey(key)) navigate(event);
    const QChar ch = typedCharacter(key, event->text());
    if (!ch.isNull()) return editorCharacter(ch, event->modifiers(), false) || toGrid || !editorMode();
    if (toGrid) return true;
    // Keys that change the text without typing a character need the edit too.
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (key == Qt::Key_Delete || (key == Qt::Key_Insert && shift)) return !link_.edit();
    return false;
}

bool DataGrid::editorCharacter(QChar ch, Qt::KeyboardModifiers modifiers, bool deliver) {
    const QChar typed = ch;
    if (onKeyPress) {
        onKeyPress(this, ch);
        if (ch.isNull()) return true;
    }
    const char16_t code = ch.unicode();
    if (code == keychar::Enter) {
        updateData();
        hideEditor();
        return true;
    }
    if (code == keychar::Tab || code == keychar::Escape) return true;
    if (!editorMode() || !acceptTypedCharacter(link_, selectedField(), ch)) return true;
    if (!deliver && ch == typed && code != keychar::Backspace) return false;
    editor_->type(ch, modifiers);
    return true;
}

void DataGrid::deleteCurrentRow() {
    engine::Dataset* ds = link_.dataset();
    if (!ds || !ds->isOpen() || !link_.canModify()) return;
    if (ds->recordCount() == 0 && ds->state() != engine::DatasetState::Insert) return;
    if (confirmDelete && !confirmDelete("Record verwijderen?")) return;
    hideEditor();
    if (ds->state() == engine::DatasetState::Insert) {
        ds->cancel();
    } else {
        ds->deleteRecord();
    }
}

}  // namespace woning::ui
