#include "host/schema/DatabasePlace.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/PostgresBackend.h"
#include "host/schema/Schema.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace woning::host {

namespace fs = std::filesystem;

namespace {

bool mayWrite(const fs::path& path) { return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

// Why SQLite could not write file, in words for the user; nullopt when it can. SQLite writes its
// -wal and -shm files beside the database, so the folder counts where they are not there yet.
std::optional<std::string> whyNotWritable(const fs::path& file) {
    if (!mayWrite(file))
        return errno == EROFS ? std::string("het staat op een schijf of share die alleen gelezen kan worden")
                              : std::string("u hebt geen schrijfrecht op het bestand");
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code ec;
    const bool companions = fs::exists(file.string() + "-wal", ec) && fs::exists(file.string() + "-shm", ec);
    if (!companions && !mayWrite(dir))
        return errno == EROFS ? std::string("het staat op een schijf of share die alleen gelezen kan worden")
                              : "u hebt geen schrijfrecht op de map " + dir.string() +
                                    ", waarin SQLite naast het bestand zijn logbestanden maakt";
    return std::nullopt;
}

}  // namespace

void requireWritable(const fs::path& file) {
    if (const auto why = whyNotWritable(file))
        throw engine::EngineError("Databasebestand " + file.string() + " kan niet worden beschreven: " + *why +
                                      "; vraag schrijfrecht of werk met een kopie in een map van uzelf",
                                  SQLITE_READONLY);
}

std::string DatabasePlace::shown() const { return onServer() ? engine::backend::describeDsn(dsn) : dir.string(); }

namespace {

std::shared_ptr<engine::Database> openWithoutSchemaCheck(const DatabasePlace& place,
                                                         std::span<const std::string_view> requiredTables,
                                                         Access access) {
    if (place.onServer()) return engine::Database::connect(place.dsn, requiredTables);
    const fs::path file = place.dir / DatabaseFileName;
    // A file the user cannot write is read as a read-only copy is: SQLite opened for writing
    // cannot even read a WAL database in a folder where it may not make its -shm file.
    if (access == Access::Read || (access == Access::AsAllowed && whyNotWritable(file)))
        return engine::Database::openForReading(file, requiredTables);
    // Before the file is opened: with the folder closed to the user, switching it to WAL would
    // already fail, in SQLite's words.
    if (access == Access::Write && fs::exists(file)) requireWritable(file);
    return engine::Database::open(file, false, requiredTables);
}

}  // namespace

std::shared_ptr<engine::Database> openSuiteDatabase(const DatabasePlace& place,
                                                    std::span<const std::string_view> requiredTables, Access access) {
    // A file that is not the suite's database is refused before it is opened for writing, which
    // switches its journal mode: another program's database is left exactly as it was.
    if (!place.onServer() && access != Access::Read) {
        requireSuiteSchema(*openWithoutSchemaCheck(place, {}, Access::Read));
        return openWithoutSchemaCheck(place, requiredTables, access);
    }
    auto db = openWithoutSchemaCheck(place, requiredTables, access);
    requireSuiteSchema(*db);
    return db;
}

}  // namespace woning::host
