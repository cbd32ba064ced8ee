#pragma once

#include "engine/Errors.h"

#include <cstdint>
#include <string_view>

namespace woning::engine {
class Database;
}

namespace woning::data {

// A write for a client whose row in Belplichtige is gone (another desk or zurv-host deleted the
// client while the window was open). A storage failure: what the user typed stays on screen.
class ClientGoneError : public engine::EngineError {
public:
    using EngineError::EngineError;
};

// Throws ClientGoneError naming the client (its ID, and its name when known) when Belplichtige
// holds no row with that ID: rows written for it could never be reached or removed by the host.
// Called inside the transaction of the write it guards, before that write takes any other row
// of the client.
void requireClientExists(engine::Database& db, std::int64_t clientId, std::string_view name);

}  // namespace woning::data
