#pragma once

#include "host/ClientList.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

namespace woning::engine {
class Database;
}

namespace woning::host {

// The clients of the suite's database as a table (ID, name, partner, fiscal partner). Rows are
// read in pages as the view scrolls (canFetchMore/fetchMore), so a database with many clients
// opens as fast as one with a few.
class ClientListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { IdColumn, NameColumn, PartnerColumn, FiscalPartnerColumn, ColumnCount };
    static constexpr int PageSize = 256;

    explicit ClientListModel(std::shared_ptr<engine::Database> db, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The client of a row, or nullptr outside the rows read so far.
    const ClientRow* clientAt(int row) const;
    // Lists only the clients that match search (readClients), from the first page again; an empty
    // search lists all. Also reads the table again after a client was added, changed or deleted.
    void setSearch(const QString& search);
    const QString& search() const { return search_; }

signals:
    // Reading the next page failed; the list stays as it is and reads no further.
    void loadFailed(const QString& message);

private:
    std::shared_ptr<engine::Database> db_;
    std::vector<ClientRow> rows_;
    QString search_;
    bool atEnd_ = false;
};

}  // namespace woning::host
