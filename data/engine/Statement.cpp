/*
 * Wraps one prepared SQLite statement: values are bound, step() moves through the rows and
 * column() reads the current one. Each statement handle has a single owner, which on destruction
 * either hands it back to its Database or finalizes it. The Database is held by plain pointer and
 * is used for error checks, change counts and recycling, so it must outlive the Statement.
 */
#include "data/engine/Statement.h"

#include "data/engine/Database.h"
#include "data/engine/Errors.h"
#include "data/engine/SqliteCheck.h"
#include "data/engine/Text.h"

#include <sqlite3.h>

namespace woning::engine {

Statement::Statement(Database& db, sqlite3_stmt* stmt, bool cached) : db_(&db), stmt_(stmt), cached_(cached) {}

// Emptying the source leaves one owner; otherwise both destructors would release the same handle.
Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_), cached_(other.cached_) {
    other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The old handle goes first, while db_ and cached_ still describe it.
        release();
        db_ = other.db_;
        stmt_ = other.stmt_;
        cached_ = other.cached_;
        other.stmt_ = nullptr;
    }
    return *this;
}

Statement::~Statement() { release(); }

// An empty handle falls through to sqlite3_finalize, which does nothing with null, so releasing a
// moved-from statement is harmless.
void Statement::release() noexcept {
    if (cached_ && stmt_)
        db_->recycle(stmt_);
    else
        sqlite3_finalize(stmt_);
    stmt_ = nullptr;
}

// Parameters count from 1, unlike the columns in column(), which count from 0.
void Statement::bind(int index, const Value& value) {
    int rc = SQLITE_OK;
    // The storage forms other programs read: money as REAL, dates as ISO text, empty as NULL.
    if (std::holds_alternative<std::monostate>(value)) {
        rc = sqlite3_bind_null(stmt_, index);
    } else if (auto* i = std::get_if<std::int64_t>(&value)) {
        rc = sqlite3_bind_int64(stmt_, index, *i);
    } else if (auto* d = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(stmt_, index, *d);
    } else if (auto* c = std::get_if<Currency>(&value)) {
        rc = sqlite3_bind_double(stmt_, index, c->toDouble());
    } else if (auto* s = std::get_if<std::string>(&value)) {
        rc = sqlite3_bind_text(stmt_, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    } else if (auto* date = std::get_if<Date>(&value)) {
        std::string iso = date->toIso();
        // SQLITE_TRANSIENT makes SQLite copy the text at once; iso is gone at the end of this
        // branch, long before the statement runs.
        rc = sqlite3_bind_text(stmt_, index, iso.data(), static_cast<int>(iso.size()), SQLITE_TRANSIENT);
    }
    checkSqlite(rc, db_->handle(), "Parameter " + std::to_string(index));
}

// The prefix is dropped on both sides and case is ignored, so id, :ID and @id all find a parameter
// written as :id. SQLite numbers parameters from 1, which leaves 0 free for not found.
int Statement::parameterIndex(std::string_view name) const {
    if (!name.empty() && (name.front() == ':' || name.front() == '@' || name.front() == '$')) name.remove_prefix(1);
    int count = sqlite3_bind_parameter_count(stmt_);
    for (int i = 1; i <= count; ++i) {
        const char* candidate = sqlite3_bind_parameter_name(stmt_, i);
        // A bare ? has no name and gives null here; it can be bound by number only.
        if (candidate && candidate[0] != '\0' && text::equalsIgnoreCase(candidate + 1, name)) return i;
    }
    return 0;
}

void Statement::bind(std::string_view name, const Value& value) {
    int index = parameterIndex(name);
    if (index == 0) throw EngineError("Parameter " + std::string(name) + " komt niet voor in de opdracht");
    bind(index, value);
}

bool Statement::hasParameter(std::string_view name) const { return parameterIndex(name) != 0; }

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    try {
        checkSqlite(rc, db_->handle());
    } catch (...) {
        // The message is read before the reset, which starts the statement over and may
        // overwrite it.
        sqlite3_reset(stmt_);
        throw;
    }
    return rc == SQLITE_ROW;
}

int Statement::exec() {
    // Rows are discarded, but stepping goes on to the end so that the statement completes.
    while (step()) {
    }
    return db_->changes();
}

void Statement::reset() {
    // sqlite3_reset repeats the result of the last step, whose failure step() has reported.
    sqlite3_reset(stmt_);
    // sqlite3_reset keeps the bound values; clearing them makes a parameter that is not bound
    // again read as NULL instead of its previous value.
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

std::string Statement::columnName(int column) const {
    // SQLite gives null when memory runs out or the column does not exist, and a std::string
    // cannot be made from null.
    const char* name = sqlite3_column_name(stmt_, column);
    return name ? name : "";
}

// The type comes from the stored value, not the declared column: a date bound as Date comes back
// as text, and a Currency as a number.
Value Statement::column(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(stmt_, column));
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void* data = sqlite3_column_blob(stmt_, column);
        // The length comes from SQLite and not from a terminator, so text with a NUL byte inside
        // arrives whole.
        int size = sqlite3_column_bytes(stmt_, column);
        return Value(std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)));
    }
    default:
        return Value();
    }
}

}  // namespace woning::engine
