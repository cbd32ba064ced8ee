#include "engine/TableAccess.h"

#include "engine/Errors.h"
#include "engine/SchemaCache.h"
#include "engine/StoredValueCheck.h"
#include "engine/Text.h"

namespace woning::engine::detail {

// Reads a stored value by the storage contract only: numbers and amounts as INTEGER or REAL, dates
// as 'YYYY-MM-DD'. SQLite's own conversions are lenient ('200.000,00' sums as 200, a text date
// could be read with a century taken from today), so anything else is kept as stored: the field
// then shows it as it is and refuses to hand it out as a value of its kind.
Value fromStorage(const Value& stored, FieldKind kind) {
    if (isNull(stored)) return stored;
    const bool number = std::holds_alternative<std::int64_t>(stored) || std::holds_alternative<double>(stored);
    switch (kind) {
    case FieldKind::Integer:
    case FieldKind::AutoIncrement:
    case FieldKind::Number:
    case FieldKind::Money:
        if (!number) return stored;
        break;
    case FieldKind::Date: {
        const auto* text = std::get_if<std::string>(&stored);
        if (text == nullptr) return stored;
        if (auto date = Date::parseIso(*text)) return Value(*date);
        return stored;
    }
    case FieldKind::Text: break;
    }
    try {
        return coerceToKind(stored, kind);
    } catch (const ModuleError&) {
        return stored;
    }
}

TableAccess::TableAccess(std::shared_ptr<Database> db, std::string table,
                         const std::vector<std::unique_ptr<Field>>& fields, std::vector<std::string> orderColumns,
                         std::string shownName)
    : db_(std::move(db)),
      table_(std::move(table)),
      shownName_(shownName.empty() ? table_ : std::move(shownName)),
      orderColumns_(std::move(orderColumns)),
      fieldCount_(fields.size()) {
    // Built at every open and index change, so without a temporary string per column.
    std::size_t length = 5;
    for (const auto& field : fields) length += field->name().size() + 4;
    for (const auto& column : orderColumns_) length += column.size() + 4;
    for (const auto& column : db_->schema().columns(table_))
        if (column.notNull) notNull_.push_back(column.name);
    const std::string& rowKey = db_->schema().rowKeyColumn(table_);
    rowKey_ = rowKey == "rowid" ? rowKey : quote(rowKey);
    selectList_.reserve(length);
    selectList_ = rowKey_;
    stored_.reserve(fields.size());
    for (const auto& field : fields) {
        if (field->calculated()) continue;
        stored_.push_back({field->index(), field->name(), field->kind()});
        selectList_ += ", ";
        appendQuotedIdentifier(selectList_, field->name(), dialect());
    }
    for (const auto& column : orderColumns_) {
        selectList_ += ", ";
        appendQuotedIdentifier(selectList_, column, dialect());
    }
}

std::string TableAccess::orderBy(bool descending) const {
    std::string out = " ORDER BY ";
    for (const auto& column : orderColumns_) out += orderColumn(column, descending) + ", ";
    out += rowKey_ + (descending ? " DESC" : "");
    return out;
}

std::string TableAccess::orderColumn(const std::string& column, bool descending) const {
    bool notNull = false;
    for (const auto& name : notNull_) notNull = notNull || text::equalsIgnoreCase(name, column);
    if (notNull) return quote(column) + (descending ? " DESC" : "");
    return quote(column) + (descending ? dialect().descending : dialect().ascending);
}

Statement& TableAccess::statement(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end()) it = statements_.emplace(sql, db_->prepareCached(sql)).first;
    it->second.reset();
    return it->second;
}

Row TableAccess::readRow(const Statement& st) const {
    Row row;
    row.rowid = std::get<std::int64_t>(st.column(0));
    row.values.resize(fieldCount_);
    int column = 1;
    row.stored.reserve(stored_.size());
    for (const auto& field : stored_) {
        row.stored.push_back(st.column(column++));
        row.values[field.fieldIndex] = fromStorage(row.stored.back(), field.kind);
    }
    for (std::size_t i = 0; i < orderColumns_.size(); ++i) row.keys.push_back(st.column(column++));
    return row;
}

std::optional<Row> TableAccess::fetchOne(Statement& st) const {
    if (!st.step()) return std::nullopt;
    Row row = readRow(st);
    st.reset();
    return row;
}

std::optional<Row> TableAccess::rowByRowid(std::int64_t rowid) {
    Statement& st = statement("SELECT " + selectList_ + " FROM " + quotedTable() + " WHERE " + rowKey_ + " = ?1");
    st.bind(1, Value(rowid));
    return fetchOne(st);
}

