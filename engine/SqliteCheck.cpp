#include "engine/SqliteCheck.h"

#include "engine/Errors.h"
#include "engine/WriteAccess.h"

#include <sqlite3.h>

#include <cerrno>
#include <optional>
#include <string>

namespace woning::engine {

namespace {

// Failures that are about the database file rather than one statement: their message names the
// file, so a user can tell which copy is read-only, damaged or locked.
bool isFileFailure(int resultCode) {
    switch (resultCode & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_CANTOPEN:
    case SQLITE_FULL:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PERM: return true;
    default: return false;
    }
}

// What a preparer at a Dutch desk reads for a failure of the file as a whole, with what to do;
// nullptr where the code is about one statement or is said elsewhere (read-only, full).
const char* fileFailureInDutch(int resultCode) {
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "de database is bezet doordat een andere werkplek erin schrijft; probeer het over enkele ogenblikken "
               "opnieuw";
    case SQLITE_IOERR:
        return "het databasebestand kon niet worden gelezen of geschreven; controleer de schijf of de "
               "netwerkverbinding en probeer het opnieuw";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return "het databasebestand is beschadigd of geen database; zet een reservekopie terug";
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return "het databasebestand kan niet worden geopend; controleer of het bestaat en of u er toegang toe heeft";
    default: return nullptr;
    }
}

// A write refused because this user may not write the file or its folder (a copy on a read-only
// share): said in the user's words, with what to do, instead of SQLite's "attempt to write a
// readonly database". A refusal for another reason (a connection told to only read) keeps SQLite's.
std::optional<std::string> notWritableFile(int resultCode, sqlite3* db) {
    if ((resultCode & 0xff) != SQLITE_READONLY || db == nullptr) return std::nullopt;
    const char* file = sqlite3_db_filename(db, "main");
    if (file == nullptr || file[0] == '\0') return std::nullopt;
    return notWritableMessage(file);
}

std::string withFileName(std::string message, int resultCode, sqlite3* db) {
    if (db == nullptr || !isFileFailure(resultCode)) return message;
    const char* file = sqlite3_db_filename(db, "main");
    if (file == nullptr || file[0] == '\0') return message;
    return message + " (databasebestand " + file + ")";
}

// A write that found no room on the disk: SQLite says so with SQLITE_FULL where it writes pages,
// but growing the WAL index reports it as an I/O error (SQLITE_IOERR_SHMSIZE) whose system error
// is the file system's "no space" (or "quota exceeded").
bool isOutOfSpace(int resultCode, sqlite3* db) {
    if ((resultCode & 0xff) != SQLITE_IOERR || db == nullptr) return false;
    const int systemError = sqlite3_system_errno(db);
#ifdef EDQUOT
    if (systemError == EDQUOT) return true;
#endif
    return systemError == ENOSPC;
}

}  // namespace

void checkSqlite(int resultCode, sqlite3* db, std::string_view context) {
    if (resultCode == SQLITE_OK || resultCode == SQLITE_ROW || resultCode == SQLITE_DONE) return;
    // sqlite3_errmsg describes the connection's latest failure, which is this one as long as we
    // check every call at once; without a connection only the code's own text is available.
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode);
    std::string message(context);
    if (!message.empty()) message += ": ";
    if (auto notWritable = notWritableFile(resultCode, db)) throw EngineError(message + *notWritable, resultCode);
    if (isOutOfSpace(resultCode, db)) resultCode = SQLITE_FULL;
    // A failure the user can put right at once, so it is said in the user's words.
    if ((resultCode & 0xff) == SQLITE_FULL)
        text =
            "de schijf is vol of de database heeft haar grootste omvang bereikt; maak ruimte vrij en probeer het "
            "opnieuw";
    else if (const char* said = fileFailureInDutch(resultCode))
        // SQLite's own words stay beside ours: they are what a support desk searches for.
        text = std::string(said) + " (" + text + ")";
    message += text;
    throw EngineError(withFileName(std::move(message), resultCode, db), resultCode);
}

}  // namespace woning::engine
