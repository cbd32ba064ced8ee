#pragma once

#include "engine/Backend.h"

#include <filesystem>
#include <memory>

namespace woning::engine::backend {

enum class FileAccess {
    Write,   // an existing file, for reading and writing where the file system allows it
    Create,  // the file made when missing
    Read,    // an existing file, never written: works where neither it nor its folder may be
};

// An SQLite connection on one file: extended result codes and the session's busy timeout. An
// existing file is first checked without writing to it (it must be an SQLite database); Create
// makes a new one. The journal mode is set by startWriting(), once the caller has checked what
// the file holds. Every failure about the file names it.
std::unique_ptr<Connection> openSqlite(const std::filesystem::path& file, FileAccess access);

// WAL journal and synchronous=FULL: readers of other programs go on while we write, and every
// commit is on disk when it returns. Nothing on a connection that cannot write (see
// Connection::readOnly): the file keeps the journal mode it has.
void startWriting(Connection& sqlite);

}  // namespace woning::engine::backend
