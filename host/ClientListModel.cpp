/*
 * Feeds a table view with clients, loading them page by page as the view asks for more. The ID of
 * the last loaded row is where the next page starts, so rows_ must stay in ID order. atEnd_ stops
 * the loading after a short page or a failed read, and a new search clears the rows and starts
 * again from the top.
 */
#include "host/ClientListModel.h"

#include <cstdint>
#include <exception>
#include <limits>

namespace woning::host {

ClientListModel::ClientListModel(std::shared_ptr<engine::Database> db, QObject* parent)
    : QAbstractTableModel(parent), db_(std::move(db)) {}

int ClientListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children, hence 0.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ClientListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ClientListModel::data(const QModelIndex& index, int role) const {
    const ClientRow* client = clientAt(index.row());
    // An invalid index has row -1, for which clientAt already gives nullptr.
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
        // The query takes IDs above this value, so the first page starts from the lowest possible
        // number. The search is trimmed only here; blanks alone therefore list everyone.
        page = readClients(*db_, rows_.empty() ? std::numeric_limits<std::int64_t>::min() : rows_.back().id, PageSize,
                           search_.trimmed().toStdString());
    } catch (const std::exception& e) {
        // Qt calls this from its own event handling, which no exception may cross.
        atEnd_ = true;
        emit loadFailed(QString::fromStdString(e.what()));
        return;
    }
    // When the last page happens to be exactly full, the end shows only at the next read, which
    // comes back empty.
    if (static_cast<int>(page.size()) < PageSize) atEnd_ = true;
    if (page.empty()) return;
    const int first = static_cast<int>(rows_.size());
    // The last row is inclusive: 30 new rows after 100 loaded ones are announced as 100 to 129. An
    // empty page has to return before this point, as it has no such range.
    beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
    rows_.insert(rows_.end(), page.begin(), page.end());
    endInsertRows();
}

void ClientListModel::setSearch(const QString& search) {
    beginResetModel();
    search_ = search;
    rows_.clear();
    atEnd_ = false;
    endResetModel();
    // Loads the first page at once, but only after the reset has ended, because row insertions may
    // not be announced inside it.
    fetchMore({});
}

// The pointer goes into rows_ and holds only until the next fetchMore or setSearch, so don't keep
// it.
const ClientRow* ClientListModel::clientAt(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    return &rows_[static_cast<std::size_t>(row)];
}

}  // namespace woning::host
