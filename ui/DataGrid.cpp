#include "ui/DataGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

#include "data/engine/Dataset.h"
#include "data/engine/Field.h"
#include "ui/Colours.h"
#include "ui/FieldText.h"
#include "ui/GridHeader.h"
#include "ui/Guard.h"

namespace woning::ui {

// Paints every data cell through the grid's draw event and default painting; it never edits.
class GridCellDelegate : public QStyledItemDelegate {
public:
    explicit GridCellDelegate(DataGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        DataGrid::CellDraw cell = grid_.cellDraw(option.rect, index.row(), index.column());
        if (grid_.onDrawColumnCell) guarded(&grid_, [&] { grid_.onDrawColumnCell(&grid_, cell); });
        painter->save();
        grid_.defaultDrawColumnCell(*painter, cell);
        painter->restore();
    }

    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

private:
    DataGrid& grid_;
};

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
        syncing_ = true;
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
        syncing_ = false;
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
    }
}

void DataGrid::fieldChanged(const engine::Field* field) {
    try {
        // An out-of-date grid repaints every row when it catches up.
        if (!outOfDate_) model_->rowChanged(viewRow_);
        if (editorMode() && field == selectedField()) loadEditor();
    } catch (...) {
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
        inColExit_ = true;
        try {
            if (onColExit) onColExit(this);
        } catch (...) {
            inColExit_ = false;
            throw;
        }
        inColExit_ = false;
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
    if (row < ds->recordCount()) {
        ds->moveTo(row);
    } else if (ds->state() != engine::DatasetState::Insert && link_.canModify()) {
        ds->append();
    }
}

void DataGrid::viewMovedTo(int row, int column) {
    // The column is left first, while the old row is still current (the column-exit event reads it).
    if (column != selected_) moveCol(column);
    moveRow(row);
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (syncing_ || !current.isValid()) return;
    inCurrentChanged_ = true;
    guarded(this, [&] { viewMovedTo(current.row(), current.column()); });
    inCurrentChanged_ = false;
    // Whatever happened (a refused post, a redirected column), the view shows the dataset's cursor.
    queueSyncView();
}

void DataGrid::ensureEditor() {
    if (editor_) return;
    editor_ = new QLineEdit(viewport());
    editor_->setObjectName(objectName() + QStringLiteral("_InplaceEditor"));
    editor_->setFrame(false);
    editor_->setContextMenuPolicy(Qt::NoContextMenu);
    editor_->setAcceptDrops(false);
    editor_->hide();
    editor_->installEventFilter(this);
    connect(editor_, &QLineEdit::textEdited, this, [this] { editorModified_ = true; });
}

bool DataGrid::editorMode() const { return editor_ && editor_->isVisible(); }

void DataGrid::loadEditor() {
    if (!editor_) return;
    engine::Field* f = selectedField();
    const QString mask = f ? qtInputMask(f->def().editMask) : QString();
    if (editor_->inputMask() != mask) editor_->setInputMask(mask);
    const QString text = f ? QString::fromStdString(f->editText()) : QString();
    editorModified_ = false;
    if (editor_->text() != text) {
        editor_->setText(text);
        editor_->selectAll();
    }
    editor_->setAlignment(f ? toQtAlignment(f->def().alignment) : Qt::AlignLeft);
}

void DataGrid::showEditor() {
    if (!link_.active() || model_->columnCount() == 0) return;
    catchUp();
    ensureEditor();
    if (editorMode()) return;
    editor_->setFont(font());
    loadEditor();
    editor_->selectAll();
    placeEditor();
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
}

void DataGrid::hideEditor() {
    if (!editorMode()) return;
    const bool hadFocus = editor_->hasFocus();
    editor_->hide();
    editorModified_ = false;
    if (hadFocus) setFocus(Qt::OtherFocusReason);
}

void DataGrid::placeEditor() {
    if (!editorMode()) return;
    const QRect cell = visualRect(currentIndex());
    if (!cell.isValid()) return;
    editor_->setGeometry(cell.adjusted(1, 1, -1, -2));
}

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
    // dataset as it is.
    if (outOfDate_ && !inCurrentChanged_) {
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
    if (!editor_ || !editorModified_) return;
    engine::Field* f = selectedField();
    if (!f) {
        editorModified_ = false;
        return;
    }
    const QString text = editor_->inputMask().isEmpty() ? editor_->text() : editor_->displayText();
    f->setText(text.toStdString());
    editorModified_ = false;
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
    cell.focused = cell.selected && (hasFocus() || (editor_ && editor_->hasFocus()));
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
    painter.drawText(cell.rect.adjusted(2, 0, -2, -1), alignment | Qt::TextSingleLine,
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
        if (ds && ds->state() == engine::DatasetState::Insert && !ds->isModified() && !editorModified_) {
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
    QTableView::mousePressEvent(event);
    const QModelIndex hit = indexAt(event->position().toPoint());
    // A click on the cell the cursor is already in opens its editor.
    if (hit.isValid() && hit == before && event->button() == Qt::LeftButton) guarded(this, [this] { showEditor(); });
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
    if (!guarded(this, [&] { handleGridKey(event); })) event->accept();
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
    if (!gridKeyDown(key, event->modifiers()) && isNavigationKey(key)) {
        QTableView::keyPressEvent(event);
    }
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
        if (editorMode() && editorModified_) {
            loadEditor();
            editor_->selectAll();
        } else if (ds && ds->isEditing()) {
            hideEditor();
            ds->cancel();
        }
        hideEditor();
        return true;
    case Qt::Key_F2: showEditor(); return true;
    case Qt::Key_Down:
        if (ds && ds->isOpen() && !ctrl && datasetViewRow() >= model_->datasetRows() - 1) {
            // Down on the last row starts a new one, unless that row is an untouched new row.
            const bool untouchedNew = ds->state() == engine::DatasetState::Insert && !ds->isModified();
            if (!untouchedNew && link_.canModify()) {
                updateData();
                hideEditor();
                ds->append();
            }
            return true;
        }
        return false;
    default: return false;
    }
}

void DataGrid::gridKeyPress(QChar ch, QKeyEvent* event) {
    if (ch.isNull()) return;
    if (onKeyPress) {
        onKeyPress(this, ch);
        if (ch.isNull()) return;
    }
    const ushort code = ch.unicode();
    if (code == 13) {
        if (editorMode()) {
            updateData();
            hideEditor();
        } else {
            showEditor();
        }
        return;
    }
    if (code == 8 || code >= 32) {
        showEditor();
        if (editorMode()) typeIntoEditor(ch, event->modifiers());
    }
}

bool DataGrid::typeIntoEditor(QChar ch, Qt::KeyboardModifiers modifiers) {
    const ushort code = ch.unicode();
    engine::Field* f = selectedField();
    if (code >= 32 && f && !isValidChar(*f, ch)) {
        QApplication::beep();
        return false;
    }
    const bool changesText = code == 8 || code == 22 || code == 24 || code >= 32;
    if (changesText && !link_.edit()) return false;
    if (!editorMode()) return false;
    QKeyEvent typed(QEvent::KeyPress, code == 8 ? Qt::Key_Backspace : 0, modifiers, QString(ch));
    forwarding_ = true;
    deliverInternalKey(*editor_, typed);
    forwarding_ = false;
    return true;
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && event->type() == QEvent::KeyPress && !forwarding_) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool consumed = true;
        guarded(this, [&] { consumed = handleEditorKey(key); });
        return consumed;
    }
    return QTableView::eventFilter(watched, event);
}

