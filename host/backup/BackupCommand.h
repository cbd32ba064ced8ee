#pragma once

#include "host/backup/Backup.h"
#include "host/schema/DatabasePlace.h"

#include <filesystem>
#include <iosfwd>
#include <optional>

namespace woning::host::backup {

// `zurv-host backup DIR [--naar MAP]`: a new backup of DIR's database (or --server DSN) in MAP,
// else in the database's automatic folder, which then keeps the newest copies of the setting
// (AutomaticBackup.h). out names the file; ExitFailure with one message on err for a refusal or a database that cannot be opened.
int backupCommand(const DatabasePlace& place, const std::optional<std::filesystem::path>& target, std::ostream& out,
                  std::ostream& err);

// `zurv-host restore BESTAND DIR [--vervang]`: restoreBackup (Backup.h); out names what was
// restored and where the replaced database was kept. ExitFailure with one message on err for a
// refusal.
int restoreCommand(const std::filesystem::path& file, const DatabasePlace& place, Replace replace, std::ostream& out,
                   std::ostream& err);

}  // namespace woning::host::backup
