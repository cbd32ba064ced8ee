/*
 * Decides from the backups found in the automatic folder whether a new one is due and whether the
 * user should be warned. Nothing is remembered between calls: each answer lists the folder again.
 */
#include "host/backup/AutomaticBackup.h"

#include "entry/WindowSettings.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace woning::host::backup {

int keptBackupsSetting() {
    entry::QtWindowSettings settings;
    return entry::registryIntegerRead(settings, "\\Software\\Zurv\\Z2013\\Reservekopie", "Bewaren",
                                      DefaultKeptBackups);
}

std::optional<Clock::time_point> lastBackup(const DatabasePlace& place) {
    const auto folder = automaticBackupFolder(place);
    if (!folder) return std::nullopt;
    const auto backups = listBackups(*folder);
    if (backups.empty()) return std::nullopt;
    // Counts on listBackups putting the newest last.
    return backups.back().made;
}

bool automaticBackupDue(const DatabasePlace& place, Clock::time_point now) {
    // Without a data folder of the user's there is nowhere for it to go.
    if (!automaticBackupFolder(place)) return false;
    const auto last = lastBackup(place);
    if (!last) return true;
    const std::tm a = localTime(*last), b = localTime(now);
    // Compares local calendar days, not elapsed hours: after a backup at 23:50, one is due again
    // at 00:10. The year is needed because 1 January has day number 0 in every year.
    return a.tm_year != b.tm_year || a.tm_yday != b.tm_yday;
}

std::optional<std::string> staleBackupFinding(const DatabasePlace& place, Clock::time_point now) {
    const auto last = lastBackup(place);
    // Exactly seven days is not yet stale, and having no backup gives no finding.
    if (!last || now - *last <= std::chrono::hours(24 * 7)) return std::nullopt;
    return "De laatste reservekopie is van " + shownTime(*last) +
           ", ouder dan een week; maak er een met: zurv-host backup " +
           (place.onServer() ? "--server DSN" : place.dir.string());
}

std::string shownTime(Clock::time_point when) {
    const std::tm local = localTime(when);
    char text[64];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d %02d:%02d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min);
    return text;
}

}  // namespace woning::host::backup
