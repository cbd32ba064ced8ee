#include "host/backup/SqliteBackup.h"

#include "data/Constants.h"
#include "engine/Errors.h"
#include "engine/Text.h"
#include "host/backup/PartialFile.h"
#include "host/schema/Schema.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <system_error>

namespace woning::host::backup {

namespace fs = std::filesystem;

namespace {

// Large enough that a step costs little beside its page copies, small enough that a progress bar
// moves and a cancel is heard within a moment for a database of a few hundred megabytes.
constexpr int PagesPerStep = 256;

// What is wrong with a copy's facts, as the words after "is" in a message; empty when nothing is.
std::string problemOf(const engine::SqliteFileFacts& facts) {
    if (!facts.intact) return "beschadigd (" + facts.integrityText + ")";
    for (const std::string_view table : data::SuiteTables) {
        const bool present = std::any_of(facts.tables.begin(), facts.tables.end(),
                                         [&](const std::string& t) { return engine::text::equalsIgnoreCase(t, table); });
        if (!present) return "geen reservekopie van Zurv (tabel " + std::string(table) + " ontbreekt)";
    }
    if (facts.userVersion > SuiteSchemaVersion)
        return "van een nieuwere versie van Zurv (schemaversie " + std::to_string(facts.userVersion) +
               ", deze versie kent " + std::to_string(SuiteSchemaVersion) + ")";
    return {};
}

[[noreturn]] void refuseFull(const fs::path& folder) {
    throw BackupRefused("De schijf van " + folder.string() +
                        " is vol, dus is er geen reservekopie gemaakt (de eerdere staan er nog); maak ruimte vrij "
                        "en probeer het opnieuw");
}

bool isFull(const engine::EngineError& e) { return (e.sqliteCode() & 0xff) == SQLITE_FULL; }

// The copy of a source into a new temporary file of folder, checked; the caller publishes it.
void copyChecked(const fs::path& source, PartialFile& part, const Progress& progress, const std::string& what) {
    engine::SqliteFileFacts facts;
    try {
        facts = engine::copySqliteDatabase(source, part.path(), engine::CopyTarget::OwnFile, PagesPerStep, progress,
                                           SuiteSchemaVersion);
    } catch (const engine::EngineError& e) {
        if (isFull(e)) refuseFull(part.path().parent_path());
        throw;
    }
    if (const std::string problem = problemOf(facts); !problem.empty())
        throw BackupRefused("De kopie van " + what + " is " + problem +
                            " en is niet bewaard; controleer het bestand en probeer het opnieuw");
}

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

}  // namespace

fs::path backupSqlite(const fs::path& database, const fs::path& folder, const BackupRequest& request) {
    removeAbandonedPartials(folder);
    PartialFile part(folder);
    copyChecked(database, part, request.progress, database.string());
    // Two backups in one second would share a name: the later takes the next free second.
    for (int second = 0; second < 60; ++second) {
        const fs::path name = folder / backupFileName(request.now + std::chrono::seconds(second), BackupKind::Sqlite);
        if (part.publish(name)) return name;
    }
    throw BackupRefused("In " + folder.string() + " staan al reservekopieen met de namen van deze minuut; probeer het "
                        "over een minuut opnieuw");
}

void requireSqliteBackup(const fs::path& file, const Progress& progress) {
    engine::SqliteFileFacts facts;
    try {
        facts = engine::examineSqliteFile(file, progress);
    } catch (const engine::EngineError& e) {
        throw BackupRefused("Het bestand " + file.string() + " is beschadigd of geen database (" + e.what() +
                            "); kies een andere reservekopie");
    }
    if (const std::string problem = problemOf(facts); !problem.empty())
        throw BackupRefused("Het bestand " + file.string() + " is " + problem + "; kies een andere reservekopie");
}

RestoredBackup restoreSqlite(const fs::path& file, const fs::path& dir, Replace replace, const Progress& progress) {
    const fs::path database = dir / DatabaseFileName;
    if (sameFile(file, database))
        throw BackupRefused("Het bestand " + file.string() + " is de database zelf; geef een reservekopie op");
    requireSqliteBackup(file, progress);
    std::error_code ec;
    const bool present = fs::exists(fs::symlink_status(database, ec)) && fs::file_size(database, ec) > 0;
    RestoredBackup restored;
    if (present) {
        if (replace != Replace::Yes)
            throw BackupRefused("In " + dir.string() +
                                " staat al een database; geef --vervang om die te vervangen (er wordt eerst een "
                                "reservekopie van gemaakt)");
        BackupRequest safety;
        const fs::path folder = requireAutomaticBackupFolder(DatabasePlace(dir));
        fs::create_directories(folder);
        restored.safetyCopy = backupSqlite(database, folder, safety);
        // In place, through SQLite: desks that have the file open wait for the one write
        // transaction and then read the restored clients, where a file put over theirs would be
        // read through their stale WAL index.
        try {
            engine::copySqliteDatabase(file, database, engine::CopyTarget::SharedDatabase, PagesPerStep, progress);
        } catch (const engine::EngineError& e) {
            if (isFull(e)) refuseFull(dir);
            throw;
        }
        return restored;
    }
    fs::create_directories(dir);
    // A WAL left beside a removed database would be replayed into the new one.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) fs::remove(fs::path(database.string() + suffix), ec);
    PartialFile part(dir);
    // A temporary file is the user's alone; a database gets the mode SQLite gives a new one.
    fs::permissions(part.path(),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    copyChecked(file, part, progress, file.string());
    if (!part.publish(database))
        throw BackupRefused("In " + dir.string() + " is intussen een database gemaakt; probeer het opnieuw met --vervang");
    return restored;
}

}  // namespace woning::host::backup
