#pragma once

#include "engine/SqliteCopy.h"
#include "host/backup/BackupFiles.h"
#include "host/schema/DatabasePlace.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace woning::host::backup {

// Progress of a copy, for a progress bar: pages of an SQLite copy; on a server, where pg_dump
// tells no share, total stays 0 while it runs. It may throw to stop the copy (a cancel button);
// nothing is kept then.
using Progress = std::function<void(engine::CopyProgress)>;

struct BackupRequest {
    // A folder (made when missing); none: the database's automatic backup folder.
    std::optional<std::filesystem::path> target;
    // How many backups the folder keeps after this one; 0 keeps all. Only ever applied to the
    // automatic folder: a folder the user names is the user's to clear.
    int keep = 0;
    Progress progress;
    Clock::time_point now = Clock::now();
};

struct MadeBackup {
    std::filesystem::path file;
    std::vector<std::filesystem::path> pruned;
};

// Copies the place's database into a new backup zurv-JJJJMMDD-UUMMSS.sqlite (a server's
// pg_dump archive .dump) in the target folder: written under a temporary name, checked
// (integrity, the suite's tables, the schema version; on a server the archive's table list), and
// only then given its name. Throws BackupRefused, with nothing left behind and earlier backups
// untouched, for a target that is the database itself, a device or an existing file, for a full
// disk and for a copy that fails its check; EngineError for a database that cannot be opened.
MadeBackup makeBackup(const DatabasePlace& place, const BackupRequest& request);

enum class Replace { No, Yes };

struct RestoredBackup {
    // The copy of the replaced database made before it was replaced (Replace::Yes only).
    std::optional<std::filesystem::path> safetyCopy;
};

// Restores the backup file into the place. An SQLite backup goes into DIR/zurv.sqlite: a new
// file when there is none; over an existing database only with Replace::Yes, after a backup of
// that database into its automatic folder, and then in place, so that desks that have it open see
// the restored clients. A server archive goes only into a database without tables, through
// pg_restore in one transaction. Throws BackupRefused, with nothing changed, for a file that is
// missing, damaged, of another program or of a newer schema, for a non-empty target without
// Replace::Yes, and for a server database that holds tables.
RestoredBackup restoreBackup(const std::filesystem::path& file, const DatabasePlace& place, Replace replace,
                             const Progress& progress = {});

}  // namespace woning::host::backup
