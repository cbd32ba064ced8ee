#include "data/engine/Database.h"

#include "data/engine/Errors.h"
#include "data/engine/SchemaCache.h"
#include "data/engine/Session.h"
#include "data/engine/Text.h"

#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace woning::engine {

namespace {

std::string_view withoutDbExtension(std::string_view name) {
    if (name.size() > 3 && text::equalsIgnoreCase(name.substr(name.size() - 3), ".db")) name.remove_suffix(3);
    return name;
}

}  // namespace

// Idle statements of prepareCached by their text. The texts come from the engine's own code
// (one per table and kind of access), so the cache stays small; the cap only guards against a
// caller that builds ever new texts.
struct Database::StatementCache {
    static constexpr std::size_t MaxIdle = 512;
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>> idle;
    std::size_t idleCount = 0;

    ~StatementCache() {
        for (auto& entry : idle)
            for (sqlite3_stmt* stmt : entry.second) sqlite3_finalize(stmt);
    }
};

namespace {

// Failures that are about the database file rather than one statement: their message names the
// file, so a user can tell which copy is read-only, damaged or locked.
bool isFileFailure(int resultCode) {
    switch (resultCode & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_CANTOPEN:
    case SQLITE_FULL:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PERM:
        return true;
    default:
        return false;
    }
}

std::string withFileName(std::string message, int resultCode, sqlite3* db) {
    if (db == nullptr || !isFileFailure(resultCode)) return message;
    const char* file = sqlite3_db_filename(db, "main");
    if (file == nullptr || file[0] == '\0') return message;
    return message + " (databasebestand " + file + ")";
}

constexpr char SqliteHeader[] = "SQLite format 3";  // 16 bytes with its terminating zero

// A file that is not an SQLite database at all is refused before SQLite sees it: opening a file
// of 0 bytes would make it a new, empty database.
void requireDatabaseFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw EngineError("Databasebestand " + file.string() + " kan niet worden gelezen", SQLITE_CANTOPEN);
    char header[sizeof SqliteHeader] = {};
    in.read(header, sizeof header);
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) throw EngineError("Databasebestand " + file.string() + " is leeg", SQLITE_NOTADB);
    if (got < sizeof header || std::memcmp(header, SqliteHeader, sizeof header) != 0)
        throw EngineError("Bestand " + file.string() + " is geen database", SQLITE_NOTADB);
}

}  // namespace

void checkSqlite(int resultCode, sqlite3* db, std::string_view context) {
    if (resultCode == SQLITE_OK || resultCode == SQLITE_ROW || resultCode == SQLITE_DONE) return;
    // sqlite3_errmsg describes the connection's latest failure, which is this one as long as we
    // check every call at once; without a connection only the code's own text is available.
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode);
    std::string message(context);
    if (!message.empty()) message += ": ";
    message += text;
    throw EngineError(withFileName(std::move(message), resultCode, db), resultCode);
}

std::shared_ptr<Database> Database::open(const std::filesystem::path& file, bool create,
                                         std::span<const std::string_view> requiredTables) {
    std::error_code ec;
    if (!create && !std::filesystem::exists(file, ec))
        throw EngineError("Databasebestand " + file.string() + " bestaat niet");
    if (!create) requireDatabaseFile(file);
    sqlite3* raw = nullptr;
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(file.string().c_str(), &raw, flags, nullptr);
    // The connection takes ownership of the handle even when opening failed, so that it is closed.
    std::shared_ptr<Database> db(new Database(raw, file));
    checkSqlite(rc, raw, "Openen van " + file.string());
    sqlite3_extended_result_codes(raw, 1);
    checkSqlite(sqlite3_busy_timeout(raw, Session::BusyTimeoutMs), raw, "busy timeout");
    // Everything up to here only reads: a damaged file or one without the tables we need is
    // refused as it is, before the journal mode below writes to it.
    for (std::string_view table : requiredTables)
        if (!db->findTable(table))
            throw EngineError("Databasebestand " + file.string() + " bevat de tabel " + std::string(table) + " niet");
    // WAL lets readers of other programs go on while we write; FULL makes every commit reach the
    // disk before the call returns, so a post that returned survives a crash of the process.
    db->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
    return db;
}

Database::Database(sqlite3* db, std::filesystem::path file)
    : db_(db),
      file_(std::move(file)),
      statementCache_(std::make_unique<StatementCache>()),
      schema_(std::make_unique<detail::SchemaCache>(*this)) {}

Database::~Database() {
    // Statements in use are owned by their users and finalized before; close_v2 defers the close
    // until the last of them is gone should one outlive the connection by mistake.
    schema_.reset();
    statementCache_.reset();
    sqlite3_close_v2(db_);
}

void Database::exec(std::string_view sql) {
    std::string text(sql);
    char* error = nullptr;
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw EngineError(withFileName(std::move(message), rc, db_), rc);
    }
}

Statement Database::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        checkSqlite(rc, db_, "SQL-fout in \"" + std::string(sql) + "\"");
    }
    return Statement(*this, stmt);
}