std::optional<Row> TableAccess::findFirst(const KeyValues& key,
                                          const std::optional<std::pair<std::string, Value>>& link) {
    std::string where;
    int parameter = 0;
    auto addCondition = [&](const std::string& column, const char* op) {
        where += where.empty() ? " WHERE " : " AND ";
        where += quote(column) + op + "?" + std::to_string(++parameter);
    };
    // The link uses '=' like the linked load, so a null master value finds nothing.
    if (link) addCondition(link->first, " = ");
    // A server cannot look up "IS NOT DISTINCT FROM" in an index, so there a key value is
    // compared with '=' and a null key with IS NULL, which find the same rows.
    const bool split = dialect().server;
    for (const auto& [column, value] : key) {
        if (split && isNull(value)) {
            where += (where.empty() ? " WHERE " : " AND ") + quote(column) + " IS NULL";
            continue;
        }
        addCondition(column, split ? " = " : same());
    }
    Statement& st = statement("SELECT " + selectList_ + " FROM " + quotedTable() + where + orderBy(false) + " LIMIT 1");
    parameter = 0;
    if (link) st.bind(++parameter, link->second);
    for (const auto& entry : key)
        if (!split || !isNull(entry.second)) st.bind(++parameter, entry.second);
    return fetchOne(st);
}

std::optional<std::int64_t> TableAccess::firstRowid(const std::vector<std::string>& order,
                                                    const std::optional<std::pair<std::string, Value>>& link) {
    std::string sql = "SELECT " + rowKey_ + " FROM " + quotedTable();
    if (link) sql += " WHERE " + quote(link->first) + " = ?1";
    sql += " ORDER BY ";
    for (const auto& column : order) sql += orderColumn(column, false) + ", ";
    sql += rowKey_ + " LIMIT 1";
    Statement& st = statement(sql);
    if (link) st.bind(1, link->second);
    if (!st.step()) return std::nullopt;
    auto rowid = std::get<std::int64_t>(st.column(0));
    st.reset();
    return rowid;
}

namespace {

// Runs a write; a failure names the table and keeps the backend's text ("database is locked") and code.
void runWrite(Statement& st, const std::string& action, const std::string& table) {
    try {
        Statement::ResetGuard reset(st);
        st.exec();
    } catch (const EngineError& e) {
        throw EngineError(action + " in tabel " + table + " mislukt: " + e.what(), e.sqliteCode());
    }
}

}  // namespace

void TableAccess::beginWrite(std::optional<Transaction>& transaction, bool inserting) {
    if (db_->inTransaction()) return;
    try {
        transaction.emplace(*db_);
    } catch (const EngineError& e) {
        throw EngineError(
            std::string(inserting ? "Toevoegen" : "Opslaan") + " in tabel " + shownName_ + " mislukt: " + e.what(),
            e.sqliteCode());
    }
}

std::int64_t TableAccess::insert(const std::vector<Value>& buffer) {
    std::string columns;
    std::string placeholders;
    std::vector<const Value*> values;
    for (const auto& field : stored_) {
        const Value& value = buffer[field.fieldIndex];
        // An empty autoincrement column is numbered by SQLite (INTEGER PRIMARY KEY).
        if (field.kind == FieldKind::AutoIncrement && isNull(value)) continue;
        if (!columns.empty()) {
            columns += ", ";
            placeholders += ", ";
        }
        columns += quote(field.column);
        values.push_back(&value);
        placeholders += "?" + std::to_string(values.size());
    }
    std::string sql = columns.empty()
                          ? "INSERT INTO " + quotedTable() + " DEFAULT VALUES"
                          : "INSERT INTO " + quotedTable() + " (" + columns + ") VALUES (" + placeholders + ")";
    // The new row's key comes back with the insert, on every backend alike.
    sql += " RETURNING " + rowKey_;
    Statement& st = statement(sql);
    for (std::size_t i = 0; i < values.size(); ++i) st.bind(static_cast<int>(i + 1), *values[i]);
    std::int64_t rowid = 0;
    try {
        Statement::ResetGuard reset(st);
        if (st.step()) rowid = std::get<std::int64_t>(st.column(0));
        while (st.step()) {
        }
    } catch (const EngineError& e) {
        throw EngineError("Toevoegen in tabel " + shownName_ + " mislukt: " + e.what(), e.sqliteCode());
    }
    return rowid;
}

