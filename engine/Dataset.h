#pragma once

#include "engine/Field.h"
#include "engine/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace woning::engine {

class RowChangedError;
class DataSource;
class Database;
namespace detail {
class DatasetLink;
class RowCursor;
}  // namespace detail

enum class DatasetState { Inactive, Browse, Edit, Insert, SetKey, CalcFields };

// A table of an alias, seen through a cursor and one record buffer (the classic dataset model).
//
// Declared fields (addField) are the ones the dataset reads and writes; other columns of the table
// are never touched. A dataset without declared fields takes every column of the table at open.
// A linked dataset (setMasterSource) loads only the rows whose master field equals the master's
// current value and follows the master's cursor; an unlinked dataset is never read whole: it holds
// its current row only, finds keys with an index look-up and counts with SQL.
//
// Event order (the record rules depend on it):
//   append/insert: end a pending edit (post when modified, else cancel); beforeInsert; new buffer;
//                  master field stamped; onNewRecord; state Insert (data sources told); afterInsert
//   edit:          without rows: append instead; else beforeEdit; state Edit; afterEdit
//   post:          data sources hand over pending text; beforePost; write (an error leaves state and
//                  buffer as they were); state Browse; afterPost. beforePost and the write are one
//                  transaction (the caller's, when one is open)
//   cancel:        no effect in Browse; else drop the buffer; state Browse
//   delete:        remove the current row; afterDelete; cursor on a neighbour (a row another
//                  connection changed or deleted since it was read is not removed: RowChangedError,
//                  the row shown as stored now, no afterDelete)
//   refresh:       end a pending edit as append does; re-read; calculated fields; data changed
//   close:         drop a pending edit unposted; state Inactive
// Every write is durable when the call returns. Engine failures throw EngineError.
//
// Details of this engine that callers may rely on:
//   - During onNewRecord state() is already Insert and fields may be assigned; the data sources
//     hear of the state afterwards. The stamped master field and onNewRecord's assignments do not
//     make the row modified, so a row nobody typed in is cancelled, not posted, by refresh/moves.
//   - edit re-reads the row from the table first (other programs and the totals statements write
//     the same rows); a row deleted meanwhile gives RowChangedError (removed), as a post does.
//   - delete: beforeDelete; the row is removed; the cursor moves to the next row (else the prior);
//     afterDelete runs with the cursor already there; a pending edit of that row is dropped.
//   - Post writes every declared non-calculated field (UPDATE by the row key; autoincrement fields
//     are left to the backend) and re-reads the row. The UPDATE holds only while every stored
//     field still has the value edit read: a row another connection (a second desk, another
//     program, the module's own statements) changed or deleted since is refused with
//     RowChangedError, state and typed values as they were. A text longer than the field's size is refused with
//     ConversionError at assignment, never cut off.
//   - Calculated fields are computed for the current record only (valueAt of another row gives
//     null for them).
//   - While a new row is being inserted it is shown after the stored rows: currentRow() is
//     recordCount() (which counts stored rows only) and valueAt(recordCount(), f) is the buffer.
//   - open, a link (setMasterSource, a master's new value) and an index change leave the rows
//     unread: they are read once, when the dataset is first used (a field read, a move, a count,
//     an edit), on the first row after open and link, on the same row after an index change.
//     So opening, indexing and linking costs one read, and a key search right after open reads
//     only the row found. A failure of that read comes from the call that uses the dataset.
//   - A master's move first lets its detail datasets end their pending edits (checkBrowseMode);
//     a detail still holding a changed row when the master's value changes keeps it unposted
//     rather than drop it, and follows the master at its next change.
class Dataset {
public:
    using Handler = std::function<void(Dataset&)>;

    explicit Dataset(std::string componentName);
    ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    const std::string& name() const { return name_; }

