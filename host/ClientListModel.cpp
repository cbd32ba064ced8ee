/*
 * Keeps one stretch of clients in rows_, sorted by ID, and lengthens it a page at a time at either
 * end. fetchMore reads on from the last row's ID, or from startAfter_ when no rows are held;
 * fetchEarlier reads back from the first row's ID. atEnd_ and atStart_ close a direction once a
 * page comes back short or a read fails. setSearch, showAround and reload reset the model to begin
 * a new stretch. Database reads run outside the begin and end calls to the view, so a read that
 * throws leaves no insert or reset open.
 */
#include "host/ClientListModel.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>

namespace woning::host {

ClientListModel::ClientListModel(std::shared_ptr<engine::Database> db, QObject* parent)
    : QAbstractTableModel(parent), db_(std::move(db)) {}

// A table's cells have no children, so a valid parent has no rows; Qt asks for the table itself
// with an invalid parent.
int ClientListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ClientListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ClientListModel::data(const QModelIndex& index, int role) const {
    // An invalid index has row -1, for which clientAt gives nullptr.
    const ClientRow* client = clientAt(index.row());
    if (!client || !index.isValid()) return {};
    if (role == Qt::TextAlignmentRole && index.column() == IdColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case IdColumn: return QVariant::fromValue<qlonglong>(client->id);
    case NameColumn: return QString::fromStdString(client->name);
    case PartnerColumn: return QString::fromStdString(client->partnerName);
    case FiscalPartnerColumn: return client->fiscalPartner ? tr("ja") : tr("nee");
    default: return {};
    }
}

QVariant ClientListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case IdColumn: return tr("ID");
    case NameColumn: return tr("Naam");
    case PartnerColumn: return tr("Partner");
    case FiscalPartnerColumn: return tr("Fiscaal partner");
    default: return {};
    }
}

bool ClientListModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !atEnd_; }

void ClientListModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || atEnd_) return;
    std::vector<ClientRow> page;
    try {
        page = readClients(*db_, rows_.empty() ? startAfter_ : rows_.back().id, PageSize,
                           search_.trimmed().toStdString());
    } catch (const std::exception& e) {
        // Qt calls this from its own event handling, which no exception may cross.
        atEnd_ = true;
        emit loadFailed(QString::fromStdString(e.what()));
        return;
    }
    // A short page proves the end. With exactly 512 matches the second page is still full, so a
    // third, empty read is what sets atEnd_.
    if (static_cast<int>(page.size()) < PageSize) atEnd_ = true;
    if (page.empty()) return;
    const int first = static_cast<int>(rows_.size());
    // Qt takes the first and last new row, both inclusive: 256 rows held and 10 read gives 256 to
    // 265. An empty page would make that range invalid, hence the return above.
    beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
    rows_.insert(rows_.end(), page.begin(), page.end());
    endInsertRows();
}

void ClientListModel::setSearch(const QString& search) {
    beginResetModel();
    // Kept as given; the reads trim it, so a search of blanks alone lists every client.
    search_ = search;
    rows_.clear();
    atEnd_ = false;
    atStart_ = true;
    startAfter_ = std::numeric_limits<std::int64_t>::min();
    endResetModel();
    // Only after endResetModel, since fetchMore announces an insert of its own and that may not
    // happen inside a reset.
    fetchMore({});
}

// A binary search, which relies on rows_ staying in ID order: pages are added only after the last
// ID or before the first.
int ClientListModel::rowOf(std::int64_t clientId) const {
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), clientId,
                                     [](const ClientRow& row, std::int64_t id) { return row.id < id; });
    return at != rows_.end() && at->id == clientId ? static_cast<int>(at - rows_.begin()) : -1;
}

void ClientListModel::showAround(std::int64_t clientId) {
    const std::string search = search_.trimmed().toStdString();
    std::vector<ClientRow> rows;
    std::vector<ClientRow> from;
    bool failed = false;
    try {
        // Half a page before, so that the client does not stand at the very top and scrolling up
        // from it reads on; a page from it on, as the first read of the list would.
        rows = readClientsBefore(*db_, clientId, PageSize / 2, search);
        // readClients gives IDs above its bound, so clientId - 1 lets the client itself in: for
        // 1000 the bound is 999. At the smallest 64-bit value the subtraction would overflow.
        from = readClients(*db_, clientId == std::numeric_limits<std::int64_t>::min() ? clientId : clientId - 1,
                           PageSize, search);
    } catch (const std::exception& e) {
        failed = true;
        emit loadFailed(QString::fromStdString(e.what()));
    }
    beginResetModel();
    // Each half is measured against what was asked for it: fewer than 128 rows before the client
    // means the list's start is reached, fewer than 256 from it on means its end.
    atStart_ = failed || static_cast<int>(rows.size()) < PageSize / 2;
    atEnd_ = failed || static_cast<int>(from.size()) < PageSize;
    rows.insert(rows.end(), from.begin(), from.end());
    rows_ = std::move(rows);
    endResetModel();
}

int ClientListModel::fetchEarlier() {
    if (atStart_ || rows_.empty()) return 0;
    std::vector<ClientRow> page;
    try {
        page = readClientsBefore(*db_, rows_.front().id, PageSize, search_.trimmed().toStdString());
    } catch (const std::exception& e) {
        // Called from the view's scrolling, which no exception may cross.
        atStart_ = true;
        emit loadFailed(QString::fromStdString(e.what()));
        return 0;
    }
    if (static_cast<int>(page.size()) < PageSize) atStart_ = true;
    if (page.empty()) return 0;
    // The new rows take the numbers from 0, so rows already held move down by the count returned.
    beginInsertRows({}, 0, static_cast<int>(page.size()) - 1);
    rows_.insert(rows_.begin(), page.begin(), page.end());
    endInsertRows();
    return static_cast<int>(page.size());
}

// The first read restarts the stretch and the loop below adds pages until enough rows are held.
// The loop ends because each fetchMore either adds rows or sets atEnd_.
void ClientListModel::reload(int rows) {
    if (atStart_ || rows_.empty()) {
        setSearch(search_);
    } else {
        // From the same first client on; whether clients came before it meanwhile, scrolling up
        // finds out.
        const std::int64_t first = rows_.front().id;
        beginResetModel();
        rows_.clear();
        atEnd_ = false;
        startAfter_ = first == std::numeric_limits<std::int64_t>::min() ? first : first - 1;
        endResetModel();
        fetchMore({});
    }
    while (rowCount() < rows && canFetchMore({})) fetchMore({});
}

// The pointer goes into rows_ and holds only until the next page read or reset, which may move or
// drop the rows.
const ClientRow* ClientListModel::clientAt(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    return &rows_[static_cast<std::size_t>(row)];
}

}  // namespace woning::host
