#pragma once

#include "engine/TableAccess.h"

#include <memory>
#include <optional>

namespace woning::engine::detail {

// Where a dataset stands among its rows, in index order. Moves return false and keep the position
// when there is no row to go to.
class RowCursor {
public:
    virtual ~RowCursor() = default;

    virtual const Row* current() const = 0;
    virtual bool first() = 0;
    virtual bool last() = 0;
    virtual bool next() = 0;
    virtual bool prior() = 0;
    virtual bool moveTo(int row) = 0;
    virtual int count() = 0;
    virtual int position() = 0;  // 0-based; -1 without rows
    // A row by position without moving; nullptr out of range. Valid until the next call.
    virtual const Row* rowAt(int row) = 0;
    // Goes to the first row holding the key values; false keeps the position.
    virtual bool locate(const KeyValues& key) = 0;
    // Re-reads the rows and stays on the row with that rowid while it exists, else on a neighbour.
    virtual void reload(std::optional<std::int64_t> rowid) = 0;
    // After the row with that rowid was written (inserted or updated): it becomes current.
    virtual void written(std::int64_t rowid) = 0;
    // After the current row was deleted: a neighbour becomes current (the next, else the prior).
    virtual void removedCurrent() = 0;
    // The current row re-read from the table (the values of other programs' writes).
    virtual void replaceCurrent(Row row) = 0;
};

// The rows of one master value (WHERE column = value), all loaded: a client's few rows. The cursor
// stands on the row with rowid `at` when given and among them, else on the first.
std::unique_ptr<RowCursor> makeLinkedCursor(TableAccess& table, std::string linkColumn, Value linkValue,
                                            std::optional<std::int64_t> at = std::nullopt);

// A table that is never read whole: only the current row is held, moves are single-row
// look-ups along the index, counts are SQL. Positions by number cost an OFFSET scan and are
// meant for small tables (a lookup list of codes). The cursor stands on the row with rowid `at`
// when given and still there (one look-up), else on the first.
std::unique_ptr<RowCursor> makeKeysetCursor(TableAccess& table, std::optional<std::int64_t> at = std::nullopt);
// The same cursor standing nowhere, nothing read: for a key search that positions it.
std::unique_ptr<RowCursor> makeUnpositionedKeysetCursor(TableAccess& table);

}  // namespace woning::engine::detail
