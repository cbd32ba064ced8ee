#include "data/engine/Dataset.h"

#include "data/engine/DataSource.h"
#include "data/engine/Database.h"
#include "data/engine/DatasetCursor.h"
#include "data/engine/DatasetTable.h"
#include "data/engine/Errors.h"
#include "data/engine/SchemaCache.h"
#include "data/engine/Session.h"
#include "data/engine/Text.h"

#include <algorithm>
#include <cctype>

namespace woning::engine {

namespace {

std::size_t utf8Length(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The kind a column of a table without declared fields gets from its declared type.
FieldDef fieldForColumn(const Database::ColumnInfo& column) {
    FieldDef def;
    def.name = column.name;
    std::string type;
    for (char c : column.declaredType) type += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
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
        if (open != std::string::npos) def.size = std::atoi(type.c_str() + open + 1);
    }
    def.alignment = def.kind == FieldKind::Text ? Alignment::Left : Alignment::Right;
    return def;
}

// The order and key of a dataset: the named index's columns, or the primary key's (empty for a
// table without one, which then goes by rowid).
std::vector<std::string> orderColumnsFor(detail::SchemaCache& schema, const std::string& table,
                                         const std::vector<Database::ColumnInfo>& columns,
                                         const std::string& indexName) {
    if (indexName.empty()) {
        std::vector<const Database::ColumnInfo*> key;
        for (const auto& column : columns)
            if (column.primaryKeyPosition > 0) key.push_back(&column);
        std::sort(key.begin(), key.end(),
                  [](auto* a, auto* b) { return a->primaryKeyPosition < b->primaryKeyPosition; });
        std::vector<std::string> names;
        for (auto* column : key) names.push_back(column->name);
        return names;
    }
    // The index "Index_Woning" of table Woning is the SQLite index Woning__Index_Woning.
    auto index = schema.index(table + "__" + indexName);
    if (!index) throw EngineError("Index " + indexName + " van tabel " + table + " bestaat niet");
    return schema.indexColumns(*index);
}

}  // namespace

// The master link's ear on the master's data source.
class MasterLink : public DataSourceObserver {
public:
    explicit MasterLink(Dataset& detail) : detail_(detail) {}
    void stateChanged() override { detail_.masterChanged(); }
    void dataChanged(const Field* field) override;
    void checkBrowseMode() override {
        if (detail_.isOpen()) detail_.checkBrowseMode();
    }
    void dataSourceDestroyed(DataSource&) override;

private:
    Dataset& detail_;
};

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
    std::unique_ptr<MasterLink> masterLink;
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

void MasterLink::dataChanged(const Field* field) {
    if (!field || text::equalsIgnoreCase(field->name(), detail_.impl_->masterField)) detail_.masterChanged();
}

void MasterLink::dataSourceDestroyed(DataSource&) { detail_.impl_->master = nullptr; }

Dataset::Dataset(std::string componentName) : name_(std::move(componentName)), impl_(std::make_unique<Impl>()) {
    impl_->masterLink = std::make_unique<MasterLink>(*this);
}

Dataset::~Dataset() {
    if (impl_->master) impl_->master->removeObserver(impl_->masterLink.get());
    auto sources = impl_->sources;
    impl_->sources.clear();
    for (auto* source : sources) source->setDataset(nullptr);
}

void Dataset::setAlias(std::string alias) {
    requireClosed("de alias wijzigen");
    alias_ = std::move(alias);
}

void Dataset::setTableName(std::string tableName) {
    requireClosed("de tabel wijzigen");
    tableName_ = std::move(tableName);
}

Field& Dataset::addField(FieldDef def) {
    requireClosed("een veld toevoegen");
    if (impl_->autoFields) {
        fields_.clear();
        impl_->autoFields = false;
    }
    if (findField(def.name)) throw ModuleError("Veld " + def.name + " komt al voor in " + name_);
    fields_.push_back(std::make_unique<Field>(*this, std::move(def), static_cast<int>(fields_.size())));
    return *fields_.back();
}

Field& Dataset::fieldByName(std::string_view name) {
    if (Field* field = findField(name)) return *field;
    throw ModuleError(name_ + ": veld '" + std::string(name) + "' niet gevonden");
}

Field* Dataset::findField(std::string_view name) {
    for (auto& field : fields_)
        if (text::equalsIgnoreCase(field->name(), name)) return field.get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void Dataset::open() {
    if (isOpen()) return;
    auto db = Session::instance().database(alias_);
    // The one look at the schema version of this open; the look-ups below answer from the cache.
    std::string table = db->resolveTable(tableName_);
    const auto& columns = db->schema().columns(table);
    if (fields_.empty()) {
        for (const auto& column : columns) {
            FieldDef def = fieldForColumn(column);
            fields_.push_back(std::make_unique<Field>(*this, std::move(def), static_cast<int>(fields_.size())));
        }
        impl_->autoFields = true;
    }
    for (const auto& field : fields_) {
        if (field->calculated()) continue;
        // Declared names are nearly always written as in the table: the exact match goes first.
        auto named = [&](const auto& column) { return column.name == field->name(); };
        auto namedWithoutCase = [&](const auto& column) { return text::equalsIgnoreCase(column.name, field->name()); };
        bool present = std::any_of(columns.begin(), columns.end(), named) ||
                       std::any_of(columns.begin(), columns.end(), namedWithoutCase);
        if (!present) throw EngineError("Veld " + field->name() + " bestaat niet in tabel " + table);
    }
    if (impl_->master && !findField(impl_->masterField))
        throw ModuleError(name_ + ": koppelveld '" + impl_->masterField + "' niet gevonden");

    impl_->orderColumns = orderColumnsFor(db->schema(), table, columns, indexName_);
    impl_->db = std::move(db);
    impl_->table = std::make_unique<detail::TableAccess>(impl_->db, table, fields_, impl_->orderColumns);
    try {
        deferRead();
    } catch (...) {
        impl_->table.reset();
        impl_->db.reset();
        throw;
    }
    impl_->modified = false;
    state_ = DatasetState::Browse;
    notifyState();
    notifyData(nullptr);
    if (afterScroll) afterScroll(*this);
}

void Dataset::makeCursorAt(std::optional<std::int64_t> rowid) {
    if (impl_->master) {
        impl_->cursor = detail::makeLinkedCursor(*impl_->table, impl_->masterField, impl_->linkValue, rowid);
    } else {
        impl_->cursor = detail::makeKeysetCursor(*impl_->table, rowid);
    }
}

void Dataset::deferRead(std::optional<std::int64_t> at) {
    // The link as it is now: the master's current value.
    if (impl_->master) impl_->linkValue = masterValue();
    impl_->cursor.reset();
    impl_->buffer.assign(fields_.size(), Value());
    impl_->deferred = Impl::DeferredRead{impl_->orderColumns, at};
}

void Dataset::settle() const {
    // Reading the rows changes no state a caller can see but the rows themselves, so the const
    // accessors (field values, eof, counts) read them as well.
    if (impl_->deferred) const_cast<Dataset*>(this)->readDeferredRows();
}

void Dataset::readDeferredRows(bool loadRecord) {
    Impl::DeferredRead read = std::move(*impl_->deferred);
    impl_->deferred.reset();
    try {
        // Opened in one order and switched to another before the read: on the row that came
        // first in the order it was opened in, as if it had been read then.
        std::optional<std::int64_t> at = read.at;
        if (!at && read.firstIn != impl_->orderColumns) {
            std::optional<std::pair<std::string, Value>> link;
            if (impl_->master) link.emplace(impl_->masterField, impl_->linkValue);
            at = impl_->table->firstRowid(read.firstIn, link);
        }
        makeCursorAt(at);
    } catch (...) {
        impl_->cursor.reset();
        impl_->deferred = std::move(read);
        throw;
    }
    impl_->bof = true;
    impl_->eof = !impl_->cursor->current();
    if (loadRecord) loadBuffer();
}

detail::RowCursor& Dataset::rows() const {
    settle();
    return *impl_->cursor;
}

void Dataset::close() {
    if (!isOpen()) return;
    state_ = DatasetState::Inactive;
    impl_->deferred.reset();
    impl_->modified = false;
    impl_->buffer.clear();
    impl_->keyBuffer.clear();
    impl_->cursor.reset();
    impl_->table.reset();
    impl_->db.reset();
    notifyState();
}

bool Dataset::isModified() const { return isEditing() && impl_->modified; }

// ---------------------------------------------------------------------------------------------
// Index and link

void Dataset::setIndexName(std::string indexName) {
    if (!isOpen()) {
        indexName_ = std::move(indexName);
        return;
    }
    checkBrowseMode();
    // The schema as the open checked it; only an index it did not know then makes it look again.
    detail::SchemaCache& schema = impl_->db->schema();
    if (!indexName.empty() && !schema.index(impl_->table->table() + "__" + indexName)) schema.check();
    const auto& columns = schema.columns(impl_->table->table());
    std::string previous = indexName_;
    indexName_ = std::move(indexName);
    try {
        impl_->orderColumns = orderColumnsFor(schema, impl_->table->table(), columns, indexName_);
    } catch (...) {
        indexName_ = previous;
        throw;
    }
    // The rows are read again in the new order when the dataset is next used, on the row it
    // stands on now; rows not read yet stay so, and stand where they were to stand.
    if (!impl_->deferred) {
        std::optional<std::int64_t> rowid;
        if (auto* row = impl_->cursor->current()) rowid = row->rowid;
        deferRead(rowid);
    }
    impl_->table = std::make_unique<detail::TableAccess>(impl_->db, impl_->table->table(), fields_, impl_->orderColumns);
    moved();
}

bool Dataset::hasIndex(std::string_view indexName) const {
    auto db = Session::instance().database(alias_);
    const auto table = db->findTable(tableName_);
    return table && db->hasIndex(*table + "__" + std::string(indexName));
}

void Dataset::setMasterSource(DataSource* master, std::string masterField) {
    if (isOpen()) checkBrowseMode();
    if (impl_->master) impl_->master->removeObserver(impl_->masterLink.get());
    impl_->master = master;
    impl_->masterField = master ? std::move(masterField) : std::string();
    if (master) master->addObserver(impl_->masterLink.get());
    if (!isOpen()) return;
    if (master && !findField(impl_->masterField)) {
        master->removeObserver(impl_->masterLink.get());
        impl_->master = nullptr;
        throw ModuleError(name_ + ": koppelveld '" + impl_->masterField + "' niet gevonden");
    }
    deferRead();
    moved();
}

Value Dataset::masterValue() const {
    if (!impl_->master) return Value();
    Dataset* masterSet = impl_->master->dataset();
    if (!masterSet || !masterSet->isOpen()) return Value();
    Field* field = masterSet->findField(impl_->masterField);
    if (!field) return Value();
    // The record itself, also while the master sets a key (its fields then show the key).
    masterSet->settle();
    const auto& buffer = masterSet->impl_->buffer;
    std::size_t index = static_cast<std::size_t>(field->index());
    return index < buffer.size() ? buffer[index] : Value();
}

void Dataset::masterChanged() {
    if (!isOpen() || !impl_->master) return;
    Value value = masterValue();
    if (value == impl_->linkValue) return;
    // A changed row waits for its post (it keeps its own ID); the master's move normally gave it
    // that chance already through checkBrowseMode.
    if (isEditing()) {
        if (impl_->modified) return;
        cancel();
    }
    deferRead();
    moved();
}

// ---------------------------------------------------------------------------------------------
// Editing

void Dataset::append() {
    requireOpen("toevoegen");
    requireWritable();
    checkBrowseMode();
    // Read now: a read later, in the middle of the insert, would load its buffer over the new row.
    settle();
    if (beforeInsert) beforeInsert(*this);
    impl_->buffer.assign(fields_.size(), Value());
    if (impl_->master) {
        Field& link = fieldByName(impl_->masterField);
        impl_->buffer[link.index()] = coerceToKind(masterValue(), link.kind());
    }
    // The state is Insert from here, so that onNewRecord may give fields a value; the data sources
    // hear of it after onNewRecord.
    state_ = DatasetState::Insert;
    try {
        computeCalcFields();
        if (onNewRecord) onNewRecord(*this);
    } catch (...) {
        state_ = DatasetState::Browse;
        loadBuffer();
        throw;
    }
    // The stamped key and whatever onNewRecord filled in are not a change of the user: a row
    // nobody typed in is cancelled, not posted, when the edit ends.
    impl_->modified = false;
    notifyState();
    notifyData(nullptr);
    if (afterInsert) afterInsert(*this);
}

void Dataset::edit() {
    requireOpen("wijzigen");
    if (isEditing()) return;
    requireWritable();
    if (state_ == DatasetState::SetKey) cancel();
    if (!rows().current()) {
        append();
        return;
    }
    if (beforeEdit) beforeEdit(*this);
    // Start from the row as it is stored now: the totals statements and the host write the same
    // rows, and the post writes every declared field.
    std::int64_t rowid = impl_->cursor->current()->rowid;
    auto fresh = impl_->table->rowByRowid(rowid);
    if (!fresh) {
        refresh();
        throw EngineError("Het record is intussen door een ander programma verwijderd (tabel " +
                          impl_->table->table() + ")");
    }
    impl_->cursor->replaceCurrent(std::move(*fresh));
    impl_->modified = false;
    state_ = DatasetState::Edit;
    loadBuffer();
    notifyState();
    notifyData(nullptr);
    if (afterEdit) afterEdit(*this);
}

void Dataset::post() {
    requireOpen("opslaan");
    if (state_ == DatasetState::SetKey) {
        cancel();
        return;
    }
    if (!isEditing()) throw ModuleError(name_ + ": dataset is niet in edit- of insert-modus");
    for (auto* source : std::vector<DataSource*>(impl_->sources)) source->notifyUpdateRecord();
    if (beforePost) beforePost(*this);
    // An engine failure (a lock held past the busy timeout, a constraint) leaves state and
    // buffer exactly as they were, so the user's values survive and the post can be retried.
    std::int64_t rowid = 0;
    if (state_ == DatasetState::Insert) {
        rowid = impl_->table->insert(impl_->buffer);
    } else {
        const detail::Row& read = *rows().current();
        rowid = read.rowid;
        if (!impl_->table->update(rowid, impl_->buffer, read.values))
            throw EngineError("Het record is intussen door een ander programma verwijderd (tabel " +
                              impl_->table->table() + ")");
    }
    // Written and durable: from here the dataset is in browse, whatever the re-read does.
    state_ = DatasetState::Browse;
    impl_->modified = false;
    impl_->bof = impl_->eof = false;
    rows().written(rowid);
    loadBuffer();
    notifyState();
    notifyData(nullptr);
    if (afterPost) afterPost(*this);
}

void Dataset::cancel() {
    if (state_ == DatasetState::Inactive || state_ == DatasetState::Browse) return;
    state_ = state_ == DatasetState::SetKey ? impl_->stateBeforeSetKey : DatasetState::Browse;
    impl_->modified = false;
    loadBuffer();
    notifyState();
    notifyData(nullptr);
}

void Dataset::deleteRecord() {
    requireOpen("verwijderen");
    requireWritable();
    if (state_ == DatasetState::Insert || state_ == DatasetState::SetKey) {
        cancel();
        return;
    }
    if (!rows().current()) throw ModuleError(name_ + ": er is geen record om te verwijderen");
    for (auto* source : std::vector<DataSource*>(impl_->sources)) source->notifyCheckBrowseMode();
    if (beforeDelete) beforeDelete(*this);
    impl_->table->remove(impl_->cursor->current()->rowid);
    bool wasEditing = state_ == DatasetState::Edit;
    state_ = DatasetState::Browse;
    impl_->modified = false;
    impl_->cursor->removedCurrent();
    impl_->bof = impl_->eof = !impl_->cursor->current();
    loadBuffer();
    if (wasEditing) notifyState();
    notifyData(nullptr);
    if (afterDelete) afterDelete(*this);
    if (afterScroll) afterScroll(*this);
}

void Dataset::refresh() {
    requireOpen("verversen");
    checkBrowseMode();
    if (impl_->deferred) {
        // Rows not read yet: their first read is the re-read.
        settle();
        notifyData(nullptr);
        return;
    }
    std::optional<std::int64_t> rowid;
    if (auto* row = impl_->cursor->current()) rowid = row->rowid;
    impl_->cursor->reload(rowid);
    if (!impl_->cursor->current()) impl_->bof = impl_->eof = true;
    loadBuffer();
    notifyData(nullptr);
}

void Dataset::saveChanges() {}

// ---------------------------------------------------------------------------------------------
// Keys

void Dataset::setKey() {
    requireOpen("een sleutel zoeken");
    checkBrowseMode();
    impl_->stateBeforeSetKey = state_;
    impl_->keyBuffer.assign(fields_.size(), Value());
    impl_->keyAssigned.assign(fields_.size(), false);
    state_ = DatasetState::SetKey;
    notifyState();
}

bool Dataset::gotoKey() {
    requireOpen("een sleutel zoeken");
    if (state_ == DatasetState::SetKey) {
        state_ = impl_->stateBeforeSetKey;
        notifyState();
    }
    detail::KeyValues key;
    for (std::size_t i = 0; i < impl_->keyAssigned.size() && i < fields_.size(); ++i)
        if (impl_->keyAssigned[i]) key.emplace_back(fields_[i]->name(), impl_->keyBuffer[i]);
    return locate(key);
}

bool Dataset::findKey(const Value& key) {
    requireOpen("een sleutel zoeken");
    if (impl_->orderColumns.empty()) throw ModuleError(name_ + ": de tabel heeft geen sleutel om op te zoeken");
    const std::string& column = impl_->orderColumns.front();
    Field* field = findField(column);
    Value value = field ? coerceToKind(key, field->kind()) : key;
    return locate({{column, value}});
}

bool Dataset::locate(const detail::KeyValues& key) {
    checkBrowseMode();
    if (key.empty()) return false;
    if (impl_->deferred && !impl_->master) {
        // Rows not read yet: the search reads the row it finds and nothing else; not found, the
        // dataset stays where it was, on its first row unread.
        auto cursor = detail::makeUnpositionedKeysetCursor(*impl_->table);
        if (!cursor->locate(key)) return false;
        impl_->cursor = std::move(cursor);
        impl_->deferred.reset();
        impl_->bof = impl_->eof = false;
        moved();
        return true;
    }
    if (!rows().locate(key)) return false;
    impl_->bof = impl_->eof = false;
    moved();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Cursor

void Dataset::first() {
    requireOpen("naar het eerste record gaan");
    checkBrowseMode();
    // A deferred read in the dataset's own order lands on the first row already, and the move
    // below loads its buffer.
    if (impl_->deferred && !impl_->deferred->at && impl_->deferred->firstIn == impl_->orderColumns)
        readDeferredRows(/*loadRecord=*/false);
    else
        rows().first();
    impl_->bof = true;
    impl_->eof = !impl_->cursor->current();
    moved();
}

void Dataset::last() {
    requireOpen("naar het laatste record gaan");
    checkBrowseMode();
    rows().last();
    impl_->eof = true;
    impl_->bof = !impl_->cursor->current();
    moved();
}

void Dataset::next() {
    requireOpen("naar het volgende record gaan");
    checkBrowseMode();
    if (rows().next()) {
        impl_->bof = impl_->eof = false;
        moved();
    } else {
        impl_->eof = true;
    }
}

void Dataset::prior() {
    requireOpen("naar het vorige record gaan");
    checkBrowseMode();
    if (rows().prior()) {
        impl_->bof = impl_->eof = false;
        moved();
    } else {
        impl_->bof = true;
    }
}

void Dataset::moveTo(int row) {
    requireOpen("naar een record gaan");
    checkBrowseMode();
    if (!rows().moveTo(row)) return;
    impl_->bof = row == 0;
    impl_->eof = false;
    moved();
}

bool Dataset::eof() const { return !isOpen() || !rows().current() || impl_->eof; }

bool Dataset::bof() const { return !isOpen() || !rows().current() || impl_->bof; }

int Dataset::recordCount() const { return isOpen() ? rows().count() : 0; }

int Dataset::currentRow() const {
    if (!isOpen()) return -1;
    if (state_ == DatasetState::Insert) return rows().count();
    return rows().position();
}

Value Dataset::valueAt(int row, const Field& field) const {
    if (!isOpen()) return Value();
    settle();
    std::size_t index = static_cast<std::size_t>(field.index());
    if (state_ == DatasetState::Insert && row == impl_->cursor->count()) return impl_->buffer[index];
    const detail::Row* stored = impl_->cursor->rowAt(row);
    if (!stored) return Value();
    const detail::Row* current = impl_->cursor->current();
    if (current && current->rowid == stored->rowid && state_ != DatasetState::Insert) return impl_->buffer[index];
    return stored->values[index];
}

void Dataset::requireReadableRows() const {
    if (!isOpen()) return;
    const int count = recordCount();
    for (int row = 0; row < count; ++row)
        for (const auto& field : fields_)
            if (!field->calculated()) field->requireReadable(valueAt(row, *field));
}

// ---------------------------------------------------------------------------------------------
// Data sources and fields

void Dataset::attach(DataSource* source) {
    if (source && std::find(impl_->sources.begin(), impl_->sources.end(), source) == impl_->sources.end())
        impl_->sources.push_back(source);
}

void Dataset::detach(DataSource* source) {
    impl_->sources.erase(std::remove(impl_->sources.begin(), impl_->sources.end(), source), impl_->sources.end());
}

const Value& Dataset::bufferValue(int fieldIndex) const {
    static const Value empty;
    if (state_ != DatasetState::SetKey) settle();
    const auto& values = state_ == DatasetState::SetKey ? impl_->keyBuffer : impl_->buffer;
    if (fieldIndex < 0 || static_cast<std::size_t>(fieldIndex) >= values.size()) return empty;
    return values[static_cast<std::size_t>(fieldIndex)];
}

void Dataset::assignFromField(Field& field, const Value& value) {
    std::size_t index = static_cast<std::size_t>(field.index());
    if (state_ == DatasetState::SetKey) {
        impl_->keyBuffer[index] = coerceToKind(value, field.kind());
        impl_->keyAssigned[index] = true;
        return;
    }
    if (state_ == DatasetState::CalcFields) {
        if (!field.calculated())
            throw ModuleError(name_ + ": veld " + field.name() + " kan niet worden gewijzigd tijdens het berekenen");
        impl_->buffer[index] = coerceToKind(value, field.kind());
        return;
    }
    if (!isEditing()) throw ModuleError(name_ + ": dataset is niet in edit- of insert-modus");
    if (field.calculated())
        throw ModuleError(name_ + ": berekend veld " + field.name() + " kan niet worden gewijzigd");
    Value proposed = coerceToKind(value, field.kind());
    // A text longer than the column allows is refused, never cut off without a word.
    if (auto* text = std::get_if<std::string>(&proposed); text && field.def().size > 0 &&
                                                           utf8Length(*text) > static_cast<std::size_t>(field.def().size))
        throw ConversionError("Tekst '" + *text + "' is te lang voor veld " + field.name() + " (maximaal " +
                              std::to_string(field.def().size) + " tekens)");
    if (field.onValidate) {
        // The validate handler reads the proposed value through the field itself.
        Value previous = std::move(impl_->buffer[index]);
        impl_->buffer[index] = proposed;
        try {
            field.onValidate(field);
        } catch (...) {
            impl_->buffer[index] = std::move(previous);
            throw;
        }
    } else {
        impl_->buffer[index] = std::move(proposed);
    }
    impl_->modified = true;
    if (field.onChange) field.onChange(field);
    computeCalcFields();
    notifyData(&field);
}

// ---------------------------------------------------------------------------------------------
// Helpers

void Dataset::requireOpen(const char* operation) const {
    if (!isOpen()) throw ModuleError(name_ + ": dataset is gesloten; kan niet " + operation);
}

void Dataset::requireClosed(const char* operation) const {
    if (isOpen()) throw ModuleError(name_ + ": dataset is geopend; kan niet " + operation);
}

void Dataset::requireWritable() const {
    if (readOnly_) throw ModuleError(name_ + ": dataset is alleen-lezen");
}

void Dataset::checkBrowseMode() {
    for (auto* source : std::vector<DataSource*>(impl_->sources)) source->notifyCheckBrowseMode();
    if (state_ == DatasetState::SetKey) cancel();
    if (!isEditing()) return;
    // Text still held by a control counts as a change: handed over first, it decides between post
    // and cancel, instead of being dropped with a cancelled row (a refusal stops the move).
    for (auto* source : std::vector<DataSource*>(impl_->sources)) source->notifyUpdateRecord();
    if (impl_->modified)
        post();
    else
        cancel();
}

void Dataset::loadBuffer() {
    settle();  // rows not read yet: their read comes back here
    const detail::Row* row = impl_->cursor ? impl_->cursor->current() : nullptr;
    if (row)
        impl_->buffer = row->values;
    else
        impl_->buffer.assign(fields_.size(), Value());
    computeCalcFields();
}

void Dataset::computeCalcFields() {
    if (!onCalcFields) return;
    bool hasRecord = isEditing() || (impl_->cursor && impl_->cursor->current());
    for (const auto& field : fields_)
        if (field->calculated()) impl_->buffer[field->index()] = Value();
    if (!hasRecord) return;
    struct StateGuard {
        DatasetState& state;
        DatasetState saved;
        ~StateGuard() { state = saved; }
    } guard{state_, state_};
    state_ = DatasetState::CalcFields;
    onCalcFields(*this);
}

void Dataset::moved() {
    // Rows not read yet are loaded into the buffer by their read.
    if (!impl_->deferred) loadBuffer();
    notifyData(nullptr);
    if (afterScroll) afterScroll(*this);
}

void Dataset::notifyState() {
    for (auto* source : std::vector<DataSource*>(impl_->sources)) source->notifyStateChanged();
}

void Dataset::notifyData(const Field* field) {
    for (auto* source : std::vector<DataSource*>(impl_->sources)) source->notifyDataChanged(field);
}

std::string_view toString(DatasetState state) {
    switch (state) {
    case DatasetState::Inactive:
        return "Inactive";
    case DatasetState::Browse:
        return "Browse";
    case DatasetState::Edit:
        return "Edit";
    case DatasetState::Insert:
        return "Insert";
    case DatasetState::SetKey:
        return "SetKey";
    case DatasetState::CalcFields:
        return "CalcFields";
    }
    return "";
}

}  // namespace woning::engine
