#pragma once

#include "host/backup/BackupFiles.h"
#include "host/schema/DatabasePlace.h"

#include <optional>
#include <string>

// The copy the host makes by itself at its first start of a day, into the database's automatic
// backup folder (BackupFiles.h), and what the checks say of it.
namespace woning::host::backup {

inline constexpr int DefaultKeptBackups = 10;

// How many copies the automatic folder keeps: the per-user setting Reservekopie/Bewaren of the
// suite ("\Software\Zurv\Z2013\Reservekopie", value "Bewaren"), DefaultKeptBackups when it is
// not set; 0 keeps every copy. Throws engine::ModuleError for a setting that is no whole number.
int keptBackupsSetting();

// When the newest copy in the place's automatic folder was made; nullopt when there is none.
std::optional<Clock::time_point> lastBackup(const DatabasePlace& place);

// Whether no copy was made yet on the local calendar day of now; never for a user without a
// data folder.
bool automaticBackupDue(const DatabasePlace& place, Clock::time_point now);

// A finding of the checks when the newest copy of the place is older than a week at now: the
// text names its date and how to make one. A database that never had a copy gets none: it was
// never started in the window that makes them.
std::optional<std::string> staleBackupFinding(const DatabasePlace& place, Clock::time_point now);

// "03-01-2027 14:38", as the status line and the findings show a copy's moment.
std::string shownTime(Clock::time_point when);

}  // namespace woning::host::backup
