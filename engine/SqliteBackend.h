#pragma once

#include "engine/Backend.h"

#include <filesystem>
#include <memory>

namespace woning::engine::backend {

// An SQLite connection on one file: extended result codes and the session's busy timeout. An
// existing file is first checked without writing to it (it must be an SQLite database); create
// makes a new one. The journal mode is set by startWriting(), once the caller has checked what
// the file holds. Every failure about the file names it.
std::unique_ptr<Connection> openSqlite(const std::filesystem::path& file, bool create);

// WAL journal and synchronous=FULL: readers of other programs go on while we write, and every
// commit is on disk when it returns.
void startWriting(Connection& sqlite);

}  // namespace woning::engine::backend
