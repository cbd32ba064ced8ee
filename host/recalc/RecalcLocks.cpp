#include "host/recalc/RecalcLocks.h"

#include "engine/Errors.h"
#include "host/recalc/RecalcWrites.h"

#include <sqlite3.h>

#include <string>

namespace woning::host {

namespace {

// The tables in the order every lock is taken: the rows the figures come from, then the totals
// formed from them, then the host's totals formed from those.
constexpr const char* LockOrder[] = {"Woning", "Woningaftr", "Woningalg", "TotWoning", "B_Totalen", "P_Totalen"};

std::string tableList() {
    std::string list;
    for (const char* table : LockOrder) list += (list.empty() ? "" : ", ") + std::string(table);
    return list;
}

// A lock wait that ran out, or the server's deadlock or serialization refusal: another connection
// holds what was asked for. The backend gives each of them SQLite's busy code.
bool heldElsewhere(const engine::EngineError& error) { return (error.sqliteCode() & 0xff) == SQLITE_BUSY; }

}  // namespace

RecalcLocks::RecalcLocks(engine::Database& db)
    // ROW EXCLUSIVE is what an UPDATE takes itself: desks writing rows go on, and only a lock
    // that would stop recalc's writes later (SHARE and stronger) makes this wait.
    : tables_(db.prepare("LOCK TABLE " + tableList() + " IN ROW EXCLUSIVE MODE")),
      begin_(db.prepare("SAVEPOINT recalc_locks")),
      release_(db.prepare("RELEASE recalc_locks")),
      rollBack_(db.prepare("ROLLBACK TO recalc_locks")) {
    // The client's own row first, as a deletion takes it before the client's other rows: held so
    // that no desk can delete the client until the group is committed (a change of its name may
    // go on), and a client
    // deleted before is found gone when the group's rows are read.
    rows_.push_back({"Belplichtige", db.prepare("SELECT count(*) FROM (SELECT 1 FROM Belplichtige WHERE ID = "
                                                "ANY(CAST(?1 AS bigint[])) ORDER BY ID FOR KEY SHARE) AS held")});
    for (const char* table : LockOrder)
        rows_.push_back(
            {table, db.prepare(std::string("SELECT count(*) FROM (SELECT 1 FROM ") + table +
                               " WHERE ID = ANY(CAST(?1 AS bigint[])) ORDER BY rowid FOR UPDATE) AS held")});
}

void RecalcLocks::lockTables() {
    engine::Statement::ResetGuard use(tables_);
    tables_.exec();
}

std::optional<std::vector<RecalcLocks::HeldClient>> RecalcLocks::lockGroup(std::span<const std::int64_t> clientIds,
                                                                           std::vector<std::int64_t>& locked) {
    std::vector<HeldClient> held;
    locked.assign(clientIds.begin(), clientIds.end());
    // A holder that lets go while its client is tried alone, and another that takes a row of the
    // group meanwhile, could keep this going; after a few such rounds the caller takes over.
    for (int roundsWithoutHolder = 0; !locked.empty();) {
        if (!lockRows(locked)) return held;
        std::vector<std::int64_t> free;
        const std::size_t heldBefore = held.size();
        for (std::int64_t id : locked) {
            if (const char* table = tryRows(std::span(&id, 1), false))
                held.push_back({id, table});
            else
                free.push_back(id);
        }
        locked = std::move(free);
        if (held.size() == heldBefore && ++roundsWithoutHolder == 3) {
            locked.clear();
            return std::nullopt;
        }
    }
    return held;
}

const char* RecalcLocks::tryRows(std::span<const std::int64_t> clientIds, bool keep) {
    const std::string ids = idArrayText(clientIds);
    once(begin_);
    for (TableLock& lock : rows_) {
        engine::Statement::ResetGuard use(lock.rows);
        lock.rows.bind(1, engine::Value(ids));
        try {
            lock.rows.step();
        } catch (const engine::EngineError& error) {
            if (!heldElsewhere(error)) throw;
            // The refused statement spoilt the transaction; going back to before it also lets
            // go of the rows this call did get, so nothing is held for a client left out.
            once(rollBack_);
            once(release_);
            return lock.table;
        }
    }
    if (!keep) once(rollBack_);
    once(release_);
    return nullptr;
}

bool RecalcLocks::lockedRead(const std::function<void()>& read) {
    once(begin_);
    try {
        read();
    } catch (const engine::EngineError& error) {
        if (!heldElsewhere(error)) throw;
        once(rollBack_);
        once(release_);
        return false;
    }
    once(release_);
    return true;
}

void RecalcLocks::once(engine::Statement& statement) {
    engine::Statement::ResetGuard use(statement);
    statement.exec();
}

}  // namespace woning::host
