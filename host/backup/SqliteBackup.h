#pragma once

#include "host/backup/Backup.h"

#include <filesystem>

// The SQLite side of Backup.h: copies through SQLite's online backup, checked before they count.
namespace woning::host::backup {

// A new checked backup of the database file in folder (an existing folder that makeBackup chose).
std::filesystem::path backupSqlite(const std::filesystem::path& database, const std::filesystem::path& folder,
                                   const BackupRequest& request);

// The backup file's problem as a refusal, when it is no SQLite copy of the suite's tables
// within this schema version; nothing otherwise.
void requireSqliteBackup(const std::filesystem::path& file, const Progress& progress = {});

// restoreBackup for a folder.
RestoredBackup restoreSqlite(const std::filesystem::path& file, const std::filesystem::path& dir, Replace replace,
                             const Progress& progress);

}  // namespace woning::host::backup
