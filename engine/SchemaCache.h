#pragma once

#include "engine/Database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace woning::engine {
struct FieldDef;
}

namespace woning::engine::detail {

// The tables, columns and indexes of one connection's database as far as they were asked for:
// read from the schema on first use and kept while the schema stays as it was. Every schema
// change, by any connection, moves the backend's schema version, so one look at that number
// tells whether what is kept still holds.
//
// An operation calls check() once and then looks up what it needs; the look-ups answer from what
// is kept without checking again. References returned stay valid until the next check().
class SchemaCache {
public:
    explicit SchemaCache(Database& db) : db_(db) {}

    // Forgets everything when the schema version moved since the last check (one small statement).
    void check();

    // The real name of a table or index, matched without regard to (ASCII) case.
    std::optional<std::string> table(std::string_view name);
    std::optional<std::string> index(std::string_view name);
    // The columns of a table (real name), in table order; empty for a name that is no table.
    const std::vector<Database::ColumnInfo>& columns(const std::string& table);
    // The columns of an index (real name), in key order. Throws EngineError for an expression index.
    const std::vector<std::string>& indexColumns(const std::string& index);
    // The column that identifies a row of the table (real name): rowid on SQLite.
    const std::string& rowKeyColumn(const std::string& table);

    // The order and key of a dataset on the table (real name): the columns of its named index, or
    // of its primary key when the name is empty (none for a table without one, which then goes by
    // rowid). The index "Index_Woning" of table Woning is the index Woning__Index_Woning;
    // one that does not exist throws EngineError.
    std::vector<std::string> orderColumnsFor(const std::string& table, const std::string& indexName);

    // The field a column of a table without declared fields gets: its kind from the declared type,
    // a text's size from the "(n)" after it.
    static FieldDef fieldForColumn(const Database::ColumnInfo& column);

    // The columns of the table's index "TABLE__NAME" as orderColumnsFor gives them; nullptr
    // for an empty name or an index that is not there.
    const std::vector<std::string>* indexOrder(const std::string& table, std::string_view indexName);

private:
    // Names are found without regard to (ASCII) case, and without a folded copy of the name.
    struct FoldedHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const;
    };
    struct FoldedEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using Names = std::unordered_map<std::string, std::string, FoldedHash, FoldedEqual>;

    void loadNames();
    const std::string* findIndex(std::string_view name);

    Database& db_;
    std::optional<std::int64_t> version_;
    bool namesLoaded_ = false;
    Names tables_;
    Names indexes_;
    std::string indexName_;  // "TABLE__NAME" of the last index looked for, kept for its buffer
    std::unordered_map<std::string, std::vector<Database::ColumnInfo>> columns_;
    std::unordered_map<std::string, std::vector<std::string>> indexColumns_;
    std::unordered_map<std::string, std::string> rowKeys_;
};

}  // namespace woning::engine::detail
