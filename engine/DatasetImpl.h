#pragma once

#include "engine/Dataset.h"
#include "engine/DatasetCursor.h"
#include "engine/DatasetLink.h"
#include "engine/TableAccess.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace woning::engine {

// What a Dataset holds besides its fields, shared by the files that implement it: Dataset.cpp
// (open, close, edits), DatasetNavigation.cpp (moves and key searches), DatasetLink.cpp (the
// master link) and DatasetRecordBuffer.cpp (the record buffer).
struct Dataset::Impl {
    std::shared_ptr<Database> db;
    std::unique_ptr<detail::TableAccess> table;
    std::unique_ptr<detail::RowCursor> cursor;
    std::vector<std::string> orderColumns;
    std::vector<Value> buffer;
    std::vector<Value> keyBuffer;
    std::vector<bool> keyAssigned;
    DatasetState stateBeforeSetKey = DatasetState::Browse;
    bool modified = false;
    bool bof = true;
    bool eof = true;
    bool autoFields = false;
    std::vector<DataSource*> sources;
    DataSource* master = nullptr;
    std::string masterField;
    std::unique_ptr<detail::DatasetLink> masterLink;
    Value linkValue;
    // Set while the rows are not read yet (see deferRead); only ever in browse. The dataset
    // stands on the row with rowid `at` while it exists, else on the first row of `firstIn`: the
    // order it was in when the read was deferred, which an index change before the read keeps.
    struct DeferredRead {
        std::vector<std::string> firstIn;
        std::optional<std::int64_t> at;
    };
    std::optional<DeferredRead> deferred;
};

}  // namespace woning::engine
