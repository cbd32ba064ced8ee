/*
 * Looks up tables, indexes, columns and row keys through maps that are filled from the connection
 * on first request. A caller runs check() first, which empties the maps when the schema version
 * differs. Table and index names are loaded together in one pass, while column lists and row keys
 * are fetched per name. Dataset ordering builds on these look-ups, and field definitions are
 * derived from a column's declared type alone, without touching the cache.
 */
#include "engine/SchemaCache.h"

#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Text.h"

#include <algorithm>
#include <cstdlib>

namespace woning::engine::detail {

// SQLite compares names without regard to ASCII case only, and so do we.
std::size_t SchemaCache::FoldedHash::operator()(std::string_view name) const {
    // Folding each byte before hashing keeps the hash in step with FoldedEqual: "WONING" and
    // "Woning" must land in the same bucket or find() would miss one of them.
    std::size_t hash = 14695981039346656037ull;  // FNV-1a
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(text::lowerAscii(c))) * 1099511628211ull;
    return hash;
}

bool SchemaCache::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
    return text::equalsIgnoreCase(a, b);
}

void SchemaCache::check() {
    const std::int64_t version = db_.connection().schemaVersion();
    // An empty version_ never matches, so the first check and the one after a check inside a
    // transaction both clear everything.
    if (version_ && *version_ == version) return;
    namesLoaded_ = false;
    tables_.clear();
    indexes_.clear();
    columns_.clear();
    indexColumns_.clear();
    rowKeys_.clear();
    // A version read inside a transaction may be one of our own changes that is rolled back
    // later, after which another connection's change can bring the same number with another
    // schema: such a version is not kept, so the next check reads the schema again.
    version_ = db_.inTransaction() ? std::nullopt : std::optional<std::int64_t>(version);
}

void SchemaCache::loadNames() {
    if (namesLoaded_) return;
    for (auto& object : db_.connection().schemaObjects()) {
        auto& names = object.table ? tables_ : indexes_;
        // The key is copied before object.name is moved from. Key and value start out the same;
        // the value is what gives callers the schema's own spelling when they ask in another case.
        std::string key = object.name;
        names.emplace(std::move(key), std::move(object.name));
    }
    // Set last, so that a failed read of the schema is tried again at the next look-up.
    namesLoaded_ = true;
}

std::optional<std::string> SchemaCache::table(std::string_view name) {
    loadNames();
    auto it = tables_.find(name);
    if (it == tables_.end()) return std::nullopt;
    return it->second;
}

const std::string* SchemaCache::findIndex(std::string_view name) {
    loadNames();
    auto it = indexes_.find(name);
    return it == indexes_.end() ? nullptr : &it->second;
}

std::optional<std::string> SchemaCache::index(std::string_view name) {
    if (const std::string* found = findIndex(name)) return *found;
    return std::nullopt;
}

const std::vector<std::string>* SchemaCache::indexOrder(const std::string& table, std::string_view indexName) {
    if (indexName.empty()) return nullptr;
    indexName_.assign(table).append("__").append(indexName);
    const std::string* found = findIndex(indexName_);
    return found ? &indexColumns(*found) : nullptr;
}

const std::vector<Database::ColumnInfo>& SchemaCache::columns(const std::string& table) {
    auto it = columns_.find(table);
    if (it != columns_.end()) return it->second;
    // The key compares with case here, hence the need for the real name. A table without columns
    // is kept as an empty list too. Later insertions may rehash the map but leave references to
    // its elements valid.
    return columns_.emplace(table, db_.connection().tableColumns(table)).first->second;
}

const std::vector<std::string>& SchemaCache::indexColumns(const std::string& index) {
    auto it = indexColumns_.find(index);
    if (it != indexColumns_.end()) return it->second;
    return indexColumns_.emplace(index, db_.connection().indexColumns(index)).first->second;
}

const std::string& SchemaCache::rowKeyColumn(const std::string& table) {
    auto it = rowKeys_.find(table);
    if (it != rowKeys_.end()) return it->second;
    return rowKeys_.emplace(table, db_.connection().rowKeyColumn(table)).first->second;
}

std::vector<std::string> SchemaCache::orderColumnsFor(const std::string& table, const std::string& indexName) {
    if (indexName.empty()) {
        // These pointers refer to the cached column list, which stays put because nothing here
        // calls check().
        std::vector<const Database::ColumnInfo*> key;
        for (const auto& column : columns(table))
            if (column.primaryKeyPosition > 0) key.push_back(&column);
        // Key order can differ from table order: with columns a, b and PRIMARY KEY (b, a), b has
        // position 1 and a has 2, giving b, a.
        std::sort(key.begin(), key.end(),
                  [](auto* a, auto* b) { return a->primaryKeyPosition < b->primaryKeyPosition; });
        std::vector<std::string> names;
        for (auto* column : key) names.push_back(column->name);
        return names;
    }
    if (const std::vector<std::string>* order = indexOrder(table, indexName)) return *order;
    throw EngineError("Index " + indexName + " van tabel " + table + " bestaat niet");
}

FieldDef SchemaCache::fieldForColumn(const Database::ColumnInfo& column) {
    FieldDef def;
    def.name = column.name;
    const std::string type = text::upper(column.declaredType);
    // The first match wins and may sit anywhere in the upper-cased type, so the order of the tests
    // matters. DATETIME becomes a Date, and a type matching none of them, an empty one included,
    // becomes Text.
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
        // atoi stops at the first non-digit: VARCHAR(30) gives 30. Without a parenthesis the size
        // keeps its default.
        if (open != std::string::npos) def.size = std::atoi(type.c_str() + open + 1);
    }
    def.alignment = def.kind == FieldKind::Text ? Alignment::Left : Alignment::Right;
    return def;
}

}  // namespace woning::engine::detail
