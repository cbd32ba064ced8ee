#include "engine/SqliteCopy.h"

#include "engine/Errors.h"
#include "engine/Session.h"
#include "engine/SqliteCheck.h"

#include <sqlite3.h>

#include <exception>
#include <memory>
#include <string>

namespace woning::engine {

namespace fs = std::filesystem;

namespace {

struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

Connection openFile(const fs::path& file, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.string().c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection db(raw);
    checkSqlite(rc, raw, "Openen van " + file.string());
    checkSqlite(sqlite3_extended_result_codes(raw, 1), raw, "extended result codes");
    checkSqlite(sqlite3_busy_timeout(raw, Session::BusyTimeoutMs), raw, "busy timeout");
    return db;
}

Statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    checkSqlite(sqlite3_prepare_v2(db, sql, -1, &raw, nullptr), db, sql);
    return Statement(raw);
}

void exec(sqlite3* db, const char* sql) { checkSqlite(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); }

std::string textColumn(sqlite3_stmt* statement) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    return text ? text : "";
}

SqliteFileFacts examine(sqlite3* db);

// Calls the observer now and then while a long statement runs (an integrity check of a large
// file reads every page), so that a progress bar stays alive and a cancel is heard. An exception
// may not cross SQLite's C frames: it is kept, the statement interrupted, and rethrown after.
class StatementProgress {
public:
    StatementProgress(sqlite3* db, const std::function<void(CopyProgress)>& observer, CopyProgress at)
        : db_(db), observer_(observer), at_(at) {
        if (observer_) sqlite3_progress_handler(db_, 100000, &StatementProgress::call, this);
    }
    ~StatementProgress() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }
    StatementProgress(const StatementProgress&) = delete;
    StatementProgress& operator=(const StatementProgress&) = delete;
    void rethrow() const {
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    static int call(void* self) {
        auto* progress = static_cast<StatementProgress*>(self);
        try {
            progress->observer_(progress->at_);
            return 0;
        } catch (...) {
            progress->failure_ = std::current_exception();
            return 1;
        }
    }
    sqlite3* db_;
    const std::function<void(CopyProgress)>& observer_;
    CopyProgress at_;
    std::exception_ptr failure_;
};

SqliteFileFacts examine(sqlite3* db, const std::function<void(CopyProgress)>& observer, CopyProgress at) {
    const StatementProgress progress(db, observer, at);
    try {
        SqliteFileFacts facts = examine(db);
        progress.rethrow();
        return facts;
    } catch (const EngineError&) {
        progress.rethrow();
        throw;
    }
}

SqliteFileFacts examine(sqlite3* db) {
    SqliteFileFacts facts;
    {
        // The quick form would skip the index contents, which a restore relies on as much as the rows.
        const Statement check = prepare(db, "PRAGMA integrity_check(1)");
        int rc = sqlite3_step(check.get());
        checkSqlite(rc, db, "integrity_check");
        facts.integrityText = rc == SQLITE_ROW ? textColumn(check.get()) : std::string();
        facts.intact = facts.integrityText == "ok";
        // SQLite heads its first finding with the schema's name on a line of its own.
        const std::string heading = "*** in database main ***\n";
        if (facts.integrityText.rfind(heading, 0) == 0) facts.integrityText.erase(0, heading.size());
        for (char& c : facts.integrityText)
            if (c == '\n') c = ' ';
    }
    {
        const Statement tables = prepare(db, "SELECT name FROM sqlite_schema WHERE type = 'table'");
        int rc;
        while ((rc = sqlite3_step(tables.get())) == SQLITE_ROW) facts.tables.push_back(textColumn(tables.get()));
        checkSqlite(rc, db, "tabellen lezen");
    }
    const Statement version = prepare(db, "PRAGMA user_version");
    const int rc = sqlite3_step(version.get());
    checkSqlite(rc, db, "user_version");
    if (rc == SQLITE_ROW) facts.userVersion = sqlite3_column_int64(version.get(), 0);
    return facts;
}

// Ends the read transaction that holds the source's snapshot, also when a step failed.
struct SnapshotGuard {
    sqlite3* db;
    ~SnapshotGuard() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
};

}  // namespace

SqliteFileFacts copySqliteDatabase(const fs::path& source, const fs::path& target, CopyTarget kind, int pagesPerStep,
                                   const std::function<void(CopyProgress)>& observer, std::int64_t userVersion) {
    const Connection from = openFile(source, SQLITE_OPEN_READWRITE);
    const Connection to = openFile(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    exec(to.get(), "PRAGMA synchronous=FULL");
    // The backup restarts from the first page whenever another connection writes to the source
    // between two steps, which under a desk that posts all day would never end. An open read
    // transaction pins one snapshot of the WAL instead: every step reads it, writers go on.
    exec(from.get(), "BEGIN");
    SnapshotGuard snapshot{from.get()};
    exec(from.get(), "SELECT count(*) FROM sqlite_schema");

    sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!backup) checkSqlite(sqlite3_errcode(to.get()), to.get(), "Reservekopie naar " + target.string());
    int rc = SQLITE_OK;
    int pages = 0;
    try {
        int waited = 0;
        do {
            rc = sqlite3_backup_step(backup, pagesPerStep > 0 ? pagesPerStep : -1);
            // The target's other connections hold its lock (a restore over a database in use):
            // wait as long as a post would in all, then give up with the lock's error.
            if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < Session::BusyTimeoutMs) {
                sqlite3_sleep(50);
                waited += 50;
                continue;
            }
            waited = 0;
            if (rc != SQLITE_OK && rc != SQLITE_DONE) break;
            pages = sqlite3_backup_pagecount(backup);
            if (observer)
                observer({sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup),
                          sqlite3_backup_pagecount(backup)});
        } while (rc != SQLITE_DONE);
    } catch (...) {
        // Unfinished, the backup rolls back the target's write transaction: an existing target
        // keeps what it held.
        sqlite3_backup_finish(backup);
        throw;
    }
    // finish reports the step's failure again (a full disk as SQLITE_FULL), with its text on the target.
    checkSqlite(sqlite3_backup_finish(backup), to.get(), "Reservekopie naar " + target.string());
    checkSqlite(rc, to.get(), "Reservekopie naar " + target.string());

    if (kind == CopyTarget::OwnFile) {
        // The copy carries the source's WAL mark; a backup must be one file that a copy to another
        // disk or a read-only medium takes whole.
        exec(to.get(), "PRAGMA journal_mode=DELETE");
        const Statement version = prepare(to.get(), "PRAGMA user_version");
        checkSqlite(sqlite3_step(version.get()), to.get(), "user_version");
        // A pragma takes no parameter; the number is the caller's constant, not outside text.
        if (sqlite3_column_int64(version.get(), 0) == 0 && userVersion != 0)
            exec(to.get(), ("PRAGMA user_version=" + std::to_string(userVersion)).c_str());
    }
    return examine(to.get(), observer, {pages, pages});
}

SqliteFileFacts examineSqliteFile(const fs::path& file, const std::function<void(CopyProgress)>& observer) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) throw EngineError("Bestand " + file.string() + " bestaat niet");
    const Connection db = openFile(file, SQLITE_OPEN_READONLY);
    return examine(db.get(), observer, {});
}

}  // namespace woning::engine
