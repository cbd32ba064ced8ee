#include "engine/SqliteBackend.h"

#include "engine/Errors.h"
#include "engine/Session.h"
#include "engine/SqliteCheck.h"
#include "engine/Text.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cctype>
#include <cstring>
#include <system_error>

namespace woning::engine::backend {

namespace {

constexpr char SqliteHeader[] = "SQLite format 3";  // 16 bytes with its terminating zero

// A file that is not an SQLite database at all is refused before SQLite reads it: opening a file
// of 0 bytes would make it a new, empty database. The file is never opened apart from SQLite:
// SQLite keeps its locks as POSIX locks, and closing any other descriptor of the file drops all
// of them for the whole process, so that a connection opened beside another one of this process
// would leave that one unlocked and another program could delete the write-ahead log under it.
// The size is asked of the file system, the header read through the connection's own file handle.
void requireReadableFile(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) throw EngineError("Databasebestand " + file.string() + " kan niet worden gelezen", SQLITE_CANTOPEN);
    if (size == 0) throw EngineError("Databasebestand " + file.string() + " is leeg", SQLITE_NOTADB);
}

void requireDatabaseHeader(sqlite3* db, const std::filesystem::path& file) {
    sqlite3_file* handle = nullptr;
    char header[sizeof SqliteHeader] = {};
    const bool read =
        sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &handle) == SQLITE_OK && handle && handle->pMethods;
    // A file shorter than the header reads as SQLITE_IOERR_SHORT_READ with the rest zeroed.
    const int rc = read ? handle->pMethods->xRead(handle, header, sizeof header, 0) : SQLITE_IOERR;
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        throw EngineError("Databasebestand " + file.string() + " kan niet worden gelezen", SQLITE_CANTOPEN);
    if (std::memcmp(header, SqliteHeader, sizeof header) != 0)
        throw EngineError("Bestand " + file.string() + " is geen database", SQLITE_NOTADB);
}

// SQLite reads a WAL database through its -shm index, which it makes beside the file; in a
// folder the user may not write (a read-only share) it cannot, and refuses even a read. With no
// -wal file there either, the file alone holds every committed row, and SQLite may read it as a
// file nobody changes: immutable, without the index and without locks. A writer that starts
// meanwhile makes its own -wal, which this short read does not see.
bool readsAsImmutable(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::exists(file.string() + "-wal", ec) || std::filesystem::exists(file.string() + "-shm", ec))
        return false;
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    return ::access(dir.c_str(), W_OK) != 0;
}

// The file as an SQLite URI with the immutable parameter; the path's own characters escaped.
std::string immutableUri(const std::filesystem::path& file) {
    std::string uri = "file:";
    for (const unsigned char c : std::filesystem::absolute(file).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            constexpr char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xf];
        }
    }
    return uri + "?immutable=1";
}

class SqliteStatement : public StatementHandle {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt)
        : db_(db), stmt_(stmt), text_(sqlite3_sql(stmt) ? sqlite3_sql(stmt) : "") {}
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bind(int index, const Value& value) override {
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
            rc = sqlite3_bind_text(stmt_, index, iso.data(), static_cast<int>(iso.size()), SQLITE_TRANSIENT);
        }
        // The context is only made for a failure: a run binds millions of values.
        if (rc != SQLITE_OK) checkSqlite(rc, db_, "Parameter " + std::to_string(index));
    }

    int parameterIndex(std::string_view name) const override {
        int count = sqlite3_bind_parameter_count(stmt_);
        for (int i = 1; i <= count; ++i) {
            const char* candidate = sqlite3_bind_parameter_name(stmt_, i);
            if (candidate && candidate[0] != '\0' && text::equalsIgnoreCase(candidate + 1, name)) return i;
        }
        return 0;
    }

    bool step() override {
        const int rc = sqlite3_step(stmt_);
        try {
            checkSqlite(rc, db_);
        } catch (...) {
            // The message is read before the reset, which starts the statement over and may
            // overwrite it.
            sqlite3_reset(stmt_);
            throw;
        }
        return rc == SQLITE_ROW;
    }

    void reset() override {
        // sqlite3_reset repeats the result of the last step, whose failure step() has reported.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

    int columnCount() const override { return sqlite3_column_count(stmt_); }

    std::string columnName(int column) const override {
        const char* name = sqlite3_column_name(stmt_, column);
        return name ? name : "";
    }

    Value column(int column) const override {
        // The column's value once, then read as it is: each sqlite3_column_ call finds the column
        // anew and checks for a failed allocation, which for the millions of values of a run cost
        // more than reading them. The value is unprotected, which only matters when another
        // thread uses the connection, and a connection here is only ever used by one.
        sqlite3_value* value = sqlite3_column_value(stmt_, column);
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER: return Value(static_cast<std::int64_t>(sqlite3_value_int64(value)));
        case SQLITE_FLOAT: return Value(sqlite3_value_double(value));
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const void* data = sqlite3_value_blob(value);
            const int size = sqlite3_value_bytes(value);
            // A failed allocation leaves no bytes where there are some.
            if (!data && size > 0) checkSqlite(SQLITE_NOMEM, nullptr);
            return Value(std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)));
        }
        default: return Value();
        }
    }

    bool columnIsBlob(int column) const override { return sqlite3_column_type(stmt_, column) == SQLITE_BLOB; }

    const std::string& text() const override { return text_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
    std::string text_;
};

