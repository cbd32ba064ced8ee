#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace woning::engine {
class Database;
class Statement;
}

namespace woning::host {

// One client of the suite as the host lists it.
struct ClientRow {
    std::int64_t id = 0;
    std::string name;            // CORRESP_NAAM
    std::string partnerName;     // P_NAAM
    bool fiscalPartner = false;  // FISCAAL_PARTNER is exactly "J"
    bool operator==(const ClientRow&) const = default;
};

// Up to limit clients with an ID above afterId, in ID order: the client list pages through the
// table this way, so it never reads a large table whole. A non-empty search keeps the clients whose
// name or partner's name holds it (without regard to the case of A to Z; ClientSearch.h says
// where more is folded) or whose ID starts with it; '%' and '_' in it are plain characters.
std::vector<ClientRow> readClients(engine::Database& db, std::int64_t afterId, int limit,
                                   const std::string& search = {});
// The same for the clients with an ID below beforeId: the up to limit of them nearest to it, in
// ID order, so that a list shown from a client in the middle can be read upward too.
std::vector<ClientRow> readClientsBefore(engine::Database& db, std::int64_t beforeId, int limit,
                                         const std::string& search = {});

// The client in the row a statement stands on, whose first columns are ID, CORRESP_NAAM, P_NAAM
// and FISCAAL_PARTNER.
ClientRow readClientRow(const engine::Statement& row);

// The client with this ID, or nullopt.
std::optional<ClientRow> findClient(engine::Database& db, std::int64_t id);

}  // namespace woning::host
