#pragma once

#include "host/backup/Backup.h"

#include <filesystem>
#include <string>

// The server side of Backup.h: PostgreSQL's own pg_dump and pg_restore (postgresql-client), run
// with an argument vector and the process's environment, so that a password comes only from
// libpq's password file or environment, as for every other server command.
namespace woning::host::backup {

// A new checked pg_dump archive of the server database in folder.
std::filesystem::path backupServer(const std::string& dsn, const std::filesystem::path& folder,
                                   const BackupRequest& request);

// The archive's problem as a refusal, when it is no archive of the suite's tables.
void requireServerBackup(const std::filesystem::path& file);

// restoreBackup for a server: into a database without tables only.
RestoredBackup restoreServer(const std::filesystem::path& file, const std::string& dsn, const Progress& progress);

}  // namespace woning::host::backup
