#pragma once

namespace woning::engine {

class Database;

// Rolls back unless committed. On SQLite BEGIN IMMEDIATE: the write lock is taken at once
// (waiting for the busy timeout). Nested use on one connection is refused with EngineError.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& db_;
    bool done_ = false;
};

}  // namespace woning::engine