    // Where the rows live. The table name matches without regard to case and without ".db".
    void setAlias(std::string alias);
    const std::string& alias() const { return alias_; }
    void setTableName(std::string tableName);
    const std::string& tableName() const { return tableName_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

    Field& addField(FieldDef def);
    Field& fieldByName(std::string_view name);  // throws ModuleError when there is none
    Field* findField(std::string_view name);
    const std::vector<std::unique_ptr<Field>>& fields() const { return fields_; }

    // Open an open dataset: nothing. Close: drops a pending edit unposted.
    void open();
    void close();
    bool isOpen() const { return state_ != DatasetState::Inactive; }
    DatasetState state() const { return state_; }
    bool isEditing() const { return state_ == DatasetState::Edit || state_ == DatasetState::Insert; }
    // True when a field of the record buffer was assigned since edit/insert began.
    bool isModified() const;
    // While editing: the data sources' controls hand over their pending text now, as they do at
    // the start of a post (may throw when a control's text is refused), so that isModified()
    // tells whether anything was typed. Nothing in any other state.
    void updateRecord();
    // True while an open, a re-sort or a new master record has left the rows unread: the next read
    // of a field, a count or a move reads them first, a statement that can fail and that computes
    // the calculated fields. Painting and change notifications leave such a dataset alone.
    bool hasUnreadRows() const;

    // Switches order and key to the named index ("Index_Woning"; names compare without regard to
    // case; empty selects the primary key). The index must exist in the database as TABLE__NAME.
    void setIndexName(std::string indexName);
    const std::string& indexName() const { return indexName_; }
    // Whether the table has the named index (open or not). Throws EngineError when the alias's
    // database cannot be reached.
    bool hasIndex(std::string_view indexName) const;
    // Link: only rows whose masterField equals the master's current value of the same name.
    // Passing nullptr unlinks.
    void setMasterSource(DataSource* master, std::string masterField);
    bool isLinked() const;

    // Key search on the current index's first field: setKey; fieldByName(..).setValue(..); gotoKey.
    void setKey();
    bool gotoKey();
    // Shorthand for the three calls above with one key value.
    bool findKey(const Value& key);

    void append();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    void refresh();
    // Ends a pending edit: posts when a field was assigned, else cancels; a detail dataset
    // linked to this one ends its own first. Leaves a set-key state. Nothing in browse.
    void checkBrowseMode();
    // Nothing to flush (each write is durable on return); kept so that callers document intent.
    void saveChanges();

    // Cursor. Moving first ends a pending edit (post when modified, else cancel).
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);
    bool eof() const;
    bool bof() const;
    int recordCount() const;  // the rows the dataset shows
    int currentRow() const;   // 0-based, -1 without rows
    // A row's identity, which stays with the row where a post or a refresh moves it in the order;
    // nullopt for a place without a stored row (the new row being inserted, out of range).
    std::optional<std::int64_t> bookmarkAt(int row) const;
    // Ends a pending edit (post when modified, else cancel), then goes to the bookmarked row,
    // wherever the order now puts it. False, the cursor where ending the edit left it, when the
    // row is no longer among the dataset's rows. Meant, as moveTo is, for a linked dataset's rows.
    bool gotoBookmark(std::int64_t bookmark);

    // The stored value of any loaded row (linked or small datasets), without moving the cursor.
    // For the current row while editing this is the record buffer.
    Value valueAt(int row, const Field& field) const;
    // The same as the table holds it: a pending edit of the current row left out.
    Value storedValueAt(int row, const Field& field) const;
    // Throws StoredValueError for the first stored value among the dataset's rows (a linked
    // dataset: the master's rows only) that breaks the storage contract. Nothing when closed.
    void requireReadableRows() const;

    // Events.
    Handler beforeInsert, afterInsert, beforeEdit, afterEdit, beforePost, afterPost;
    Handler beforeDelete, afterDelete, onNewRecord, onCalcFields, afterScroll;

    // Data sources bound to this dataset (for state and data-change notifications).
    void attach(DataSource* source);
    void detach(DataSource* source);

    // Internal: used by Field.
    const Value& bufferValue(int fieldIndex) const;
    void assignFromField(Field& field, const Value& value);

private:
    [[noreturn]] void refusedDelete(bool removed);
    RowChangedError removedRowError() const;
    friend class detail::DatasetLink;
    struct Impl;

    void requireOpen(const char* operation) const;
    void requireClosed(const char* operation) const;
    void requireWritable() const;
    // The cursor on the row with that rowid while it exists in the dataset's rows, else on the first.
    void makeCursorAt(std::optional<std::int64_t> rowid);
    // Leaves the rows unread: once it is used, the dataset stands on the row with rowid `at`
    // while it is among its rows, else on the first row of its order (within the link).
    void deferRead(std::optional<std::int64_t> at = std::nullopt);
    // Reads the rows a deferred read left unread; nothing when they were read.
    void settle() const;
    // The read settle() makes: the rows, then the record buffer from the row the read stands on.
    void readDeferredRows();
    // The same read without the buffer, for a caller that loads it right after.
    void placeDeferredCursor();
    // The cursor, the rows read first.
    detail::RowCursor& rows() const;
    Value masterValue() const;
    void masterChanged();
    bool locate(const std::vector<std::pair<std::string, Value>>& key);
    void loadBuffer();
    void computeCalcFields();
    void moved();
    void notifyState();
    void notifyData(const Field* field);

    std::string name_;
    std::string alias_;
    std::string tableName_;
    std::string indexName_;
    bool readOnly_ = false;
    DatasetState state_ = DatasetState::Inactive;
    std::vector<std::unique_ptr<Field>> fields_;
    std::unique_ptr<Impl> impl_;
};

std::string_view toString(DatasetState state);

}  // namespace woning::engine
