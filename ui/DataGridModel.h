#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>

#include <string>
#include <vector>

namespace woning::engine {
class Dataset;
class Field;
}  // namespace woning::engine

namespace woning::ui {

// The rows of a grid's dataset as a table model: one row per row the dataset shows, plus the row
// being inserted, and at least one (empty) row while the dataset is open, so that there is always
// a cell to type into. Values are read by position without moving the dataset's cursor, in each
// field's display format. The model never writes.
//
// The number of rows is the one read at the last reload (or none after setDataset), as Qt's
// models must: the view only learns of a change through the model's signals, and counting an
// unlinked dataset is an SQL count over its whole table, so it is read once per reload, never
// per question of the view.
class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        std::string field;
        QString title;
        Qt::Alignment alignment = Qt::AlignLeft;
        Qt::Alignment titleAlignment = Qt::AlignLeft;
        int width = 64;
        QColor titleColor;
    };

    explicit DataGridModel(QObject* parent = nullptr);

    void setColumns(std::vector<Column> columns);
    const std::vector<Column>& columns() const { return columns_; }
    // Shows no rows until the next reload.
    void setDataset(engine::Dataset* dataset);
    engine::Dataset* dataset() const { return dataset_; }
    // The field a column shows; null when the dataset is closed or has no such field.
    engine::Field* fieldAt(int column) const;
    // Rows the dataset really had at the view's positions at the last reload (the row being
    // inserted included).
    int datasetRows() const { return datasetRows_; }

    void setTitleFont(const QFont& font);
    const QFont& titleFont() const { return titleFont_; }
    void setTitleTextColor(const QColor& color) { titleText_ = color; }
    const QColor& titleTextColor() const { return titleText_; }

    // Everything may have changed (scrolling, refresh, open, post): counts the dataset's rows once
    // and tells the view, with a reset when the number of rows changed.
    void reload();
    // Fields of one row changed.
    void rowChanged(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<Column> columns_;
    engine::Dataset* dataset_ = nullptr;
    int datasetRows_ = 0;
    int shownRows_ = 0;
    QFont titleFont_;
    QColor titleText_ = Qt::white;
};

}  // namespace woning::ui
