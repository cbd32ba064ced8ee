/*
 * Turns a DatabasePlace into a text for messages or an open database; a non-empty dsn selects the
 * server, otherwise the SQLite file in dir is used.
 */
#include "host/schema/DatabasePlace.h"

#include "engine/Database.h"
#include "engine/PostgresBackend.h"
#include "host/schema/Schema.h"

namespace woning::host {

std::string DatabasePlace::shown() const { return onServer() ? engine::backend::describeDsn(dsn) : dir.string(); }

std::shared_ptr<engine::Database> openSuiteDatabase(const DatabasePlace& place,
                                                    std::span<const std::string_view> requiredTables) {
    if (place.onServer()) return engine::Database::connect(place.dsn, requiredTables);
    return engine::Database::open(place.dir / DatabaseFileName, false, requiredTables);
}

}  // namespace woning::host
