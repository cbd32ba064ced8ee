#pragma once

#include "data/engine/Database.h"

namespace woning::testing {

// Counts the rows that statements on one connection return while it lives; the count stops with
// it, however the test ends.
class RowsRead {
public:
    explicit RowsRead(engine::Database& db) : db_(db) {
        db_.traceRows([this] { ++count_; });
    }
    ~RowsRead() { db_.traceRows({}); }
    RowsRead(const RowsRead&) = delete;
    RowsRead& operator=(const RowsRead&) = delete;

    int count() const { return count_; }
    void restart() { count_ = 0; }

private:
    engine::Database& db_;
    int count_ = 0;
};

}  // namespace woning::testing
