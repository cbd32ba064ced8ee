#pragma once

#include "engine/Backend.h"

#include <memory>
#include <string>

namespace woning::engine::backend {

// A connection to a PostgreSQL server by a libpq connection string. A password is never part of
// what the module is given: libpq reads it from its password file or environment. Messages name
// the server by host, port, database and user only. A connection that the server dropped is
// opened again at the next statement; the statement that met the loss fails with a message
// saying so.
// A connection string holding a password is refused (EngineError) before anything is sent.
std::unique_ptr<Connection> connectPostgres(const std::string& dsn);

// The connection string as messages show it: host, port, dbname and user, nothing else; with
// "PostgreSQL-server " before it for describeDsn.
std::string dsnWithoutSecrets(const std::string& dsn);
std::string describeDsn(const std::string& dsn);
// Whether the string sets a password.
bool dsnHoldsPassword(const std::string& dsn);

}  // namespace woning::engine::backend
