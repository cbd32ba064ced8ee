#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace woning::engine {
class Database;
}

namespace woning::host {

// What a preparer types about a client: the name, the partner's name and whether the partner is a
// fiscal partner (FISCAAL_PARTNER "J" or "N", as the module reads it).
struct ClientFields {
    std::string name;
    std::string partnerName;
    bool fiscalPartner = false;
};

// Refused input for a client: an empty name, a name that is no UTF-8 or longer than the module's
// name fields hold (data::ClientNameSize characters), or a fiscal partner without a name.
class ClientInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The client tables: the client itself and every table that holds rows of a client by ID.
inline constexpr const char* ClientTables[] = {"Woning",    "Woningaftr", "Woningalg",   "TotWoning",
                                               "B_Totalen", "P_Totalen",  "Belplichtige"};

// Adds a client and returns the ID the database gave it. The ID comes from the client table's own
// counter (AUTOINCREMENT on SQLite, the identity on the server), which never hands out an ID
// again, also not after the client with the highest ID was deleted. Throws ClientInputError.
std::int64_t addClient(engine::Database& db, const ClientFields& fields);

// Changes the three fields of a client; false when there is no such client. Throws ClientInputError.
bool changeClient(engine::Database& db, std::int64_t id, const ClientFields& fields);

// Deletes the client and every row of the client in every client table, in one transaction;
// false (and nothing deleted) when there is no such client.
// All three first make sure an SQLite file can be written: when it cannot, EngineError says why
// in one sentence (see requireWritable) and nothing is tried.
bool deleteClient(engine::Database& db, std::int64_t id);

}  // namespace woning::host
