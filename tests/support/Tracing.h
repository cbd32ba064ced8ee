#pragma once

#include "engine/Database.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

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

// The texts of the statements started on one connection while it lives that contain one of the
// given parts (every statement when none is given); the trace stops with it.
class StatementsStarted {
public:
    explicit StatementsStarted(engine::Database& db, std::initializer_list<std::string_view> containing = {})
        : db_(db), parts_(containing) {
        db_.traceStatements([this](std::string_view sql) {
            if (matches(sql)) texts_.emplace_back(sql);
        });
    }
    ~StatementsStarted() { db_.traceStatements({}); }
    StatementsStarted(const StatementsStarted&) = delete;
    StatementsStarted& operator=(const StatementsStarted&) = delete;

    const std::vector<std::string>& texts() const { return texts_; }

private:
    bool matches(std::string_view sql) const {
        if (parts_.empty()) return true;
        for (std::string_view part : parts_)
            if (sql.find(part) != std::string_view::npos) return true;
        return false;
    }

    engine::Database& db_;
    std::vector<std::string_view> parts_;
    std::vector<std::string> texts_;
};

// The statements an action starts on the connection that contain one of the parts.
inline std::vector<std::string> statementsRunBy(engine::Database& db, const std::function<void()>& action,
                                                std::initializer_list<std::string_view> containing = {}) {
    StatementsStarted started(db, containing);
    action();
    return started.texts();
}

}  // namespace woning::testing