bool DataGrid::handleEditorKey(QKeyEvent* event) {
    catchUp();
    int key = event->key();
    if (key != 0 && onKeyDown) {
        onKeyDown(this, key, event->modifiers());
        if (key == 0) return true;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool atStart = editor_->cursorPosition() == 0 && !editor_->hasSelectedText();
    const bool atEnd = editor_->cursorPosition() == editor_->text().size() && !editor_->hasSelectedText();
    // Keys the editor leaves to its grid, as the classic in-place editor does.
    const bool toGrid = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown ||
                        key == Qt::Key_Escape || key == Qt::Key_Tab || key == Qt::Key_Backtab ||
                        (key == Qt::Key_Delete && ctrl) || (key == Qt::Key_Left && atStart) ||
                        (key == Qt::Key_Right && atEnd);
    if (toGrid) {
        if (!gridKeyDown(key, event->modifiers()) && isNavigationKey(key)) {
            QKeyEvent moved(QEvent::KeyPress, key, event->modifiers());
            QTableView::keyPressEvent(&moved);
        }
    }
    QChar ch = typedCharacter(key, event->text());
    if (!ch.isNull()) {
        const QChar typed = ch;
        if (onKeyPress) {
            onKeyPress(this, ch);
            if (ch.isNull()) return true;
        }
        const ushort code = ch.unicode();
        if (code == 13) {
            updateData();
            hideEditor();
            return true;
        }
        if (code == 9 || code == 27) return true;
        if (ch != typed || code == 8) {
            typeIntoEditor(ch, event->modifiers());
            return true;
        }
        engine::Field* f = selectedField();
        if (code >= 32 && f && !isValidChar(*f, ch)) {
            QApplication::beep();
            return true;
        }
        const bool changesText = code == 22 || code == 24 || code >= 32;
        if (changesText && !link_.edit()) return true;
        return toGrid || !editorMode();
    }
    if (toGrid) return true;
    if ((key == Qt::Key_Delete || (key == Qt::Key_Insert && (event->modifiers() & Qt::ShiftModifier))) &&
        !link_.edit())
        return true;
    return false;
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