Statement Database::prepareCached(std::string_view sql) {
    std::string text(sql);
    auto it = statementCache_->idle.find(text);
    if (it != statementCache_->idle.end() && !it->second.empty()) {
        sqlite3_stmt* stmt = it->second.back();
        it->second.pop_back();
        --statementCache_->idleCount;
        return Statement(*this, stmt, true);
    }
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(db_, text.data(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        checkSqlite(rc, db_, "SQL-fout in \"" + text + "\"");
    }
    return Statement(*this, stmt, true);
}

void Database::recycle(sqlite3_stmt* stmt) noexcept {
    if (!stmt) return;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    const char* text = sqlite3_sql(stmt);
    if (!text || statementCache_->idleCount >= StatementCache::MaxIdle) {
        sqlite3_finalize(stmt);
        return;
    }
    try {
        statementCache_->idle[text].push_back(stmt);
        ++statementCache_->idleCount;
    } catch (...) {
        sqlite3_finalize(stmt);
    }
}

void Database::traceStatements(std::function<void(std::string_view)> observer) {
    traceObserver_ = std::move(observer);
    if (!traceObserver_) {
        sqlite3_trace_v2(db_, 0, nullptr, nullptr);
        return;
    }
    auto callback = [](unsigned, void* context, void*, void* text) -> int {
        auto* self = static_cast<Database*>(context);
        if (self->traceObserver_ && text) self->traceObserver_(static_cast<const char*>(text));
        return 0;
    };
    sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, callback, this);
}

std::optional<std::string> Database::findTable(std::string_view name) {
    schema_->check();
    return schema_->table(withoutDbExtension(name));
}

std::string Database::resolveTable(std::string_view name) {
    if (auto real = findTable(name)) return *real;
    throw EngineError("Tabel \"" + std::string(name) + "\" bestaat niet in " + file_.string());
}

std::optional<std::string> Database::findIndex(std::string_view indexName) {
    schema_->check();
    return schema_->index(indexName);
}

bool Database::hasIndex(std::string_view indexName) { return findIndex(indexName).has_value(); }

std::vector<Database::ColumnInfo> Database::tableColumns(std::string_view table) {
    schema_->check();
    return schema_->columns(std::string(table));
}

std::vector<std::string> Database::indexColumns(std::string_view index) {
    schema_->check();
    return schema_->indexColumns(std::string(index));
}

std::int64_t Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

int Database::changes() const { return sqlite3_changes(db_); }

bool Database::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

std::string quoteIdentifier(std::string_view name) {
    std::string out;
    appendQuotedIdentifier(out, name);
    return out;
}

void appendQuotedIdentifier(std::string& out, std::string_view name) {
    out += '"';
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// ---------------------------------------------------------------------------------------------

Statement::Statement(Database& db, sqlite3_stmt* stmt) : db_(&db), stmt_(stmt) {}

Statement::Statement(Database& db, sqlite3_stmt* stmt, bool cached) : db_(&db), stmt_(stmt), cached_(cached) {}

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_), cached_(other.cached_) {
    other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        release();
        db_ = other.db_;
        stmt_ = other.stmt_;
        cached_ = other.cached_;
        other.stmt_ = nullptr;
    }
    return *this;
}

Statement::~Statement() { release(); }

void Statement::release() noexcept {
    if (cached_ && stmt_)
        db_->recycle(stmt_);
    else
        sqlite3_finalize(stmt_);
    stmt_ = nullptr;
}

void Statement::bind(int index, const Value& value) {
    sqlite3* db = db_->handle();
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
    checkSqlite(rc, db, "Parameter " + std::to_string(index));
}

int Statement::parameterIndex(std::string_view name) const {
    if (!name.empty() && (name.front() == ':' || name.front() == '@' || name.front() == '$')) name.remove_prefix(1);
    int count = sqlite3_bind_parameter_count(stmt_);
    for (int i = 1; i <= count; ++i) {
        const char* candidate = sqlite3_bind_parameter_name(stmt_, i);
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
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Read the message before the reset, which starts the statement over and may overwrite it.
    std::string message = sqlite3_errmsg(db_->handle());
    sqlite3_reset(stmt_);
    throw EngineError(withFileName(std::move(message), rc, db_->handle()), rc);
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

std::string Statement::columnName(int column) const {
    const char* name = sqlite3_column_name(stmt_, column);
    return name ? name : "";
}

Value Statement::column(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(stmt_, column));
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void* data = sqlite3_column_blob(stmt_, column);
        int size = sqlite3_column_bytes(stmt_, column);
        return Value(std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)));
    }
    default:
        return Value();
    }
}

// ---------------------------------------------------------------------------------------------

Transaction::Transaction(Database& db) : db_(db) {
    if (db.inTransaction()) throw EngineError("Er loopt al een transactie op " + db.file().string());
    // IMMEDIATE takes the write lock at once (waiting for the busy timeout), so the statements
    // inside never fail half-way because another connection wrote in between.
    db_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (done_) return;
    // A failed rollback leaves SQLite to roll back at close; nothing may escape a destructor.
    sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    db_.exec("COMMIT");
    done_ = true;
}

}  // namespace woning::engine