TableAccess::UpdateResult TableAccess::update(const Row& asRead, const std::vector<Value>& buffer) {
    std::string assignments;
    std::vector<const Value*> values;
    for (const auto& field : stored_) {
        if (field.kind == FieldKind::AutoIncrement) continue;
        if (!assignments.empty()) assignments += ", ";
        values.push_back(&buffer[field.fieldIndex]);
        assignments += quote(field.column) + " = ?" + std::to_string(values.size());
    }
    if (assignments.empty()) return rowByRowid(asRead.rowid) ? UpdateResult::Written : UpdateResult::Removed;
    // The row is written only while every stored field still holds what was read, so that a
    // post never overwrites what another connection wrote since (two desks on one client).
    const int first = static_cast<int>(values.size()) + 1;
    Statement& st = statement("UPDATE " + quotedTable() + " SET " + assignments + " WHERE " + asReadCondition(asRead, first));
    for (std::size_t i = 0; i < values.size(); ++i) st.bind(static_cast<int>(i + 1), *values[i]);
    bindAsRead(st, asRead, first);
    runWrite(st, "Opslaan", shownName_);
    const UpdateResult result = writeResult(asRead);
    if (result == UpdateResult::Changed) requireNoBlobs(asRead);
    return result;
}

// The engine hands a BLOB over as its bytes, which never equal the stored BLOB, so a row holding
// one would pass for a row another desk changed, whatever the user does: it is named as the stored
// value it is instead, as the opening and recalc name it.
void TableAccess::requireNoBlobs(const Row& asRead) {
    if (dialect().server || asRead.stored.size() != stored_.size()) return;
    std::string select;
    std::string client;
    for (std::size_t i = 0; i < stored_.size(); ++i) {
        select += (select.empty() ? "typeof(" : ", typeof(") + quote(stored_[i].column) + ") = 'blob'";
        if (const auto* id = std::get_if<std::int64_t>(&asRead.stored[i]); id && stored_[i].column == "ID")
            client = std::to_string(*id);
    }
    Statement& st = statement("SELECT " + select + " FROM " + quotedTable() + " WHERE " + rowKey_ + " = ?1");
    st.bind(1, Value(asRead.rowid));
    if (!st.step()) return;
    for (std::size_t i = 0; i < stored_.size(); ++i) {
        const Value flag = st.column(static_cast<int>(i));
        const auto* blob = std::get_if<std::int64_t>(&flag);
        if (!blob || *blob == 0) continue;
        st.reset();
        const std::string table(text::withoutDbExtension(table_));
        if (stored_[i].kind == FieldKind::Date) throw blobDateError(table, stored_[i].column, client);
        throw storedValueError(asRead.stored[i], table, stored_[i].column, client);
    }
    st.reset();
}

TableAccess::UpdateResult TableAccess::remove(const Row& asRead) {
    // As a post: a row another desk changed since it was read is not deleted over that change.
    Statement& st = statement("DELETE FROM " + quotedTable() + " WHERE " + asReadCondition(asRead, 1));
    bindAsRead(st, asRead, 1);
    runWrite(st, "Verwijderen", shownName_);
    const UpdateResult result = writeResult(asRead);
    if (result == UpdateResult::Changed) requireNoBlobs(asRead);
    return result;
}

// "rowid = ?first AND col1 IS ?first+1 ...": the row as it was read, every stored field compared
// with what was read (a row read before its fields were known is found by its key alone).
std::string TableAccess::asReadCondition(const Row& asRead, int first) const {
    std::string sql = rowKey_ + " = ?" + std::to_string(first);
    if (asRead.stored.size() == stored_.size())
        for (std::size_t i = 0; i < stored_.size(); ++i)
            sql += " AND " + quote(stored_[i].column) + same() + "?" + std::to_string(first + 1 + static_cast<int>(i));
    return sql;
}

void TableAccess::bindAsRead(Statement& st, const Row& asRead, int first) const {
    st.bind(first, Value(asRead.rowid));
    if (asRead.stored.size() == stored_.size())
        for (std::size_t i = 0; i < stored_.size(); ++i) st.bind(first + 1 + static_cast<int>(i), asRead.stored[i]);
}

TableAccess::UpdateResult TableAccess::writeResult(const Row& asRead) {
    if (db_->changes() > 0) return UpdateResult::Written;
    return rowByRowid(asRead.rowid) ? UpdateResult::Changed : UpdateResult::Removed;
}

}  // namespace woning::engine::detail
