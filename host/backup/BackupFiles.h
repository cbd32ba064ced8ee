#pragma once

#include "host/schema/DatabasePlace.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Backups of the suite's database: their names, where the automatic ones live, and which
// of a folder's files are backups at all.
namespace woning::host::backup {

// A refusal of a backup or restore: one Dutch sentence that names what is wrong and what to do.
// Whoever throws it has changed nothing.
class BackupRefused : public std::runtime_error {
public:
    explicit BackupRefused(const std::string& message) : std::runtime_error(message) {}
};

// The schema version a backup carries (SQLite's user_version); a copy of a later version comes
// from a newer program and is not restored. A database made before the mark was set holds 0 and
// counts as this version: its copies get the mark.
inline constexpr std::int64_t SuiteSchemaVersion = 1;

using Clock = std::chrono::system_clock;

// The kind of copy: a copy of the SQLite file, or a server's pg_dump archive.
enum class BackupKind { Sqlite, ServerDump };

// The local calendar time of a moment, as backup names and messages show it.
std::tm localTime(Clock::time_point when);

// zurv-JJJJMMDD-UUMMSS.sqlite (or .dump for a server's archive), in local time.
std::string backupFileName(Clock::time_point when, BackupKind kind);
// The moment a backup's file name gives; nullopt for a name of another form.
std::optional<Clock::time_point> backupTime(const std::filesystem::path& file);

struct BackupEntry {
    std::filesystem::path file;
    Clock::time_point made;
};
// The backups in folder (files named as backupFileName names them), oldest first; none for a
// folder that does not exist.
std::vector<BackupEntry> listBackups(const std::filesystem::path& folder);

// Removes the oldest backups of folder beyond the newest keep (keep 0 or less removes nothing).
// Returns the files removed.
std::vector<std::filesystem::path> pruneBackups(const std::filesystem::path& folder, int keep);

// Where the automatic copies of a database go: a folder of its own per database under the user's
// data folder, named after the database folder (or server database) and a short hash of its full
// path (or connection), so that two databases never share, and so prune, one folder. nullopt
// when the user has no data folder (see userDataDir in HostCommands.h).
std::optional<std::filesystem::path> automaticBackupFolder(const DatabasePlace& place);
// The same, or a refusal that asks for a folder of the user's choice.
std::filesystem::path requireAutomaticBackupFolder(const DatabasePlace& place);

// The prefix of the temporary file a backup is written into before it gets its name; never
// a backup's name, so that a copy cut short is never taken for one.
inline constexpr const char* PartialPrefix = ".zurv-deel-";

}  // namespace woning::host::backup
