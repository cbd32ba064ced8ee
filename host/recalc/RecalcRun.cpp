#include "host/recalc/RecalcRun.h"

#include "engine/Database.h"
#include "host/recalc/RecalcFailure.h"
#include "host/recalc/RecalcGroup.h"
#include "host/recalc/RecalcLocks.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace woning::host {

namespace {

// A savepoint inside the group's transaction: of the client in progress, or of the whole group
// while it is done in one piece.
class Savepoint {
public:
    Savepoint(engine::Database& db, const std::string& name)
        : begin_(db.prepare("SAVEPOINT " + name)),
          release_(db.prepare("RELEASE " + name)),
          rollback_(db.prepare("ROLLBACK TO " + name)) {}

    void begin() { once(begin_); }
    void release() { once(release_); }
    // Undoes the writes since begin(); the savepoint itself is released after, so the next client
    // starts on the group's transaction alone.
    void rollBack() {
        once(rollback_);
        once(release_);
    }

private:
    static void once(engine::Statement& statement) {
        statement.step();
        statement.reset();
    }
    engine::Statement begin_;
    engine::Statement release_;
    engine::Statement rollback_;
};

// A client whose rows another desk held past the wait: left as it is, like a client whose data
// failed, and listed so that it can be recalculated later.
std::string heldText(std::int64_t id, const char* table) {
    return "klant " + std::to_string(id) + ": " + table +
           ": wordt langer dan de wachttijd vastgehouden door een andere gebruiker of een ander programma; "
           "niet herberekend, probeer het later opnieuw";
}

std::string withCounts(const std::string& what, const RecalcCounts& counts) {
    return what + " (" + std::to_string(counts.done) + " van " + std::to_string(counts.total) +
           " klanten waren al vastgelegd)";
}

}  // namespace

std::vector<std::int64_t> allClientIds(engine::Database& db) {
    engine::Statement ids = db.prepare("SELECT ID FROM Belplichtige ORDER BY ID");
    std::vector<std::int64_t> out;
    while (ids.step()) {
        const engine::Value id = ids.column(0);
        if (const auto* whole = std::get_if<std::int64_t>(&id)) out.push_back(*whole);
    }
    return out;
}

