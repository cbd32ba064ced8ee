#include "engine/Database.h"

#include "engine/Errors.h"
#include "engine/PostgresBackend.h"
#include "engine/SchemaCache.h"
#include "engine/SqliteBackend.h"
#include "engine/Text.h"
#include "engine/WriteAccess.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace woning::engine {

// Idle statements of prepareCached by their text. The texts come from the engine's own code
// (one per table and kind of access), so the cache stays small; the cap only guards against a
// caller that builds ever new texts.
struct Database::StatementCache {
    static constexpr std::size_t MaxIdle = 512;
    // Found by the text as given, without a copy of it: a text is some hundreds of bytes.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, std::vector<std::unique_ptr<backend::StatementHandle>>, TextHash, std::equal_to<>>
        idle;
    std::size_t idleCount = 0;
};

std::shared_ptr<Database> Database::open(const std::filesystem::path& file, bool create,
                                         std::span<const std::string_view> requiredTables) {
    std::shared_ptr<Database> db(new Database(
        backend::openSqlite(file, create ? backend::FileAccess::Create : backend::FileAccess::Write), file));
    // Everything up to here only reads: a damaged file or one without the tables we need is
    // refused as it is, before the journal mode is set, which writes to it.
    db->requireTables(requiredTables);
    backend::startWriting(*db->connection_);
    return db;
}

std::shared_ptr<Database> Database::openForReading(const std::filesystem::path& file,
                                                  std::span<const std::string_view> requiredTables) {
    std::shared_ptr<Database> db(new Database(backend::openSqlite(file, backend::FileAccess::Read), file));
    db->requireTables(requiredTables);
    return db;
}

std::shared_ptr<Database> Database::openAsAllowed(const std::filesystem::path& file,
                                                 std::span<const std::string_view> requiredTables) {
    if (whyNotWritable(file)) return openForReading(file, requiredTables);
    return open(file, false, requiredTables);
}

std::shared_ptr<Database> Database::connect(const std::string& dsn, std::span<const std::string_view> requiredTables) {
    auto connection = backend::connectPostgres(dsn);
    std::filesystem::path name = connection->describe();
    std::shared_ptr<Database> db(new Database(std::move(connection), std::move(name)));
    db->requireTables(requiredTables);
    return db;
}

void Database::requireTables(std::span<const std::string_view> requiredTables) {
    for (std::string_view table : requiredTables)
        if (!findTable(table))
            throw EngineError("Databasebestand " + describe() + " bevat de tabel " + std::string(table) + " niet");
}

Database::Database(std::unique_ptr<backend::Connection> connection, std::filesystem::path file)
    : connection_(std::move(connection)),
      file_(std::move(file)),
      statementCache_(std::make_unique<StatementCache>()),
      schema_(std::make_unique<detail::SchemaCache>(*this)) {}

Database::~Database() {
    // The cached statements go before the connection they belong to.
    schema_.reset();
    statementCache_.reset();
}

void Database::exec(std::string_view sql) { connection_->exec(sql); }

Statement Database::prepare(std::string_view sql) { return Statement(*this, connection_->prepare(sql, false), false); }

Statement Database::prepareCached(std::string_view sql) {
    auto it = statementCache_->idle.find(sql);
    if (it != statementCache_->idle.end() && !it->second.empty()) {
        auto statement = std::move(it->second.back());
        it->second.pop_back();
        --statementCache_->idleCount;
        return Statement(*this, std::move(statement), true);
    }
    return Statement(*this, connection_->prepare(sql, true), true);
}

void Database::recycle(std::unique_ptr<backend::StatementHandle> statement) noexcept {
    if (!statement) return;
    try {
        statement->reset();
        if (statementCache_->idleCount >= StatementCache::MaxIdle) return;
        const std::string& text = statement->text();
        auto it = statementCache_->idle.find(text);
        if (it == statementCache_->idle.end()) it = statementCache_->idle.try_emplace(text).first;
        it->second.push_back(std::move(statement));
        ++statementCache_->idleCount;
    } catch (...) {
        // A statement that cannot be kept is released with the handle.
    }
}

void Database::traceStatements(std::function<void(std::string_view)> observer) {
    traceObserver_ = std::move(observer);
    connection_->trace(traceObserver_, rowObserver_);
}

void Database::traceRows(std::function<void()> observer) {
    rowObserver_ = std::move(observer);
    connection_->trace(traceObserver_, rowObserver_);
}

int Database::preparedStatementCount() const { return connection_->openStatementCount(); }

std::optional<std::string> Database::findTable(std::string_view name) {
    schema_->check();
    return schema_->table(text::withoutDbExtension(name));
}

std::string Database::resolveTable(std::string_view name) {
    if (auto real = findTable(name)) return *real;
    throw EngineError("Tabel \"" + std::string(name) + "\" bestaat niet in " + describe());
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

std::int64_t Database::lastInsertRowId() const { return connection_->lastInsertRowId(); }

int Database::changes() const { return connection_->changes(); }

bool Database::inTransaction() const { return connection_->inTransaction(); }

std::string quoteIdentifier(std::string_view name) {
    std::string out;
    appendQuotedIdentifier(out, name);
    return out;
}

void appendQuotedIdentifier(std::string& out, std::string_view name) {
    // Whole runs between quotes at a time: every dataset open and index change builds its select
    // list of some forty names this way.
    out += '"';
    for (std::size_t quote = name.find('"'); quote != std::string_view::npos; quote = name.find('"')) {
        out.append(name.substr(0, quote + 1));
        out += '"';
        name.remove_prefix(quote + 1);
    }
    out.append(name);
    out += '"';
}

std::string quoteIdentifier(std::string_view name, const backend::Dialect& dialect) {
    std::string out;
    appendQuotedIdentifier(out, name, dialect);
    return out;
}

void appendQuotedIdentifier(std::string& out, std::string_view name, const backend::Dialect& dialect) {
    if (dialect.lowerCaseNames)
        appendQuotedIdentifier(out, text::lower(name));
    else
        appendQuotedIdentifier(out, name);
}

}  // namespace woning::engine
