#include "host/recalc/RecalcFailure.h"

#include "engine/Errors.h"

#include <sqlite3.h>

namespace woning::host {

namespace {

// SQLite's primary code of an engine error, 0 for the engine's own errors and for other kinds.
int primaryCode(const std::exception& error) {
    const auto* engineError = dynamic_cast<const engine::EngineError*>(&error);
    return engineError ? engineError->sqliteCode() & 0xff : 0;
}

// What the database as a whole suffers from, or nullptr when the code is about a statement's
// data (a constraint, a trigger's refusal, a value too big) or there is no code.
const char* databaseCondition(int code) {
    switch (code) {
    case SQLITE_READONLY: return "is alleen-lezen";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "is langer dan de wachttijd vergrendeld door een ander programma";
    case SQLITE_FULL: return "kan niet groeien: de schijf of de database is vol";
    case SQLITE_IOERR: return "geeft een lees- of schrijffout";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return "is beschadigd of geen database";
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: return "kan niet worden geopend";
    case SQLITE_NOMEM: return "kan niet verder: onvoldoende geheugen";
    case SQLITE_NOLFS: return "is te groot voor dit systeem";
    case SQLITE_PROTOCOL:
    case SQLITE_INTERRUPT:
    case SQLITE_SCHEMA:
    case SQLITE_ERROR: return "gaf een fout";
    default: return nullptr;
    }
}

}  // namespace

FailureScope failureScope(const std::exception& error) {
    if (dynamic_cast<const engine::EngineError*>(&error))
        return databaseCondition(primaryCode(error)) ? FailureScope::Run : FailureScope::Client;
    if (dynamic_cast<const engine::ModuleError*>(&error) || dynamic_cast<const ClientFailure*>(&error))
        return FailureScope::Client;
    return FailureScope::Run;
}

std::string runFailureText(const std::filesystem::path& file, const std::exception& error) {
    const char* condition = databaseCondition(primaryCode(error));
    const std::string what = error.what();
    // The engine's open errors name the file themselves ("Openen van /x/zurv.sqlite: ...").
    const bool named = what.find(file.string()) != std::string::npos;
    return "database " + (named ? std::string() : file.string() + " ") + (condition ? condition : "gaf een fout") +
           ": " + what;
}

}  // namespace woning::host
