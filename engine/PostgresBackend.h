#pragma once

#include "engine/Backend.h"
#include "engine/PostgresDsn.h"

#include <memory>
#include <string>

namespace woning::engine::backend {

// A connection to a PostgreSQL server by a libpq connection string. A password is never part of
// what the module is given: libpq reads it from its password file or environment. Messages name
// the server by host, port, database and user only. A connection that the server dropped is
// opened again at the next statement; the statement that met the loss fails with a message
// saying so. Every wait on the server is bounded: the connect by connect_timeout, each statement
// by the server's statement_timeout and, for a server that does not answer at all, a little
// longer on this side.
// A connection string holding a password, or one that cannot be read, is refused (EngineError)
// before anything is sent.
std::unique_ptr<Connection> connectPostgres(const std::string& dsn);

}  // namespace woning::engine::backend
