/*
 * Turns a place, either a folder or a server string, into an open database whose schema has been
 * checked, or into a Dutch message saying why there is none. The file checks come in two forms:
 * notADatabaseFile and existingDatabase hand back text or write to a stream, while requireWritable
 * and openSuiteDatabase throw. A server place passes by the file checks, since only the connection
 * can tell what is wrong with it.
 */
#include "host/schema/DatabasePlace.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/PostgresBackend.h"
#include "engine/WriteAccess.h"
#include "host/schema/Schema.h"

#include <sqlite3.h>

#include <ostream>

namespace woning::host {

namespace fs = std::filesystem;

void requireWritable(const fs::path& file) {
    if (auto message = engine::notWritableMessage(file)) throw engine::EngineError(std::move(*message), SQLITE_READONLY);
}

std::string DatabasePlace::shown() const { return onServer() ? engine::backend::describeDsn(dsn) : dir.string(); }

std::optional<std::string> notADatabaseFile(const fs::path& file) {
    std::error_code ec;
    // symlink_status looks at the link itself and status at what it points to. Both are needed: a
    // link to nothing would otherwise look like an absent file and get the advice to create a
    // database.
    const fs::file_status link = fs::symlink_status(file, ec);
    if (!fs::exists(link)) return std::nullopt;
    const fs::file_status target = fs::status(file, ec);
    if (fs::is_symlink(link) && !fs::exists(target))
        return file.string() + " is een koppeling naar " + fs::read_symlink(file, ec).string() +
               ", dat er niet is; herstel de koppeling of verwijder haar";
    if (fs::is_directory(target)) return file.string() + " is een map, geen databasebestand; geef een andere map op";
    if (!fs::is_regular_file(target))
        return file.string() + " is geen gewoon bestand (een apparaat, pijp of socket); geef een andere map op";
    return std::nullopt;
}

std::optional<fs::path> existingDatabase(const DatabasePlace& place, std::ostream& err) {
    // This path is the server's description for use in messages, not a file that can be opened.
    if (place.onServer()) return fs::path(place.shown());
    const fs::path& dir = place.dir;
    const fs::path file = dir / DatabaseFileName;
    if (const auto why = notADatabaseFile(file)) {
        err << "zurv-host: " << *why << "\n";
        return std::nullopt;
    }
    if (fs::is_regular_file(file)) return file;
    std::error_code ec;
    // A folder that does not exist falls through to the message below, which suggests init.
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
        err << "zurv-host: " << dir.string() << " is een bestand, geen map; geef de map van de database op\n";
        return std::nullopt;
    }
    err << "zurv-host: geen database in " << dir.string() << " (" << DatabaseFileName
        << " ontbreekt); maak er een met: zurv-host init " << dir.string() << "\n";
    return std::nullopt;
}

namespace {

std::shared_ptr<engine::Database> openWithoutSchemaCheck(const DatabasePlace& place,
                                                         std::span<const std::string_view> requiredTables,
                                                         Access access) {
    // The access mode plays no part on a server.
    if (place.onServer()) return engine::Database::connect(place.dsn, requiredTables);
    const fs::path file = place.dir / DatabaseFileName;
    if (access == Access::Read) return engine::Database::openForReading(file, requiredTables);
    if (access == Access::AsAllowed) return engine::Database::openAsAllowed(file, requiredTables);
    // Before the file is opened: with the folder closed to the user, switching it to WAL would
    // already fail, in SQLite's words.
    if (access == Access::Write && fs::exists(file)) requireWritable(file);
    // Access::Write ends here. A missing file skipped the writable check above, so open has to
    // deal with it.
    return engine::Database::open(file, false, requiredTables);
}

}  // namespace

std::shared_ptr<engine::Database> openSuiteDatabase(const DatabasePlace& place,
                                                    std::span<const std::string_view> requiredTables, Access access) {
    // A file that is not the suite's database is refused before it is opened for writing, which
    // switches its journal mode: another program's database is left exactly as it was.
    if (!place.onServer() && access != Access::Read) {
        // No required tables are passed, so the schema check judges the file first; the second
        // open gets them. This read-only handle is dropped at the end of the statement, before the
        // file is opened again.
        requireSuiteSchema(*openWithoutSchemaCheck(place, {}, Access::Read));
        return openWithoutSchemaCheck(place, requiredTables, access);
    }
    auto db = openWithoutSchemaCheck(place, requiredTables, access);
    requireSuiteSchema(*db);
    return db;
}

}  // namespace woning::host
