#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace woning::engine {

// How far a copy has come: pages copied so far of the source's pages, after each step.
struct CopyProgress {
    int copied = 0;
    int total = 0;
};

// What an SQLite file holds, as far as a backup must know before it is kept or restored.
struct SqliteFileFacts {
    bool intact = false;        // PRAGMA integrity_check answered "ok"
    std::string integrityText;  // its first finding otherwise, on one line
    std::vector<std::string> tables;
    std::int64_t userVersion = 0;
};

// What the target of a copy is: a file of its own (a backup, or a database being made from one),
// or a database that other connections may have open.
enum class CopyTarget { OwnFile, SharedDatabase };

// Copies the database of the SQLite file source into target with SQLite's online backup, so that
// other connections (other processes too) may go on writing to source meanwhile: all steps read
// one snapshot of source, so the copy holds it as of one moment. A target that does not exist (or
// is empty) becomes a new database; an existing one is replaced whole in one write transaction,
// which its other connections wait for and then see. observer runs after each step of
// pagesPerStep pages; when it throws, or a step fails (a full disk), the copy stops, an existing
// target keeps what it held, and the error is rethrown. An OwnFile target is then left in
// rollback-journal mode (one self-contained file, no -wal beside it) and, where it holds no
// user_version, stamped with userVersion; a SharedDatabase keeps its journal mode. The target is
// durable on return and examined as examineSqliteFile does, observer called during that check
// with every page copied. Throws EngineError naming the file for
// what SQLite refuses.
SqliteFileFacts copySqliteDatabase(const std::filesystem::path& source, const std::filesystem::path& target,
                                   CopyTarget kind, int pagesPerStep, const std::function<void(CopyProgress)>& observer,
                                   std::int64_t userVersion = 0);

// Opens file read-only, changes nothing, and reports its integrity check, its tables (by their
// stored names) and its user_version. Throws EngineError for a file SQLite cannot read as a
// database (not a database, damaged header, unreadable). observer, when given, is called now and
// then during the check (with no pages: it tells no share), and may throw to stop it.
SqliteFileFacts examineSqliteFile(const std::filesystem::path& file,
                                  const std::function<void(CopyProgress)>& observer = {});

}  // namespace woning::engine
