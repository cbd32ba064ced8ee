#include "engine/Database.h"
#include "host/schema/Schema.h"

#include <cstdio>
#include <system_error>

namespace woning::host {

namespace fs = std::filesystem;

namespace {

// Claims the file name atomically: of two inits racing for one directory, only one gets it, and
// the other is refused instead of adding tables to (or removing) the winner's database. SQLite
// takes an empty file as an empty database.
bool claimNewFile(const fs::path& file) {
    std::FILE* f = std::fopen(file.string().c_str(), "wbx");
    if (!f) return false;
    std::fclose(f);
    return true;
}

void removeDatabaseFiles(const fs::path& file) {
    std::error_code ignored;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) fs::remove(fs::path(file.string() + suffix), ignored);
    fs::remove(file, ignored);
}

}  // namespace

fs::path initDatabase(const fs::path& dir, bool demo) {
    fs::create_directories(dir);
    const fs::path file = dir / DatabaseFileName;
    if (fs::exists(fs::symlink_status(file)) || !claimNewFile(file)) throw DatabaseExistsError(file);
    try {
        auto db = engine::Database::open(file, true);
        createSuiteSchema(*db);
        seedLandcodes(*db);
        if (demo) seedDemoClients(*db);
    } catch (...) {
        removeDatabaseFiles(file);
        throw;
    }
    return file;
}

std::string initServerDatabase(const std::string& dsn, bool demo) {
    auto db = engine::Database::connect(dsn);
    if (db->findTable("Belplichtige")) throw DatabaseExistsError(db->describe());
    createSuiteSchema(*db);
    seedLandcodes(*db);
    if (demo) seedDemoClients(*db);
    analyzeSuiteTables(*db);
    return db->describe();
}

std::string initDatabase(const DatabasePlace& place, bool demo) {
    if (place.onServer()) return initServerDatabase(place.dsn, demo);
    return initDatabase(place.dir, demo).string();
}

}  // namespace woning::host
