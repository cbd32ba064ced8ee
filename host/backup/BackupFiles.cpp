/*
 * Ties backups to their file names: the moment in the name, not the file's modification time,
 * decides age and order. backupFileName writes that form and backupTime reads it back, so the
 * format string and the pattern must change together. listBackups keeps only names that parse, and
 * pruneBackups deletes only from that list, so other files in the folder stay.
 * automaticBackupFolder must give one database the same folder each time, or its earlier copies
 * would no longer be found.
 */
#include "host/backup/BackupFiles.h"

#include "engine/PostgresDsn.h"
#include "host/HostCommands.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <regex>
#include <system_error>

namespace woning::host::backup {

namespace fs = std::filesystem;

namespace {

// A short, stable name for a path or a server: FNV-1a, enough to keep two databases apart.
std::string shortHash(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    // unsigned char keeps bytes above 127 from being sign-extended, which would change the hash,
    // and with it the folder name, between platforms.
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    char out[9];
    std::snprintf(out, sizeof out, "%08x", hash);
    return out;
}

// A folder name of letters, digits, '-' and '_' only: a database folder's name may hold anything.
std::string safeName(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_';
        // Works byte by byte: "Café" in UTF-8 becomes "Caf__". Different names can end up alike
        // here; the hash appended later keeps their folders apart.
        out += plain ? c : '_';
    }
    return out.substr(0, 40);
}

}  // namespace

std::tm localTime(Clock::time_point when) {
    const std::time_t t = Clock::to_time_t(when);
    std::tm local{};
    // localtime_r fills the caller's struct, so the automatic copy's thread and the window's
    // thread share no static buffer.
    localtime_r(&t, &local);
    return local;
}

std::string backupFileName(Clock::time_point when, BackupKind kind) {
    const std::tm local = localTime(when);
    char name[96];
    std::snprintf(name, sizeof name, "zurv-%04d%02d%02d-%02d%02d%02d.%s", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  kind == BackupKind::Sqlite ? "sqlite" : "dump");
    return name;
}

std::optional<Clock::time_point> backupTime(const fs::path& file) {
    static const std::regex pattern(R"(zurv-(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})\.(sqlite|dump))");
    std::smatch match;
    const std::string name = file.filename().string();
    if (!std::regex_match(name, match, pattern)) return std::nullopt;
    std::tm local{};
    // tm counts years from 1900 and months from 0: zurv-20270103-143800.sqlite gives 127, 0 and 3.
    local.tm_year = std::stoi(match[1]) - 1900;
    local.tm_mon = std::stoi(match[2]) - 1;
    local.tm_mday = std::stoi(match[3]);
    local.tm_hour = std::stoi(match[4]);
    local.tm_min = std::stoi(match[5]);
    local.tm_sec = std::stoi(match[6]);
    // Lets mktime work out whether daylight saving time applied; a fixed 0 would shift the summer
    // copies by an hour.
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return Clock::from_time_t(t);
}

std::vector<BackupEntry> listBackups(const fs::path& folder) {
    std::vector<BackupEntry> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // continue still runs it.increment(ec), which sets ec anew, so an entry that cannot be
        // examined is skipped without ending the loop.
        if (!it->is_regular_file(ec)) continue;
        if (const auto made = backupTime(it->path())) found.push_back({it->path(), *made});
    }
    // The name sorts as the time does, also across a change of daylight saving time.
    std::sort(found.begin(), found.end(),
              [](const BackupEntry& a, const BackupEntry& b) { return a.file.filename() < b.file.filename(); });
    return found;
}

std::vector<fs::path> pruneBackups(const fs::path& folder, int keep) {
    std::vector<fs::path> removed;
    if (keep <= 0) return removed;
    const auto backups = listBackups(folder);
    // Compared before subtracting, because the unsigned difference would wrap: 12 backups with
    // keep 10 give 2, but 3 with keep 10 must give 0.
    const std::size_t surplus = backups.size() > static_cast<std::size_t>(keep) ? backups.size() - keep : 0;
    for (std::size_t i = 0; i < surplus; ++i) {
        std::error_code ec;
        if (fs::remove(backups[i].file, ec)) removed.push_back(backups[i].file);
    }
    return removed;
}

std::optional<fs::path> automaticBackupFolder(const DatabasePlace& place) {
    const auto userData = userDataDir();
    if (!userData) return std::nullopt;
    std::string label, identity;
    if (place.onServer()) {
        identity = engine::backend::dsnWithoutSecrets(place.dsn);
        const auto parsed = engine::backend::parseDsn(place.dsn);
        const std::string* dbname = parsed ? parsed->value("dbname") : nullptr;
        label = "server-" + (dbname ? *dbname : std::string("postgresql"));
    } else {
        std::error_code ec;
        // Resolves links and dots, so that one folder reached by different spellings gets one
        // identity and one hash. If that fails the path comes back empty and the folder as given
        // is used.
        fs::path absolute = fs::weakly_canonical(fs::absolute(place.dir, ec), ec);
        if (absolute.empty()) absolute = place.dir;
        identity = absolute.string();
        // A root folder such as "/" has no last part to name it by.
        label = absolute.filename().empty() ? "zurv" : absolute.filename().string();
    }
    return *userData / "reservekopieen" / (safeName(label) + "-" + shortHash(identity));
}

fs::path requireAutomaticBackupFolder(const DatabasePlace& place) {
    if (auto folder = automaticBackupFolder(place)) return *folder;
    throw BackupRefused("Er is geen eigen map voor reservekopieen (HOME is niet gezet); geef een map op met --naar");
}

}  // namespace woning::host::backup
