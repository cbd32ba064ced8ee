#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace woning::engine {
class Database;
}

namespace woning::host {

struct RecalcOptions {
    // Clients per transaction: a crash loses at most this many clients' work, and every commit
    // costs a flush to disk (synchronous=FULL).
    std::size_t groupSize = 1000;
};

// How far a run has come. done counts the clients of committed groups, failed ones included.
struct RecalcCounts {
    std::size_t total = 0;
    std::size_t done = 0;
    std::size_t failed = 0;
};

// What a run tells its caller, in this order: started once, then per group clientFailed for each
// client that failed (its rows already rolled back) and groupCommitted once the group is durable.
class RecalcObserver {
public:
    virtual ~RecalcObserver() = default;
    virtual void started(std::size_t total) = 0;
    virtual void clientFailed(std::int64_t clientId, const std::string& reason) = 0;
    virtual void groupCommitted(const RecalcCounts& counts) = 0;
};

// The run stopped before its end because a group could not be kept: a failure of the database
// as a whole (RecalcFailure.h: read-only, locked past the busy timeout, disk full, I/O, damaged),
// a failed commit, or SQLite rolling the whole transaction back after a client's failure. what()
// names the database file and says how many clients were committed before. The clients of that
// group are not done; every group reported committed before stays.
class RecalcAborted : public std::runtime_error {
public:
    RecalcAborted(const std::string& message, RecalcCounts counts) : std::runtime_error(message), counts_(counts) {}
    const RecalcCounts& counts() const { return counts_; }

private:
    RecalcCounts counts_;
};

// Every client of Belplichtige, by ascending ID.
std::vector<std::int64_t> allClientIds(engine::Database& db);

// Recalculates the clients in the order given (RecalcGroup.h says what that writes), groupSize
// clients per transaction: a client whose own data fails, or that does not exist, gets nothing
// written, is reported with its reason, and the run goes on; a failure of the database stops the
// run at once with RecalcAborted. Never is half a client kept. A group is done in one piece
// under a savepoint, and client by client (each a group of one under a savepoint of its own)
// only when the database refuses one of its writes, to tell whose it was. On a server every
// client's rows are locked before they are read, its Belplichtige row among them (RecalcLocks.h),
// and a client whose rows another connection holds past the wait (lock_timeout) is left
// unchanged and reported like a client whose data failed.
// The connection must not be in a transaction. Returns the final counts; throws RecalcAborted as
// described there and engine::EngineError when the statements cannot be prepared (a table missing).
RecalcCounts recalcClients(engine::Database& db, const std::vector<std::int64_t>& clientIds,
                           const RecalcOptions& options, RecalcObserver& observer);

}  // namespace woning::host
