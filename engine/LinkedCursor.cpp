/*
 * Reads the rows of a table whose link column equals one value into memory in one go, then moves
 * over that copy by index. Moves, counts and rowAt touch only the copy; locate, reload and written
 * go back to the table. Every load can shift the indexes, so the position is then found again by
 * rowid. current_ is -1 exactly when there are no rows, which the methods that change rows_ must
 * keep so.
 */
#include "engine/DatasetCursor.h"

#include <algorithm>
#include <vector>

namespace woning::engine::detail {

namespace {

class LinkedCursor : public RowCursor {
public:
    LinkedCursor(TableAccess& table, std::string linkColumn, Value linkValue, std::optional<std::int64_t> at)
        : table_(table), linkColumn_(std::move(linkColumn)), linkValue_(std::move(linkValue)) {
        load();
        int index = at ? indexOf(*at) : -1;
        current_ = index >= 0 ? index : rows_.empty() ? -1 : 0;
    }

    // The pointer leads into rows_, so it does not outlive a reload or a removal.
    const Row* current() const override { return current_ >= 0 ? &rows_[current_] : nullptr; }
    bool first() override { return moveTo(0); }
    bool last() override { return moveTo(static_cast<int>(rows_.size()) - 1); }
    bool next() override { return moveTo(current_ + 1); }
    bool prior() override { return current_ > 0 && moveTo(current_ - 1); }
    // A refused move leaves the position as it was: next() on the last row returns false and
    // current() still gives that row.
    bool moveTo(int row) override {
        if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
        current_ = row;
        return true;
    }
    int count() override { return static_cast<int>(rows_.size()); }
    int position() override { return current_; }
    const Row* rowAt(int row) override {
        return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[row] : nullptr;
    }

    bool locate(const KeyValues& key) override {
        auto found = table_.findFirst(key, std::make_pair(linkColumn_, linkValue_));
        if (!found) return false;
        int index = indexOf(found->rowid);
        if (index < 0) {
            // Written by another program since the load: take the rows as they are now.
            reload(found->rowid);
            // The row can vanish or change its link between the search and the reload; the cursor
            // then stands on a neighbouring row, or on none, and the answer is false.
            return indexOf(found->rowid) >= 0;
        }
        current_ = index;
        return true;
    }

    void reload(std::optional<std::int64_t> rowid) override {
        int previous = current_;
        load();
        int index = rowid ? indexOf(*rowid) : -1;
        // Without the wanted row the cursor keeps its index as far as it can: at index 4 with
        // three rows left it goes to 2.
        if (index < 0 && !rows_.empty()) index = std::clamp(previous, 0, static_cast<int>(rows_.size()) - 1);
        current_ = index;
    }

    void written(std::int64_t rowid) override { reload(rowid); }

    void removedCurrent() override {
        if (current_ < 0) return;
        // The row after the removed one slides into current_; only removing the last row needs a
        // step back, and from a single row that gives -1.
        rows_.erase(rows_.begin() + current_);
        if (current_ >= static_cast<int>(rows_.size())) current_ = static_cast<int>(rows_.size()) - 1;
    }

    void replaceCurrent(Row row) override {
        if (current_ >= 0) rows_[current_] = std::move(row);
    }

private:
    void load() {
        // A null link value selects nothing, as = is not true for NULL.
        Statement& st = table_.statement("SELECT " + table_.selectList() + " FROM " + table_.quotedTable() + " WHERE " +
                                         table_.quote(linkColumn_) + " = ?1" + table_.orderBy(false));
        st.bind(1, linkValue_);
        // Filled apart from rows_, so that a read that throws leaves the old rows and position
        // matching.
        std::vector<Row> rows;
        while (st.step()) rows.push_back(table_.readRow(st));
        st.reset();
        rows_ = std::move(rows);
    }

    int indexOf(std::int64_t rowid) const {
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].rowid == rowid) return static_cast<int>(i);
        return -1;
    }

    TableAccess& table_;
    std::string linkColumn_;
    Value linkValue_;
    std::vector<Row> rows_;
    int current_ = -1;
};

}  // namespace

std::unique_ptr<RowCursor> makeLinkedCursor(TableAccess& table, std::string linkColumn, Value linkValue,
                                            std::optional<std::int64_t> at) {
    return std::make_unique<LinkedCursor>(table, std::move(linkColumn), std::move(linkValue), at);
}

}  // namespace woning::engine::detail
