/*
 * Decides whether a backup or restore may go ahead, then hands the copying to the SQLite or the
 * server functions, chosen by place.onServer(). makeBackup examines the source before it resolves
 * or creates the target folder, so a refusal over the database leaves no new folder behind.
 * restoreBackup tells the kind of copy from the file's first bytes, not its extension, and
 * requires that kind to suit the place.
 */
#include "host/backup/Backup.h"

#include "data/Constants.h"
#include "engine/Database.h"
#include "host/backup/ServerBackup.h"
#include "host/backup/SqliteBackup.h"
#include "host/schema/Schema.h"

#include <fstream>
#include <string>
#include <system_error>

namespace woning::host::backup {

namespace fs = std::filesystem;

namespace {

// fs::equivalent compares the files themselves, not their spelling, so a link or relative path to
// the database is recognised too. A journal that does not exist yields false through ec instead of
// an exception.
bool isDatabaseFile(const fs::path& candidate, const fs::path& database) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        if (fs::equivalent(candidate, fs::path(database.string() + suffix), ec)) return true;
    return false;
}

// The folder the backup goes into, made when missing; a refusal for what cannot take one.
fs::path targetFolder(const DatabasePlace& place, const std::optional<fs::path>& target) {
    const fs::path folder = target ? *target : requireAutomaticBackupFolder(place);
    std::error_code ec;
    // fs::status follows links, so a link to a folder passes as a folder. A path that does not
    // exist matches neither test and reaches create_directories below.
    const fs::file_status status = fs::status(folder, ec);
    if (fs::is_directory(status)) return folder;
    if (fs::exists(status)) {
        // The database is a regular file as well, so this test must precede the general ones or
        // its own message would never be shown. On a server there is no database file to compare
        // with.
        if (!place.onServer() && isDatabaseFile(folder, place.dir / DatabaseFileName))
            throw BackupRefused("Het doel " + folder.string() +
                                " is de database zelf; kies een andere map voor de reservekopie");
        if (!fs::is_regular_file(status))
            throw BackupRefused("Het doel " + folder.string() +
                                " is een apparaat, geen map; kies een map voor de reservekopie");
        throw BackupRefused("Het doel " + folder.string() +
                            " is een bestaand bestand; kies een map voor de reservekopie");
    }
    fs::create_directories(folder, ec);
    if (ec)
        throw BackupRefused("De map " + folder.string() + " kan niet worden gemaakt (" + ec.message() +
                            "); kies een andere map voor de reservekopie");
    return folder;
}

// pg_dump's custom archives start with "PGDMP", an SQLite file with "SQLite format 3".
BackupKind kindOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Zero-filled, so a file that is unreadable or shorter than five bytes compares unequal to
    // "PGDMP" and counts as Sqlite. That kind therefore means only "not a server archive".
    char head[5] = {};
    in.read(head, sizeof head);
    return std::string(head, sizeof head) == "PGDMP" ? BackupKind::ServerDump : BackupKind::Sqlite;
}

}  // namespace

MadeBackup makeBackup(const DatabasePlace& place, const BackupRequest& request) {
    // The same refusals and messages as every other server command (a password in the string
    // included), before a folder or file is made.
    if (place.onServer()) (void)engine::Database::connect(place.dsn, data::SuiteTables);
    if (!place.onServer()) {
        const fs::path database = place.dir / DatabaseFileName;
        std::error_code ec;
        if (!fs::is_regular_file(database, ec))
            throw BackupRefused("In " + place.dir.string() + " staat geen database (" + DatabaseFileName +
                                " ontbreekt); geef de map van de database op");
    }
    const fs::path folder = targetFolder(place, request.target);
    MadeBackup made;
    made.file = place.onServer() ? backupServer(place.dsn, folder, request)
                                 : backupSqlite(place.dir / DatabaseFileName, folder, request);
    // Pruning follows the copy: a copy that fails throws first and costs no older backup. With
    // keep 10 and ten copies present, the new one is the eleventh and the oldest goes.
    if (!request.target) made.pruned = pruneBackups(folder, request.keep);
    return made;
}

RestoredBackup restoreBackup(const fs::path& file, const DatabasePlace& place, Replace replace,
                             const Progress& progress) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status))
        throw BackupRefused("Het bestand " + file.string() + " bestaat niet; geef een reservekopie op");
    if (!fs::is_regular_file(status))
        throw BackupRefused("Het bestand " + file.string() + " is geen gewoon bestand; geef een reservekopie op");
    const BackupKind kind = kindOf(file);
    if (place.onServer()) {
        if (kind != BackupKind::ServerDump)
            throw BackupRefused("Het bestand " + file.string() +
                                " is geen reservekopie van een server; zet het terug in een MAP in plaats van --server");
        return restoreServer(file, place.dsn, progress);
    }
    // Only a server archive is turned away here; a file of any other content goes on to
    // restoreSqlite as a supposed SQLite backup.
    if (kind == BackupKind::ServerDump)
        throw BackupRefused("Het bestand " + file.string() +
                            " is een reservekopie van een server; zet het terug met --server DSN");
    return restoreSqlite(file, place.dir, replace, progress);
}

}  // namespace woning::host::backup