RecalcCounts recalcClients(engine::Database& db, const std::vector<std::int64_t>& clientIds,
                           const RecalcOptions& options, RecalcObserver& observer) {
    RecalcCounts counts;
    counts.total = clientIds.size();
    GroupRecalc group(db);
    Savepoint clientSavepoint(db, "recalc_client");
    Savepoint groupSavepoint(db, "recalc_group");
    // On SQLite the group's transaction holds the database's write lock from its start, so no
    // other connection can change a row between recalc's read and its write. A server locks rows:
    // recalc takes those of its clients before it reads them (RecalcLocks.h).
    std::optional<RecalcLocks> locks;
    if (db.onServer()) locks.emplace(db);
    const std::size_t groupSize = std::max<std::size_t>(options.groupSize, 1);
    observer.started(counts.total);

    std::optional<engine::Transaction> transaction;
    // What the group had written when its transaction began.
    std::uint64_t writtenBefore = 0;
    const auto begin = [&] {
        try {
            transaction.reset();
            writtenBefore = group.rowsWritten();
            transaction.emplace(db);
            if (locks) locks->lockTables();
        } catch (const std::exception& error) {
            throw RecalcAborted(withCounts(runFailureText(db.file(), error), counts), counts);
        }
    };
    const auto commit = [&] {
        try {
            // A transaction that wrote nothing has nothing to keep: rolled back, it lets go of its
            // locks without the wait for the disk that a server's commit has even then, for the
            // row locks its log holds.
            if (group.rowsWritten() == writtenBefore)
                transaction.reset();
            else
                transaction->commit();
        } catch (const std::exception& error) {
            throw RecalcAborted(withCounts("vastleggen mislukt: " + runFailureText(db.file(), error), counts), counts);
        }
    };

    for (std::size_t first = 0; first < clientIds.size(); first += groupSize) {
        const std::size_t last = std::min(first + groupSize, clientIds.size());
        std::size_t failedInGroup = 0;
        const auto failed = [&](std::int64_t id, const std::string& reason) {
            ++failedInGroup;
            observer.clientFailed(id, reason);
        };
        begin();
        // The clients still to do in this group: on a server without those whose rows a desk
        // holds, which are listed and left as they are.
        std::vector<std::int64_t> pending(clientIds.begin() + static_cast<std::ptrdiff_t>(first),
                                          clientIds.begin() + static_cast<std::ptrdiff_t>(last));
        bool done = false;
        // Whether the clients done one by one still have to lock their rows: then each is its
        // own transaction, so that no client's rows are held while another's are taken, which
        // would leave the table and rowid order every run and desk keeps.
        bool lockEach = false;
        if (group.readsAsOne(pending)) {
            try {
                // Locked before the group's savepoint, so that the rows stay held when a refused
                // write sends the group client by client, and every lock of the group is taken in
                // the one order. On a server the group's read takes its locks; only when a desk
                // holds some of its rows are the holders found and left out, and the others read
                // again (their rows already held by this transaction).
                const std::vector<ClientRows>* rows = nullptr;
                if (locks && !locks->lockedRead([&] { rows = &group.read(pending); })) {
                    std::vector<std::int64_t> locked;
                    const auto held = locks->lockGroup(pending, locked);
                    if (held) {
                        pending = std::move(locked);
                        for (const RecalcLocks::HeldClient& client : *held)
                            failed(client.id, heldText(client.id, client.table));
                        // A row a desk added and holds since is waited for as any other.
                        lockEach = !locks->lockedRead([&] { rows = &group.read(pending); });
                    } else {
                        lockEach = true;
                    }
                }
                // SQLite's write lock holds every row: the group is read a part at a time as its
                // figures are formed, so that its rows are never all in memory at once.
                if (!lockEach) {
                    groupSavepoint.begin();
                    try {
                        const GroupRecalc::Failures failures =
                            rows ? group.recalc(pending, *rows) : group.recalc(pending);
                        groupSavepoint.release();
                        done = true;
                        for (const auto& [id, reason] : failures) failed(id, reason);
                    } catch (const ClientFailure&) {
                        if (db.inTransaction())
                            groupSavepoint.rollBack();
                        else
                            // An error that took the whole transaction with it (SQLite's after
                            // some failures) left nothing of the group: it is done again client
                            // by client on a transaction of its own.
                            begin();
                    }
                }
            } catch (const RecalcAborted&) {
                throw;
            } catch (const std::exception& failure) {
                const std::string clients = last - first == 1 ? "klant " + std::to_string(clientIds[first])
                                                              : "klanten " + std::to_string(clientIds[first]) +
                                                                    " t/m " + std::to_string(clientIds[last - 1]);
                throw RecalcAborted(withCounts("bij " + clients + ": " + runFailureText(db.file(), failure), counts),
                                    counts);
            }
        }
        for (std::size_t i = 0; i < pending.size() && !done; ++i) {
            const std::int64_t id = pending[i];
            if (lockEach && i > 0) {
                commit();
                begin();
            }
            try {
                clientSavepoint.begin();
                if (const char* held = lockEach ? locks->lockRows(std::span(&id, 1)) : nullptr)
                    throw ClientFailure(heldText(id, held));
                const GroupRecalc::Failures failures = group.recalc(std::span(&id, 1));
                if (failures.empty()) {
                    clientSavepoint.release();
                } else {
                    clientSavepoint.rollBack();
                    failed(id, failures.front().second);
                }
            } catch (const ClientFailure& failure) {
                // After some errors SQLite has already rolled the whole group back; the clients
                // before this one are gone too and cannot be reported done.
                if (!db.inTransaction()) throw RecalcAborted(withCounts(failure.what(), counts), counts);
                try {
                    clientSavepoint.rollBack();
                } catch (const std::exception& error) {
                    const std::string what = std::string(failure.what()) + "; terugdraaien mislukt: " + error.what();
                    throw RecalcAborted(withCounts(what, counts), counts);
                }
                failed(id, failure.what());
            } catch (const std::exception& failure) {
                // Not about this client (GroupRecalc lets only those through): the next client
                // would meet it too, so the group is given up and the run stops here.
                const std::string what = "bij klant " + std::to_string(id) + ": " + runFailureText(db.file(), failure);
                throw RecalcAborted(withCounts(what, counts), counts);
            }
        }
        commit();
        counts.done = last;
        counts.failed += failedInGroup;
        observer.groupCommitted(counts);
    }
    return counts;
}

}  // namespace woning::host
