#pragma once

#include "engine/Database.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace woning::host {

// What a recalculation on a server holds while it works on a group. The server reads every
// statement at the moment it starts (no write lock of the whole database, as on SQLite), so
// without these a figure could be formed from rows that a desk changes before recalc writes it:
// a dwelling's new WOZ beside totals summed from the old one. Every row that recalc derives a
// figure from or writes is locked first, so whatever a desk committed before is what recalc
// reads, and nothing a desk does after can land in between.
//
// The client's Belplichtige row is held too, for sharing and before its other rows (in the order a
// deletion takes them), so that a client cannot be deleted between recalc's read and its writes.
// Rows are locked table by table in LockOrder and by rowid within a table, so that two runs (or
// a run and a desk, which writes its rows in this order too) never wait for each other in a
// circle (lockGroup finds a client held by a desk without breaking that order).
// A new row another desk inserts meanwhile is not held; its figures are the desk's own.
// The server's SQL only; the statements are prepared on construction.
class RecalcLocks {
public:
    explicit RecalcLocks(engine::Database& db);

    // Right after the group's transaction began, before any savepoint (rolling back to one
    // releases what was taken after it): every table recalc writes, in the mode its writes need.
    // A lock on a whole table (a schema change, a bulk load) is about every client, so its wait
    // failing fails as any statement does and stops the run.
    void lockTables();

    // Locks the clients' rows of every table in LockOrder, for the rest of the transaction (also
    // past a rollback to a savepoint taken after this call). Returns the table whose rows another
    // connection held past the wait (lock_timeout), or nullptr when all are now held by this
    // transaction. After a refusal nothing of this call is held and the transaction goes on.
    const char* lockRows(std::span<const std::int64_t> clientIds) { return tryRows(clientIds, true); }

    // Runs read, whose statements lock what they read (RecalcRead::Reading::Locking), so that a
    // group nobody else holds is locked without a statement of its own. Returns false, with nothing
    // of read held and the transaction going on, when another connection held a row past the
    // wait; the caller then finds the holders with lockGroup. Right after lockTables, as lockRows.
    bool lockedRead(const std::function<void()>& read);

    struct HeldClient {
        std::int64_t id;
        const char* table;
    };
    // lockRows for a group, leaving out the clients whose rows another connection holds past the
    // wait. When the group's rows cannot all be had, each client is tried alone, letting go of
    // its rows at once, so that no client's rows are held while another's are waited for (which
    // could close a circle with another run); the others are then locked together again. Returns
    // the clients left out, and puts the locked ones, in the group's order, into locked. nullopt
    // (nothing held, locked empty) when the rows went on changing hands, so that the caller does
    // the group client by client with lockRows.
    std::optional<std::vector<HeldClient>> lockGroup(std::span<const std::int64_t> clientIds,
                                                     std::vector<std::int64_t>& locked);

private:
    const char* tryRows(std::span<const std::int64_t> clientIds, bool keep);
    static void once(engine::Statement& statement);
    struct TableLock {
        const char* table;
        engine::Statement rows;
    };
    engine::Statement tables_;
    engine::Statement begin_;
    engine::Statement release_;
    engine::Statement rollBack_;
    std::vector<TableLock> rows_;
};

}  // namespace woning::host
