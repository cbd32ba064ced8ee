#include "engine/Dataset.h"

#include "engine/DataSource.h"
#include "engine/Database.h"
#include "engine/DatasetImpl.h"
#include "engine/Errors.h"
#include "engine/SchemaCache.h"
#include "engine/Session.h"
#include "engine/Text.h"

#include <algorithm>
#include <array>
#include <optional>

namespace woning::engine {

namespace {

// The data sources bound when a notification starts, which are the ones told: a handler may
// attach or detach sources meanwhile. Held in place for the few a dataset has, as every move and
// state change tells them.
class BoundSources {
public:
    explicit BoundSources(const std::vector<DataSource*>& sources) : count_(sources.size()) {
        if (count_ <= few_.size())
            std::copy(sources.begin(), sources.end(), few_.begin());
        else
            many_ = sources;
    }
    DataSource* const* begin() const { return many_.empty() ? few_.data() : many_.data(); }
    DataSource* const* end() const { return begin() + count_; }

private:
    std::size_t count_;
    std::array<DataSource*, 4> few_{};
    std::vector<DataSource*> many_;
};

}  // namespace

Dataset::Dataset(std::string componentName) : name_(std::move(componentName)), impl_(std::make_unique<Impl>()) {
    impl_->masterLink = std::make_unique<detail::DatasetLink>(*this);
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

void Dataset::open() {
    if (isOpen()) return;
    auto db = Session::instance().tableDatabase(alias_);
    // The one look at the schema version of this open; the look-ups below answer from the cache.
    std::string table = db->resolveTable(tableName_);
    const auto& columns = db->schema().columns(table);
    if (fields_.empty()) {
        for (const auto& column : columns) {
            FieldDef def = detail::SchemaCache::fieldForColumn(column);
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

    impl_->orderColumns = db->schema().orderColumnsFor(table, indexName_);
    impl_->db = std::move(db);
    impl_->table = std::make_unique<detail::TableAccess>(impl_->db, table, fields_, impl_->orderColumns,
                                                         std::string(text::withoutDbExtension(tableName_)));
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

bool Dataset::hasUnreadRows() const { return isOpen() && impl_->deferred.has_value(); }

void Dataset::settle() const {
    // Reading the rows changes no state a caller can see but the rows themselves, so the const
    // accessors (field values, eof, counts) read them as well.
    if (impl_->deferred) const_cast<Dataset*>(this)->readDeferredRows();
}

void Dataset::readDeferredRows() {
    placeDeferredCursor();
    loadBuffer();
}

void Dataset::placeDeferredCursor() {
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

void Dataset::setIndexName(std::string indexName) {
    if (!isOpen()) {
        indexName_ = std::move(indexName);
        return;
    }
    checkBrowseMode();
    // The schema as the open checked it; only an index it did not know then makes it look again.
    detail::SchemaCache& schema = impl_->db->schema();
    if (!indexName.empty() && !schema.indexOrder(impl_->table->table(), indexName)) schema.check();
    std::string previous = indexName_;
    indexName_ = std::move(indexName);
    try {
        impl_->orderColumns = schema.orderColumnsFor(impl_->table->table(), indexName_);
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
    impl_->table =
        std::make_unique<detail::TableAccess>(impl_->db, impl_->table->table(), fields_, impl_->orderColumns,
                                              impl_->table->shownName());
    moved();
}

bool Dataset::hasIndex(std::string_view indexName) const {
    // An open table asks the database it is on.
    auto db = isOpen() ? impl_->db : Session::instance().tableDatabase(alias_);
    const auto table = db->findTable(tableName_);
    return table && db->hasIndex(*table + "__" + std::string(indexName));
}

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
        throw removedRowError();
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
    for (auto* source : BoundSources(impl_->sources)) source->notifyUpdateRecord();
    // What beforePost checks in other rows (that the client still exists) holds for the write
    // only inside one transaction: on a server the row it read stays locked until the commit, so
    // a deletion either waits for this write and removes it too, or goes first and is seen.
    std::optional<Transaction> transaction;
    impl_->table->beginWrite(transaction, state_ == DatasetState::Insert);
    if (beforePost) beforePost(*this);
    // An engine failure (a lock held past the busy timeout, a constraint) leaves state and
    // buffer exactly as they were, so the user's values survive and the post can be retried.
    std::int64_t rowid = 0;
    if (state_ == DatasetState::Insert) {
        rowid = impl_->table->insert(impl_->buffer);
    } else {
        const detail::Row& asRead = *rows().current();
        rowid = asRead.rowid;
        switch (impl_->table->update(asRead, impl_->buffer)) {
        case detail::TableAccess::UpdateResult::Written: break;
        case detail::TableAccess::UpdateResult::Changed:
            throw RowChangedError(
                "Het record is intussen door een andere gebruiker of een ander programma gewijzigd "
                "(tabel " +
                impl_->table->table() +
                "). Uw invoer is niet opgeslagen en staat nog "
                "in het scherm; vernieuw de gegevens en voer de wijziging opnieuw in.",
                false);
        case detail::TableAccess::UpdateResult::Removed: throw removedRowError();
        }
    }
    if (transaction) transaction->commit();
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

void Dataset::updateRecord() {
    if (!isEditing()) return;
    for (auto* source : BoundSources(impl_->sources)) source->notifyUpdateRecord();
}

// One refusal for a row gone since it was read, whether an edit, a post or a delete found it
// gone, so that the window asks its one question about it.
RowChangedError Dataset::removedRowError() const {
    // The table as the module names it (a server keeps its names in lower case).
    return RowChangedError("Het record is intussen door een ander programma verwijderd (tabel " +
                               std::string(text::withoutDbExtension(tableName_)) + ")",
                           true);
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
    for (auto* source : BoundSources(impl_->sources)) source->notifyCheckBrowseMode();
    if (beforeDelete) beforeDelete(*this);
    const detail::TableAccess::UpdateResult result = impl_->table->remove(*impl_->cursor->current());
    bool wasEditing = state_ == DatasetState::Edit;
    if (result != detail::TableAccess::UpdateResult::Written)
        refusedDelete(result == detail::TableAccess::UpdateResult::Removed);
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

// The row changed or went away since it was read: nothing is deleted, and the dataset shows the
// row as it is stored now, so that a second delete is asked about what it would really remove.
// A pending edit of the row is dropped, as the delete the user confirmed would have dropped it.
void Dataset::refusedDelete(bool removed) {
    // The table as the module names it (a server keeps its names in lower case).
    const std::string table(text::withoutDbExtension(tableName_));
    const bool wasEditing = isEditing();
    state_ = DatasetState::Browse;
    impl_->modified = false;
    std::optional<detail::Row> fresh;
    if (!removed) fresh = impl_->table->rowByRowid(impl_->cursor->current()->rowid);
    if (fresh)
        impl_->cursor->replaceCurrent(std::move(*fresh));
    else
        refresh();
    loadBuffer();
    if (wasEditing) notifyState();
    notifyData(nullptr);
    if (removed) throw removedRowError();
    throw RowChangedError("Het record is intussen door een andere gebruiker of een ander programma gewijzigd (tabel " +
                              table + "). Het is niet verwijderd; het scherm toont nu de opgeslagen gegevens. " +
                              "Verwijder het opnieuw als dat nog nodig is.",
                          false);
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

void Dataset::attach(DataSource* source) {
    if (source && std::find(impl_->sources.begin(), impl_->sources.end(), source) == impl_->sources.end())
        impl_->sources.push_back(source);
}

void Dataset::detach(DataSource* source) {
    impl_->sources.erase(std::remove(impl_->sources.begin(), impl_->sources.end(), source), impl_->sources.end());
}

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
    for (auto* source : BoundSources(impl_->sources)) source->notifyCheckBrowseMode();
    if (state_ == DatasetState::SetKey) cancel();
    if (!isEditing()) return;
    // Text still held by a control counts as a change: handed over first, it decides between post
    // and cancel, instead of being dropped with a cancelled row (a refusal stops the move).
    for (auto* source : BoundSources(impl_->sources)) source->notifyUpdateRecord();
    if (impl_->modified)
        post();
    else
        cancel();
}

void Dataset::moved() {
    // Rows not read yet are loaded into the buffer by their read.
    if (!impl_->deferred) loadBuffer();
    notifyData(nullptr);
    if (afterScroll) afterScroll(*this);
}

void Dataset::notifyState() {
    for (auto* source : BoundSources(impl_->sources)) source->notifyStateChanged();
}

void Dataset::notifyData(const Field* field) {
    for (auto* source : BoundSources(impl_->sources)) source->notifyDataChanged(field);
}

std::string_view toString(DatasetState state) {
    switch (state) {
    case DatasetState::Inactive: return "Inactive";
    case DatasetState::Browse: return "Browse";
    case DatasetState::Edit: return "Edit";
    case DatasetState::Insert: return "Insert";
    case DatasetState::SetKey: return "SetKey";
    case DatasetState::CalcFields: return "CalcFields";
    }
    return "";
}

}  // namespace woning::engine
