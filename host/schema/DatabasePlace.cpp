#include "host/schema/DatabasePlace.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/PostgresBackend.h"
#include "engine/WriteAccess.h"
#include "host/schema/Schema.h"

#include <sqlite3.h>

namespace woning::host {

namespace fs = std::filesystem;

void requireWritable(const fs::path& file) {
    if (auto message = engine::notWritableMessage(file)) throw engine::EngineError(std::move(*message), SQLITE_READONLY);
}

std::string DatabasePlace::shown() const { return onServer() ? engine::backend::describeDsn(dsn) : dir.string(); }

namespace {

std::shared_ptr<engine::Database> openWithoutSchemaCheck(const DatabasePlace& place,
                                                         std::span<const std::string_view> requiredTables,
                                                         Access access) {
    if (place.onServer()) return engine::Database::connect(place.dsn, requiredTables);
    const fs::path file = place.dir / DatabaseFileName;
    if (access == Access::Read) return engine::Database::openForReading(file, requiredTables);
    if (access == Access::AsAllowed) return engine::Database::openAsAllowed(file, requiredTables);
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