class SqliteConnection : public Connection {
public:
    SqliteConnection(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}
    ~SqliteConnection() override {
        schemaVersion_.reset();
        // Statements in use are owned by their users and finalized before; close_v2 defers the
        // close until the last of them is gone should one outlive the connection by mistake.
        sqlite3_close_v2(db_);
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    sqlite3* handle() const { return db_; }

    std::string describe() const override { return file_.string(); }
    const Dialect& dialect() const override {
        static const Dialect sqlite;
        return sqlite;
    }

    void exec(std::string_view sql) override {
        const std::string text(sql);
        checkSqlite(sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr), db_);
    }

    std::unique_ptr<StatementHandle> prepare(std::string_view sql, bool persistent) override {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                    persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            checkSqlite(rc, db_, "SQL-fout in \"" + std::string(sql) + "\"");
        }
        return std::make_unique<SqliteStatement>(db_, stmt);
    }

    int changes() const override { return sqlite3_changes(db_); }
    // A file SQLite opened for reading only, or a connection told to refuse every change.
    bool readOnly() const override {
        if (sqlite3_db_readonly(db_, "main") == 1) return true;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, "PRAGMA query_only", -1, &stmt, nullptr) != SQLITE_OK) return false;
        const bool queryOnly = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) != 0;
        sqlite3_finalize(stmt);
        return queryOnly;
    }
    std::int64_t lastInsertRowId() override { return sqlite3_last_insert_rowid(db_); }

    // IMMEDIATE takes the write lock at once (waiting for the busy timeout), so the statements
    // inside never fail half-way because another connection wrote in between.
    void begin() override { exec("BEGIN IMMEDIATE"); }
    bool inTransaction() const override { return sqlite3_get_autocommit(db_) == 0; }

    // Asked at every dataset open, so the statement is kept.
    std::int64_t schemaVersion() override {
        if (!schemaVersion_) schemaVersion_ = prepare("PRAGMA schema_version", true);
        const bool row = schemaVersion_->step();
        const std::int64_t version = row ? std::get<std::int64_t>(schemaVersion_->column(0)) : 0;
        schemaVersion_->reset();
        return version;
    }

    std::vector<SchemaObject> schemaObjects() override {
        auto st = prepare("SELECT type, name FROM sqlite_master WHERE type IN ('table', 'index')", false);
        std::vector<SchemaObject> objects;
        while (st->step())
            objects.push_back({std::get<std::string>(st->column(0)) == "table", std::get<std::string>(st->column(1))});
        return objects;
    }

    std::vector<ColumnFacts> tableColumns(const std::string& table) override {
        // PRAGMA arguments cannot be bound; the table-valued form takes the name as a parameter.
        auto st = prepare("SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid", false);
        st->bind(1, Value(table));
        std::vector<ColumnFacts> columns;
        while (st->step()) {
            ColumnFacts info;
            info.name = std::get<std::string>(st->column(0));
            Value type = st->column(1);
            if (auto* text = std::get_if<std::string>(&type)) info.declaredType = *text;
            info.primaryKeyPosition = static_cast<int>(std::get<std::int64_t>(st->column(2)));
            columns.push_back(std::move(info));
        }
        return columns;
    }

    const char* indexColumnsSql() const override { return "SELECT name FROM pragma_index_info(?1) ORDER BY seqno"; }

    std::string rowKeyColumn(const std::string&) override { return "rowid"; }

    void trace(std::function<void(std::string_view)> statements, std::function<void()> rows) override {
        statementObserver_ = std::move(statements);
        rowObserver_ = std::move(rows);
        // SQLite keeps one trace callback per connection, so both observers share it.
        const unsigned mask = (statementObserver_ ? SQLITE_TRACE_STMT : 0u) | (rowObserver_ ? SQLITE_TRACE_ROW : 0u);
        if (mask == 0) {
            sqlite3_trace_v2(db_, 0, nullptr, nullptr);
            return;
        }
        auto callback = [](unsigned event, void* context, void*, void* text) -> int {
            auto* self = static_cast<SqliteConnection*>(context);
            if (event == SQLITE_TRACE_STMT && self->statementObserver_ && text)
                self->statementObserver_(static_cast<const char*>(text));
            else if (event == SQLITE_TRACE_ROW && self->rowObserver_)
                self->rowObserver_();
            return 0;
        };
        checkSqlite(sqlite3_trace_v2(db_, mask, callback, this), db_);
    }

    int openStatementCount() const override {
        int count = 0;
        for (sqlite3_stmt* stmt = sqlite3_next_stmt(db_, nullptr); stmt; stmt = sqlite3_next_stmt(db_, stmt)) ++count;
        return count;
    }

