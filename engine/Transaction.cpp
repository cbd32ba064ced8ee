#include "engine/Transaction.h"

#include "engine/Database.h"
#include "engine/Errors.h"

#include <exception>

namespace woning::engine {

Transaction::Transaction(Database& db) : db_(db) {
    if (db.inTransaction()) throw EngineError("Er loopt al een transactie op " + db.describe());
    db_.connection().begin();
}

Transaction::~Transaction() {
    if (done_) return;
    try {
        db_.exec("ROLLBACK");
    } catch (const std::exception&) {
        // A failed rollback leaves the backend to roll back at close; nothing may escape a destructor.
    }
}

void Transaction::commit() {
    db_.exec("COMMIT");
    done_ = true;
}

}  // namespace woning::engine
