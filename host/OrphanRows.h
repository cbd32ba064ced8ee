#pragma once

#include "engine/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace woning::engine {
class Database;
}

namespace woning::host {

// Rows of a per-client table whose client is not in Belplichtige: left by a desk that posted
// after another deleted the client, or stored by another program. No window or recalc reaches
// them, so only `check` can show them and `client delete` remove them.
struct OrphanRows {
    std::string table;
    engine::Value id;  // as stored: a whole number, or what another program left (1.5)
    std::int64_t rows = 0;
};

// Every table's rows without a client, by table (in the order a deletion takes them) and ID;
// only those of clientId when given.
std::vector<OrphanRows> orphanRows(engine::Database& db, std::optional<std::int64_t> clientId = std::nullopt);

// The same, of one client table, for the IDs below least and from idsPast(greatest) on (RecalcRead.h),
// with an ID left empty or stored as text among them: what a run over every client finds beside
// what its groups read from the least client's ID to the greatest (RecalcRead::readStretch).
// In the order orphanRows gives them: the rows of each table below the range, those inside it,
// those above.
struct OrphanRowsOutside {
    std::vector<OrphanRows> below;
    std::vector<OrphanRows> above;
};
// Per client table, in the order of orphanRows.
std::vector<OrphanRowsOutside> orphanRowsOutside(engine::Database& db, std::int64_t least, std::int64_t greatest);

// What `check` says of them: "Tabel Woning heeft 2 rijen van klant 3, die niet bestaat: verwijder
// ze met: zurv-host client delete <place> 3 --ja", or for an ID that is no whole number that its
// rows belong to no client. place is the command line's way to the database.
std::string orphanRowsText(const OrphanRows& orphans, const std::string& place);

// Deletes the rows of a client that is not in Belplichtige from every per-client table, in one
// transaction; returns how many there were (0: none, nothing done).
std::int64_t deleteOrphanRows(engine::Database& db, std::int64_t clientId);

}  // namespace woning::host