private:
    sqlite3* db_;
    std::filesystem::path file_;
    std::function<void(std::string_view)> statementObserver_;
    std::function<void()> rowObserver_;
    std::unique_ptr<StatementHandle> schemaVersion_;
};

}  // namespace

std::unique_ptr<Connection> openSqlite(const std::filesystem::path& file, FileAccess access) {
    const bool create = access == FileAccess::Create;
    std::error_code ec;
    if (!create && !std::filesystem::exists(file, ec))
        throw EngineError("Databasebestand " + file.string() + " bestaat niet");
    if (!create) requireReadableFile(file);
    sqlite3* raw = nullptr;
    // A connection is only ever used by the thread that opened it (the engine starts no thread), so
    // SQLite's own per-connection mutex only costs: a few hundred lock entries per client in recalc.
    // Read-only, SQLite reads a WAL database without making its -shm file where it cannot.
    int flags = (access == FileAccess::Read ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX |
                (create ? SQLITE_OPEN_CREATE : 0);
    const bool immutable = access == FileAccess::Read && readsAsImmutable(file);
    if (immutable) flags |= SQLITE_OPEN_URI;
    int rc = sqlite3_open_v2(immutable ? immutableUri(file).c_str() : file.string().c_str(), &raw, flags, nullptr);
    // The connection takes ownership of the handle even when opening failed, so that it is closed.
    auto connection = std::make_unique<SqliteConnection>(raw, file);
    checkSqlite(rc, raw, "Openen van " + file.string());
    if (!create) requireDatabaseHeader(raw, file);
    checkSqlite(sqlite3_extended_result_codes(raw, 1), raw, "extended result codes");
    checkSqlite(sqlite3_busy_timeout(raw, Session::BusyTimeoutMs), raw, "busy timeout");
    return connection;
}

void startWriting(Connection& sqlite) {
    // Switching the journal mode writes the file's header; SQLite opened the file for reading only
    // where the user may not write it, and every write then fails on its own with SQLITE_READONLY.
    if (sqlite.readOnly()) return;
    // The pragma answers with the mode the file is in afterwards. SQLite keeps the old one without
    // an error where it cannot switch (a file system or VFS without shared memory): there readers
    // of other programs would wait for our writes, which the engine promises they need not.
    const auto mode = sqlite.prepare("PRAGMA journal_mode=WAL", false);
    const Value answer = mode->step() ? mode->column(0) : Value();
    const auto* kept = std::get_if<std::string>(&answer);
    if (!kept || !text::equalsIgnoreCase(*kept, "wal"))
        throw EngineError("Databasebestand " + sqlite.describe() + " kan niet in WAL-modus worden gezet (modus '" +
                          (kept ? *kept : std::string()) + "' blijft)");
    sqlite.exec("PRAGMA synchronous=FULL;");
}

}  // namespace woning::engine::backend
