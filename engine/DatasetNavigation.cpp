/*
 * Moves the dataset's current record over a cursor and keeps the bof and eof flags in step with
 * it. The moves share one order: checkBrowseMode deals with a pending edit, the cursor goes to its
 * row, the flags are set and moved() follows. A key search gathers values between setKey and
 * gotoKey, while findKey goes straight to locate. The row readers at the end choose between the
 * stored row and the record buffer.
 */
#include "engine/Dataset.h"
#include "engine/DatasetImpl.h"
#include "engine/Errors.h"

namespace woning::engine {

void Dataset::setKey() {
    requireOpen("een sleutel zoeken");
    checkBrowseMode();
    impl_->stateBeforeSetKey = state_;
    // Both vectors hold one entry per field, so a field's index addresses either. The flag tells a
    // field assigned null, which belongs to the key, from one never assigned.
    impl_->keyBuffer.assign(fields_.size(), Value());
    impl_->keyAssigned.assign(fields_.size(), false);
    state_ = DatasetState::SetKey;
    notifyState();
}

bool Dataset::gotoKey() {
    requireOpen("een sleutel zoeken");
    // The earlier state must be back before locate runs, because locate calls checkBrowseMode,
    // which would otherwise still see SetKey.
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
    // The key takes the column's own kind, so the text "12" searches an Integer column as the
    // whole number 12. A key that cannot be converted throws before the cursor moves.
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
        // The new cursor replaces the old one only after a hit. On a miss it is dropped and the
        // deferred read stays in place.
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

void Dataset::first() {
    requireOpen("naar het eerste record gaan");
    checkBrowseMode();
    // A deferred read in the dataset's own order lands on the first row already, and the move
    // below loads its buffer.
    if (impl_->deferred && !impl_->deferred->at && impl_->deferred->firstIn == impl_->orderColumns)
        placeDeferredCursor();
    else
        rows().first();
    impl_->bof = true;
    // With no rows both flags become true. Either branch above has placed the cursor, so it can be
    // read directly here.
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
        // Only an attempt to go past the last row sets eof: with three rows, two calls from the
        // first reach the third with eof still false, and the next call sets it. The buffer is not
        // reloaded.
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
    // A row the cursor refuses leaves both flags and the buffer as they were.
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
    // A record being inserted has no cursor row yet and counts as the row after the last: with
    // five stored rows, 0 to 4, this gives 5. valueAt uses the same number.
    if (state_ == DatasetState::Insert) return rows().count();
    return rows().position();
}

std::optional<std::int64_t> Dataset::bookmarkAt(int row) const {
    if (!isOpen() || row < 0) return std::nullopt;
    const detail::Row* stored = rows().rowAt(row);
    if (!stored) return std::nullopt;
    return stored->rowid;
}

bool Dataset::gotoBookmark(std::int64_t bookmark) {
    requireOpen("naar een record gaan");
    checkBrowseMode();
    // Counted after checkBrowseMode, so the scan covers the rows as they stand once a pending edit
    // is dealt with. The search is linear, on rowid.
    const int count = recordCount();
    for (int row = 0; row < count; ++row) {
        const detail::Row* stored = rows().rowAt(row);
        if (!stored || stored->rowid != bookmark) continue;
        moveTo(row);
        return true;
    }
    return false;
}

Value Dataset::valueAt(int row, const Field& field) const {
    if (!isOpen()) return Value();
    settle();
    std::size_t index = static_cast<std::size_t>(field.index());
    if (state_ == DatasetState::Insert && row == impl_->cursor->count()) return impl_->buffer[index];
    const detail::Row* stored = impl_->cursor->rowAt(row);
    if (!stored) return Value();
    const detail::Row* current = impl_->cursor->current();
    // The current row is read from the buffer, so unposted changes show. During an insert the
    // buffer belongs to the new record, and this row falls through to its stored values.
    if (current && current->rowid == stored->rowid && state_ != DatasetState::Insert) return impl_->buffer[index];
    return stored->values[index];
}

Value Dataset::storedValueAt(int row, const Field& field) const {
    if (!isOpen()) return Value();
    settle();
    // Ignores the buffer, so during an edit this still gives the value from before the change.
    const detail::Row* stored = impl_->cursor->rowAt(row);
    return stored ? stored->values[static_cast<std::size_t>(field.index())] : Value();
}

void Dataset::requireReadableRows() const {
    if (!isOpen()) return;
    const int count = recordCount();
    for (int row = 0; row < count; ++row)
        for (const auto& field : fields_)
            if (!field->calculated()) field->requireReadable(valueAt(row, *field));
}

}  // namespace woning::engine
