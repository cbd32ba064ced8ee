#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace woning::engine {
class Database;
}

namespace woning::host {

// Tells the client list when another connection has changed the database, so that clients added,
// changed or deleted by `zurv-host client …` or by another desk show without the user asking. On
// SQLite that is PRAGMA data_version, a counter that moves at every commit of another connection
// and costs no read of any table. A server has no such counter; there the list is read again when
// its window is activated and at F5.
class ClientListWatch {
public:
    explicit ClientListWatch(std::shared_ptr<engine::Database> db);

    // Whether the database can say so by itself (SQLite); false on a server.
    bool canWatch() const { return watching_; }
    // Whether another connection committed since the previous call (or since construction).
    // Never throws: a database that cannot answer counts as unchanged, and the next call asks again.
    bool changed();

private:
    std::optional<std::int64_t> read() const;

    std::shared_ptr<engine::Database> db_;
    bool watching_ = false;
    std::optional<std::int64_t> last_;
};

}  // namespace woning::host
