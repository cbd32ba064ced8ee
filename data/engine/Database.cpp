#include "data/engine/Database.h"

#include "data/engine/Errors.h"
#include "data/engine/SchemaCache.h"
#include "data/engine/Session.h"
#include "data/engine/SqliteCheck.h"
#include "data/engine/Text.h"

#include <sqlite3.h>

#include <cstring>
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
    if (ec)
        throw EngineError("Databasebestand " + file.string() + " kan niet worden gelezen", SQLITE_CANTOPEN);
    if (size == 0) throw EngineError("Databasebestand " + file.string() + " is leeg", SQLITE_NOTADB);
}

void requireDatabaseHeader(sqlite3* db, const std::filesystem::path& file) {
    sqlite3_file* handle = nullptr;
    char header[sizeof SqliteHeader] = {};
    const bool read = sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &handle) == SQLITE_OK && handle &&
                      handle->pMethods;
    // A file shorter than the header reads as SQLITE_IOERR_SHORT_READ with the rest zeroed.
    const int rc = read ? handle->pMethods->xRead(handle, header, sizeof header, 0) : SQLITE_IOERR;
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        throw EngineError("Databasebestand " + file.string() + " kan niet worden gelezen", SQLITE_CANTOPEN);
    if (std::memcmp(header, SqliteHeader, sizeof header) != 0)
        throw EngineError("Bestand " + file.string() + " is geen database", SQLITE_NOTADB);
}

}  // namespace

std::shared_ptr<Database> Database::open(const std::filesystem::path& file, bool create,
                                         std::span<const std::string_view> requiredTables) {
    std::error_code ec;
    if (!create && !std::filesystem::exists(file, ec))
        throw EngineError("Databasebestand " + file.string() + " bestaat niet");
    if (!create) requireReadableFile(file);
    sqlite3* raw = nullptr;
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(file.string().c_str(), &raw, flags, nullptr);
    // The connection takes ownership of the handle even when opening failed, so that it is closed.
    std::shared_ptr<Database> db(new Database(raw, file));
    checkSqlite(rc, raw, "Openen van " + file.string());
    if (!create) requireDatabaseHeader(raw, file);
    checkSqlite(sqlite3_extended_result_codes(raw, 1), raw, "extended result codes");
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

void Database::CloseConnection::operator()(sqlite3* db) const noexcept {
    // Statements in use are owned by their users and finalized before; close_v2 defers the close
    // until the last of them is gone should one outlive the connection by mistake.
    sqlite3_close_v2(db);
}

Database::Database(sqlite3* db, std::filesystem::path file)
    : db_(db),
      file_(std::move(file)),
      statementCache_(std::make_unique<StatementCache>()),
      schema_(std::make_unique<detail::SchemaCache>(*this)) {}

Database::~Database() {
    // The cached statements go before the connection they belong to.
    schema_.reset();
    statementCache_.reset();
}

void Database::exec(std::string_view sql) {
    const std::string text(sql);
    checkSqlite(sqlite3_exec(handle(), text.c_str(), nullptr, nullptr, nullptr), handle());
}

Statement Database::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle(), sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        checkSqlite(rc, handle(), "SQL-fout in \"" + std::string(sql) + "\"");
    }
    return Statement(*this, stmt, false);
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
    int rc = sqlite3_prepare_v3(handle(), text.data(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        checkSqlite(rc, handle(), "SQL-fout in \"" + text + "\"");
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
    installTrace();
}

void Database::traceRows(std::function<void()> observer) {
    rowObserver_ = std::move(observer);
    installTrace();
}

// SQLite keeps one trace callback per connection, so both observers share it.
void Database::installTrace() {
    const unsigned mask = (traceObserver_ ? SQLITE_TRACE_STMT : 0u) | (rowObserver_ ? SQLITE_TRACE_ROW : 0u);
    if (mask == 0) {
        sqlite3_trace_v2(handle(), 0, nullptr, nullptr);
        return;
    }
    auto callback = [](unsigned event, void* context, void*, void* text) -> int {
        auto* self = static_cast<Database*>(context);
        if (event == SQLITE_TRACE_STMT && self->traceObserver_ && text)
            self->traceObserver_(static_cast<const char*>(text));
        else if (event == SQLITE_TRACE_ROW && self->rowObserver_)
            self->rowObserver_();
        return 0;
    };
    checkSqlite(sqlite3_trace_v2(handle(), mask, callback, this), handle());
}

int Database::preparedStatementCount() const {
    int count = 0;
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(handle(), nullptr); stmt; stmt = sqlite3_next_stmt(handle(), stmt))
        ++count;
    return count;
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

std::int64_t Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(handle()); }

int Database::changes() const { return sqlite3_changes(handle()); }

bool Database::inTransaction() const { return sqlite3_get_autocommit(handle()) == 0; }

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

}  // namespace woning::engine
