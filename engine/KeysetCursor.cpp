#include "engine/DatasetCursor.h"

#include <vector>

namespace woning::engine::detail {

namespace {

// Rows are ordered by the index columns k1..kn and then the row key, as SQLite sorts them (and a
// server is told to): NULL before every value. "After the current row" is the lexicographic comparison on that order,
// written out so that NULL keys take their place instead of dropping out as row values would.
// A bound on k1 alone (k1 >= v1, k1 <= v1, k1 IS NULL) lets the backend seek in the index, so a move
// costs a look-up and a scan over the rows that share k1, not over the table.
class KeysetCursor : public RowCursor {
public:
    struct Unpositioned {};
    KeysetCursor(TableAccess& table, Unpositioned) : table_(table) {}
    KeysetCursor(TableAccess& table, std::optional<std::int64_t> at) : table_(table) {
        // Its number in the order is not known; position() counts it when asked.
        if (!at || !take(table_.rowByRowid(*at), Unknown)) first();
    }

    const Row* current() const override { return current_ ? &*current_ : nullptr; }

    // On an empty table (perhaps emptied by another program) the cursor has no row any more.
    bool first() override { return take(fetch("", false), 0) || clear(); }
    bool last() override { return take(fetch("", true), Unknown) || clear(); }

    bool next() override {
        if (!current_) return false;
        return take(neighbour(*current_, true), position_ >= 0 ? position_ + 1 : Unknown);
    }
    bool prior() override {
        if (!current_) return false;
        return take(neighbour(*current_, false), position_ > 0 ? position_ - 1 : Unknown);
    }

    bool moveTo(int row) override {
        if (row < 0) return false;
        Statement& st = table_.statement("SELECT " + table_.selectList() + " FROM " + table_.quotedTable() +
                                         table_.orderBy(false) + " LIMIT 1 OFFSET ?1");
        st.bind(1, Value(std::int64_t{row}));
        return take(table_.fetchOne(st), row);
    }

    int count() override {
        Statement& st = table_.statement("SELECT COUNT(*) FROM " + table_.quotedTable());
        st.step();
        auto n = std::get<std::int64_t>(st.column(0));
        st.reset();
        return static_cast<int>(n);
    }

    int position() override {
        if (!current_) return -1;
        if (position_ == Unknown) {
            Statement& st =
                table_.statement("SELECT COUNT(*) FROM " + table_.quotedTable() + " WHERE " + comparison(false, 0));
            bindKeys(st, *current_);
            st.step();
            position_ = static_cast<int>(std::get<std::int64_t>(st.column(0)));
            st.reset();
        }
        return position_;
    }

    const Row* rowAt(int row) override {
        if (row < 0) return nullptr;
        if (current_ && position_ == row) return &*current_;
        int offset = row - windowStart_;
        if (offset < 0 || offset >= static_cast<int>(window_.size())) {
            loadWindow(row - row % WindowSize);
            offset = row - windowStart_;
            if (offset < 0 || offset >= static_cast<int>(window_.size())) return nullptr;
        }
        return &window_[offset];
    }

    bool locate(const KeyValues& key) override { return take(table_.findFirst(key, std::nullopt), Unknown); }

    void reload(std::optional<std::int64_t> rowid) override {
        window_.clear();
        std::optional<Row> previous = current_;
        if (rowid) {
            if (auto row = table_.rowByRowid(*rowid)) {
                // The row may have moved in the index order, so its number is no longer known.
                current_ = std::move(row);
                position_ = Unknown;
                return;
            }
        }
        if (previous && (take(neighbour(*previous, true), Unknown) || take(neighbour(*previous, false), Unknown)))
            return;
        first();
    }

    void written(std::int64_t rowid) override {
        window_.clear();
        current_ = table_.rowByRowid(rowid);
        position_ = Unknown;
    }

    void removedCurrent() override {
        window_.clear();
        if (!current_) return;
        Row removed = std::move(*current_);
        int position = position_;
        current_.reset();
        if (take(neighbour(removed, true), position)) return;
        take(neighbour(removed, false), position > 0 ? position - 1 : Unknown);
    }

    void replaceCurrent(Row row) override {
        window_.clear();
        current_ = std::move(row);
    }

private:
    static constexpr int Unknown = -2;
    static constexpr int WindowSize = 64;

