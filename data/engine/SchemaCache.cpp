/*
 * Answers questions about the tables, indexes and columns of a SQLite database from memory, asking
 * SQLite only the first time something is needed. check() compares the database's schema version
 * with the remembered one and drops all cached answers when they differ; the look-ups do not call
 * it, so a caller runs it before relying on them. table() and index() turn a name in any ASCII
 * case into the spelling the database stores, and orderColumnsFor() combines the look-ups to find
 * the columns that order a dataset.
 */
#include "data/engine/SchemaCache.h"

#include "data/engine/Errors.h"
#include "data/engine/Field.h"
#include "data/engine/Text.h"

#include <algorithm>
#include <cstdlib>

namespace woning::engine::detail {

namespace {

// SQLite compares names without regard to ASCII case only, and so do we.
std::string folded(std::string_view name) { return text::lower(name); }

}  // namespace

void SchemaCache::check() {
    std::int64_t version = 0;
    {
        Statement st = db_.prepareCached("PRAGMA schema_version");
        if (st.step()) version = std::get<std::int64_t>(st.column(0));
    }
    // An empty version_ never matches, so after a change seen inside a transaction each check
    // clears again until one runs outside it.
    if (version_ && *version_ == version) return;
    // Nothing is reloaded here; the next look-up does that. References handed out earlier by
    // columns() and indexColumns() end with the clearing.
    namesLoaded_ = false;
    tables_.clear();
    indexes_.clear();
    columns_.clear();
    indexColumns_.clear();
    // A version read inside a transaction may be one of our own changes that is rolled back
    // later, after which another connection's change can bring the same number with another
    // schema: such a version is not kept, so the next check reads the schema again.
    version_ = db_.inTransaction() ? std::nullopt : std::optional<std::int64_t>(version);
}

void SchemaCache::loadNames() {
    if (namesLoaded_) return;
    Statement st = db_.prepareCached("SELECT type, name FROM sqlite_master WHERE type IN ('table', 'index')");
    while (st.step()) {
        std::string type = std::get<std::string>(st.column(0));
        std::string name = std::get<std::string>(st.column(1));
        auto& names = type == "table" ? tables_ : indexes_;
        // std::move only casts here: the text leaves name inside emplace, after folded(name) has
        // built the key, so the order of the arguments does not matter.
        names.emplace(folded(name), std::move(name));
    }
    namesLoaded_ = true;
}

std::optional<std::string> SchemaCache::table(std::string_view name) {
    loadNames();
    auto it = tables_.find(folded(name));
    if (it == tables_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> SchemaCache::index(std::string_view name) {
    loadNames();
    auto it = indexes_.find(folded(name));
    if (it == indexes_.end()) return std::nullopt;
    return it->second;
}

// The list is kept under the name as given, and the reference points into the cache, so it must
// not be held across check(). A name SQLite does not know gives no rows, and that empty list is
// cached too.
const std::vector<Database::ColumnInfo>& SchemaCache::columns(const std::string& table) {
    auto it = columns_.find(table);
    if (it != columns_.end()) return it->second;
    // PRAGMA arguments cannot be bound; the table-valued form takes the name as a parameter.
    Statement st = db_.prepareCached("SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid");
    st.bind(1, Value(table));
    std::vector<Database::ColumnInfo> columns;
    while (st.step()) {
        Database::ColumnInfo info;
        info.name = std::get<std::string>(st.column(0));
        Value type = st.column(1);
        // A column without a text type leaves declaredType as it was constructed.
        if (auto* text = std::get_if<std::string>(&type)) info.declaredType = *text;
        // pk is 0 for a column outside the primary key and otherwise its place in the key, counted
        // from 1.
        info.primaryKeyPosition = static_cast<int>(std::get<std::int64_t>(st.column(2)));
        columns.push_back(std::move(info));
    }
    return columns_.emplace(table, std::move(columns)).first->second;
}

// An index with an expression throws before anything is stored, so asking again gives the same
// error and not a partial list.
const std::vector<std::string>& SchemaCache::indexColumns(const std::string& index) {
    auto it = indexColumns_.find(index);
    if (it != indexColumns_.end()) return it->second;
    Statement st = db_.prepareCached("SELECT name FROM pragma_index_info(?1) ORDER BY seqno");
    st.bind(1, Value(index));
    std::vector<std::string> columns;
    while (st.step()) {
        Value name = st.column(0);
        // An expression index has no column name; it cannot order a dataset.
        if (!std::holds_alternative<std::string>(name))
            throw EngineError("Index " + index + " bevat een expressie in plaats van een veld");
        columns.push_back(std::get<std::string>(name));
    }
    return indexColumns_.emplace(index, std::move(columns)).first->second;
}

// An empty index name means the primary key; a table that declares none gives an empty list.
std::vector<std::string> SchemaCache::orderColumnsFor(const std::string& table, const std::string& indexName) {
    if (indexName.empty()) {
        std::vector<const Database::ColumnInfo*> key;
        for (const auto& column : columns(table))
            if (column.primaryKeyPosition > 0) key.push_back(&column);
        // columns() follows the table's order, which may differ from the key's. For a table (a, b)
        // with PRIMARY KEY (b, a), a has position 2 and b position 1, so the result is b, a.
        std::sort(key.begin(), key.end(),
                  [](auto* a, auto* b) { return a->primaryKeyPosition < b->primaryKeyPosition; });
        std::vector<std::string> names;
        for (auto* column : key) names.push_back(column->name);
        return names;
    }
    // Indexes are looked up under the table's name, two underscores and their own name: table
    // orders with index date needs orders__date. index() ignores case and returns the stored
    // spelling.
    auto found = index(table + "__" + indexName);
    if (!found) throw EngineError("Index " + indexName + " van tabel " + table + " bestaat niet");
    return indexColumns(*found);
}

FieldDef SchemaCache::fieldForColumn(const Database::ColumnInfo& column) {
    FieldDef def;
    def.name = column.name;
    const std::string type = text::upper(column.declaredType);
    // The type is matched by parts of its name and the first hit wins, so the order of the tests
    // counts: BIGINT becomes Integer, DATETIME becomes Date, and a type that matches nothing, or
    // is empty, becomes Text.
    if (type.find("INT") != std::string::npos) {
        def.kind = FieldKind::Integer;
    } else if (type.find("DATE") != std::string::npos) {
        def.kind = FieldKind::Date;
    } else if (type.find("REAL") != std::string::npos || type.find("FLOA") != std::string::npos ||
               type.find("DOUB") != std::string::npos || type.find("NUM") != std::string::npos ||
               type.find("DEC") != std::string::npos) {
        def.kind = FieldKind::Number;
    } else {
        def.kind = FieldKind::Text;
        auto open = type.find('(');
        // atoi stops at the first character that is not a digit, so VARCHAR(30) gives 30. Without
        // a parenthesis the size keeps its default.
        if (open != std::string::npos) def.size = std::atoi(type.c_str() + open + 1);
    }
    def.alignment = def.kind == FieldKind::Text ? Alignment::Left : Alignment::Right;
    return def;
}

}  // namespace woning::engine::detail
