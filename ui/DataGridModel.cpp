/*
 * Feeds the grid view from two cached counts: datasetRows_, the rows that have values behind them,
 * and shownRows_, the rows the view is told of. Cell values are not cached; data fetches each one
 * from the dataset when the view asks. setDataset zeroes both counts, so reload must run before
 * rows appear.
 */
#include "ui/DataGridModel.h"

#include "engine/Dataset.h"
#include "engine/Field.h"
#include "ui/Guard.h"

namespace woning::ui {

DataGridModel::DataGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void DataGridModel::setColumns(std::vector<Column> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    endResetModel();
}

void DataGridModel::setDataset(engine::Dataset* dataset) {
    beginResetModel();
    dataset_ = dataset;
    datasetRows_ = 0;
    shownRows_ = 0;
    endResetModel();
}

engine::Field* DataGridModel::fieldAt(int column) const {
    if (!dataset_ || !dataset_->isOpen() || column < 0 || column >= static_cast<int>(columns_.size())) return nullptr;
    // Looked up by name on each call, so no Field pointer is kept between calls.
    return dataset_->findField(columns_[static_cast<std::size_t>(column)].field);
}

void DataGridModel::setTitleFont(const QFont& font) {
    titleFont_ = font;
    // Without columns the last section would be -1; qMax keeps it at 0.
    emit headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
}

void DataGridModel::reload() {
    const bool open = dataset_ && dataset_->isOpen();
    // Three records during an insert give rows = 4 and shown = 4; an open, empty dataset gives
    // rows = 0 and shown = 1.
    const int rows = open ? dataset_->recordCount() + (dataset_->state() == engine::DatasetState::Insert ? 1 : 0) : 0;
    const int shown = open ? qMax(1, rows) : 0;
    // A reset makes the view drop its current index and selection, so an unchanged count takes the
    // cheaper dataChanged path below.
    if (shown != shownRows_) {
        beginResetModel();
        datasetRows_ = rows;
        shownRows_ = shown;
        endResetModel();
        return;
    }
    // Can change even without a reset: starting an insert in an empty dataset moves it from 0 to 1
    // while shownRows_ stays 1.
    datasetRows_ = rows;
    if (shown > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(shown - 1, columnCount() - 1));
}

void DataGridModel::rowChanged(int row) {
    // A row of -1, meaning no current row, is ignored here too.
    if (row < 0 || row >= shownRows_ || columnCount() == 0) return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int DataGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRows_; }

int DataGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Column& column = columns_[static_cast<std::size_t>(index.column())];
    if (role == Qt::TextAlignmentRole) return static_cast<int>(column.alignment | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    // The filler row of an empty dataset stops at the row test: row 0 is not below datasetRows_ =
    // 0.
    engine::Field* field = fieldAt(index.column());
    // Rows not read yet are read by the grid's catch-up, never by a paint asking for a cell.
    if (!field || index.row() >= datasetRows_ || dataset_->hasUnreadRows()) return QString();
    // Qt does not support exceptions passing through its event handling, so a failed read becomes
    // an empty cell.
    try {
        return QString::fromStdString(field->displayTextOf(dataset_->valueAt(index.row(), *field)));
    } catch (...) {
        // Asked for every visible cell at each paint: reported once, after the paint.
        reportLater(const_cast<DataGridModel*>(this), std::current_exception());
        return QString();
    }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const Column& column = columns_[static_cast<std::size_t>(section)];
    switch (role) {
    case Qt::DisplayRole: return column.title;
    case Qt::TextAlignmentRole: return static_cast<int>(column.titleAlignment | Qt::AlignVCenter);
    case Qt::BackgroundRole: return column.titleColor;
    case Qt::ForegroundRole: return titleText_;
    case Qt::FontRole: return titleFont_;
    default: return {};
    }
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace woning::ui
