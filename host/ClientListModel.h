#pragma once

#include "host/ClientList.h"

#include <QAbstractTableModel>

#include <limits>
#include <memory>
#include <vector>

namespace woning::engine {
class Database;
}

namespace woning::host {

// The clients of the suite's database as a table (ID, name, partner, fiscal partner). Rows are
// read in pages as the view scrolls (canFetchMore/fetchMore), so a database with many clients
// opens as fast as one with a few. The rows held are a stretch of the list in ID order: from
// its first client, or (showAround) from near a client further down, with the rows before the
// stretch read a page at a time as the user scrolls up (fetchEarlier).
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
    // The row of the client among the rows read so far, or -1.
    int rowOf(std::int64_t clientId) const;
    // Lists the matching clients around clientId: the page before it and the page from it on, two
    // reads however far down the list it is. The client need not exist or match.
    void showAround(std::int64_t clientId);
    // Whether clients before the first row read are still to be read.
    bool canFetchEarlier() const { return !atStart_; }
    // Reads the page before the first row and puts it in front; the number of rows put there
    // (0 at the list's start or when the read failed, which loadFailed says).
    int fetchEarlier();
    // Reads again what the list shows, after another program changed the table: from the same
    // first client (or the list's start), at least `rows` rows where there are that many.
    void reload(int rows);

signals:
    // Reading a page failed; the list stays as it is and reads no further that way.
    void loadFailed(const QString& message);

private:
    std::shared_ptr<engine::Database> db_;
    std::vector<ClientRow> rows_;
    QString search_;
    bool atEnd_ = false;
    bool atStart_ = true;
    // With no rows read yet, the list's stretch starts after this ID.
    std::int64_t startAfter_ = std::numeric_limits<std::int64_t>::min();
};

}  // namespace woning::host
