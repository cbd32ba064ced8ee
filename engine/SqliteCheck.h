#pragma once

#include <string_view>

struct sqlite3;

namespace woning::engine {

// The one check of every SQLite result inside the engine: OK, ROW and DONE pass; any other code
// throws EngineError with the code, the context ("context: " before SQLite's text, when given)
// and the connection's message. A failure about the database file itself (read-only, damaged,
// not a database, locked, full) also names the file. Without a connection only the code's own
// text is available.
void checkSqlite(int resultCode, sqlite3* db, std::string_view context = {});

}  // namespace woning::engine
