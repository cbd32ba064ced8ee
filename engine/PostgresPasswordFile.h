#pragma once

#include "engine/PostgresDsn.h"

#include <string>

namespace woning::engine::backend {

// The password file libpq would read for the connection and then pass over because others may
// read it: its passfile setting, else PGPASSFILE, else ~/.pgpass. Empty when the connection gives
// a password of its own (PGPASSWORD), when there is no such file, or when only its owner can read
// it. libpq says so on stderr in English; the backend says it in Dutch instead (and in the message
// of a connection that then lacks a password) and keeps libpq from reading the file.
std::string unsafePasswordFile(const ParsedDsn& dsn);

}  // namespace woning::engine::backend
