#pragma once

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace woning::engine::detail {

// One stored row as a dataset sees it.
struct Row {
    std::int64_t rowid = 0;
    std::vector<Value> values;  // per field index, in the field's kind; calculated fields stay null
    std::vector<Value> keys;    // the order columns as stored, for keyset navigation
    std::vector<Value> stored;  // the stored fields as read, in TableAccess order: what a post
                                // finds again unless another connection wrote the row since
};

// A column name with the value it must hold (IS comparison, so a null key finds null columns).
using KeyValues = std::vector<std::pair<std::string, Value>>;

// The SQL side of a dataset: its table, the declared stored fields, the order of the current
// index, and prepared statements (one per distinct text, reused). Rows are always read with the
// row key (SQLite's rowid, a server table's rowid or identity column), which identifies a row for
// updates and deletes whatever the table's key.
class TableAccess {
public:
    // fields: every field of the dataset (calculated ones are skipped); orderColumns: the index's
    // columns, empty for rowid order. shownName: the table as the module names it, for messages
    // (a server keeps its names in lower case); empty for the table's own name.
    TableAccess(std::shared_ptr<Database> db, std::string table, const std::vector<std::unique_ptr<Field>>& fields,
                std::vector<std::string> orderColumns, std::string shownName = {});

    Database& database() { return *db_; }
    const std::string& table() const { return table_; }
    const std::string& shownName() const { return shownName_; }
    const std::vector<std::string>& orderColumns() const { return orderColumns_; }

    // "rowid, <stored fields>, <order columns>" and the matching FROM/ORDER BY pieces.
    const std::string& selectList() const { return selectList_; }
    std::string orderBy(bool descending) const;
    // " col" with the backend's NULL order for a column that may hold NULL.
    std::string orderColumn(const std::string& column, bool descending) const;
    std::string quotedTable() const { return quote(table_); }
    // A name in the backend's form; the row key column; the null-safe equality (" IS ").
    std::string quote(std::string_view name) const { return quoteIdentifier(name, dialect()); }
    const std::string& rowKey() const { return rowKey_; }
    const char* same() const { return dialect().same; }
    const backend::Dialect& dialect() const { return db_->dialect(); }

    // A statement of the connection's cache, kept by this table access while it lives (so that no
    // other user of the same text resets it under us); reset with its bindings cleared.
    Statement& statement(const std::string& sql);
    // Reads the current result row of a statement that selects selectList().
    Row readRow(const Statement& st) const;
    // Steps once and reads the row, or nullopt when the statement has no (more) rows.
    std::optional<Row> fetchOne(Statement& st) const;

    std::optional<Row> rowByRowid(std::int64_t rowid);
    // The first row in index order whose columns hold the key values, within an optional link
    // (column = value).
    std::optional<Row> findFirst(const KeyValues& key, const std::optional<std::pair<std::string, Value>>& link);

    // The rowid of the first row in the given order (columns ascending, then rowid), within an
    // optional link (column = value); nullopt without rows.
    std::optional<std::int64_t> firstRowid(const std::vector<std::string>& order,
                                           const std::optional<std::pair<std::string, Value>>& link);

    // Begins the transaction of one write of this table unless the connection is in one already.
    // A refusal at the start is named as the write's own would be, table and all.
    void beginWrite(std::optional<Transaction>& transaction, bool inserting);
    // Writes. insert returns the new rowid.
    std::int64_t insert(const std::vector<Value>& buffer);
    // Writes the buffer over the row as it was read (asRead), only while the row still holds
    // what was read: Written, or Changed / Removed when another connection wrote or deleted it
    // since, in which case nothing is written.
    enum class UpdateResult { Written, Changed, Removed };
    UpdateResult update(const Row& asRead, const std::vector<Value>& buffer);
    // Deletes the row as it was read, on the same terms: Written when it is gone, Changed or
    // Removed (nothing deleted) when another connection wrote or deleted it since.
    UpdateResult remove(const Row& asRead);

private:
    std::string asReadCondition(const Row& asRead, int first) const;
    void bindAsRead(Statement& st, const Row& asRead, int first) const;
    UpdateResult writeResult(const Row& asRead);
    void requireNoBlobs(const Row& asRead);

    std::shared_ptr<Database> db_;
    std::string table_;
    std::string shownName_;
    std::vector<std::string> orderColumns_;
    // Stored fields: field index, column name, kind.
    struct StoredField {
        int fieldIndex;
        std::string column;
        FieldKind kind;
    };
    std::vector<StoredField> stored_;
    std::size_t fieldCount_ = 0;
    std::string selectList_;
    std::string rowKey_;
    std::vector<std::string> notNull_;  // the order columns declared NOT NULL
    std::map<std::string, Statement> statements_;
};

// The value a field of the given kind holds for a stored value. A stored value that does not read
// as the kind is kept as stored, so that it is shown and written back unchanged, never lost.
Value fromStorage(const Value& stored, FieldKind kind);

}  // namespace woning::engine::detail
