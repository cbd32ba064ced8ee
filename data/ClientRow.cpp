#include "data/ClientRow.h"

#include "engine/Database.h"
#include "engine/Value.h"

#include <string>

namespace woning::data {

void requireClientExists(engine::Database& db, std::int64_t clientId, std::string_view name) {
    // On a server the row is held until the caller's transaction ends (a change of the name may go
    // on): a deletion, which takes it for update before the client's other rows, then waits for
    // the write this check guards, or has committed already and the row is found gone.
    auto row = db.prepareCached(db.onServer() ? "SELECT 1 FROM Belplichtige WHERE ID = ? FOR KEY SHARE"
                                              : "SELECT 1 FROM Belplichtige WHERE ID = ?");
    row.bind(1, engine::Value(clientId));
    if (row.step()) return;
    const std::string who =
        "Cliënt " + std::to_string(clientId) + (name.empty() ? std::string() : " (" + std::string(name) + ")");
    throw ClientGoneError(who + " is intussen door een andere gebruiker of een ander programma verwijderd, dus er "
                                "is niets voor deze cliënt opgeslagen; sluit het venster");
}

}  // namespace woning::data