    bool clear() {
        current_.reset();
        position_ = -1;
        return false;
    }

    bool take(std::optional<Row> row, int position) {
        if (!row) return false;
        current_ = std::move(row);
        position_ = position;
        return true;
    }

    std::optional<Row> fetch(const std::string& where, bool descending) {
        Statement& st = table_.statement("SELECT " + table_.selectList() + " FROM " + table_.quotedTable() + where +
                                         table_.orderBy(descending) + " LIMIT 1");
        return table_.fetchOne(st);
    }

    std::optional<Row> fetchAround(const Row& from, const std::string& where, bool descending) {
        Statement& st = table_.statement("SELECT " + table_.selectList() + " FROM " + table_.quotedTable() + where +
                                         table_.orderBy(descending) + " LIMIT 1");
        bindKeys(st, from);
        return table_.fetchOne(st);
    }

    // The exact comparison "row after (forward) or before the keys :K1..:Kn, :R", from key i on.
    std::string comparison(bool forward, std::size_t i) const {
        const auto& columns = table_.orderColumns();
        if (i == columns.size()) return table_.rowKey() + (forward ? " > :R" : " < :R");
        std::string k = table_.quote(columns[i]);
        std::string v = ":K" + std::to_string(i + 1);
        std::string beyond =
            forward ? "(CASE WHEN " + v + " IS NULL THEN " + k + " IS NOT NULL ELSE " + k + " > " + v + " END)"
                    : "(CASE WHEN " + v + " IS NULL THEN 1 = 0 ELSE (" + k + " IS NULL OR " + k + " < " + v + ") END)";
        return "(" + beyond + " OR (" + k + table_.same() + v + " AND " + comparison(forward, i + 1) + "))";
    }

    std::optional<Row> neighbour(const Row& from, bool forward) {
        const auto& columns = table_.orderColumns();
        std::string exact = comparison(forward, 0);
        if (columns.empty()) return fetchAround(from, " WHERE " + exact, !forward);
        std::string k1 = table_.quote(columns[0]);
        bool nullKey = isNull(from.keys[0]);
        if (forward) {
            if (!nullKey) return fetchAround(from, " WHERE " + k1 + " >= :K1 AND " + exact, false);
            if (auto row = fetchAround(from, " WHERE " + k1 + " IS NULL AND " + exact, false)) return row;
            return fetch(" WHERE " + k1 + " IS NOT NULL", false);
        }
        if (nullKey) return fetchAround(from, " WHERE " + k1 + " IS NULL AND " + exact, true);
        if (auto row = fetchAround(from, " WHERE " + k1 + " <= :K1 AND " + exact, true)) return row;
        return fetch(" WHERE " + k1 + " IS NULL", true);
    }

    void bindKeys(Statement& st, const Row& from) const {
        for (std::size_t i = 0; i < from.keys.size(); ++i) {
            std::string name = ":K" + std::to_string(i + 1);
            if (st.hasParameter(name)) st.bind(name, from.keys[i]);
        }
        if (st.hasParameter(":R")) st.bind(":R", Value(from.rowid));
    }

    void loadWindow(int start) {
        Statement& st = table_.statement("SELECT " + table_.selectList() + " FROM " + table_.quotedTable() +
                                         table_.orderBy(false) + " LIMIT ?1 OFFSET ?2");
        st.bind(1, Value(std::int64_t{WindowSize}));
        st.bind(2, Value(std::int64_t{start}));
        window_.clear();
        while (st.step()) window_.push_back(table_.readRow(st));
        st.reset();
        windowStart_ = start;
    }

    TableAccess& table_;
    std::optional<Row> current_;
    int position_ = -1;
    std::vector<Row> window_;
    int windowStart_ = 0;
};

}  // namespace

std::unique_ptr<RowCursor> makeKeysetCursor(TableAccess& table, std::optional<std::int64_t> at) {
    return std::make_unique<KeysetCursor>(table, at);
}

std::unique_ptr<RowCursor> makeUnpositionedKeysetCursor(TableAccess& table) {
    return std::make_unique<KeysetCursor>(table, KeysetCursor::Unpositioned{});
}

}  // namespace woning::engine::detail
