#pragma once

#include "engine/Backend.h"

#include <string>
#include <string_view>
#include <vector>

namespace woning::engine {

// The statement texts of the module are written in the dialect of its first table engine. This
// translates them, token by token, to SQLite (and, with a server's dialect, to the server's):
//   - a double-quoted token directly after FROM, UPDATE or INTO names a table: the quotes become
//     SQLite identifier quotes and a trailing ".db" (any case) is dropped ("Woning.db" -> "Woning");
//   - any other double-quoted token is a string literal: "1" -> '1' (single quotes inside doubled);
//   - single-quoted literals pass unchanged;
//   - :NAME parameters become :NAME with the name upper-cased, so they bind without regard to case;
//     a ':' inside a literal is text, not a parameter;
//   - keywords and names pass unchanged (SQLite compares them without regard to case).
//   - JOIN introduces a table like FROM; an unquoted name followed by ".db" after one of these
//     keywords loses the ".db" too (SQLite would read it as schema and table);
//   - comments (-- to the end of the line, /* */) pass unchanged, quotes and ':' inside them included.
// Unterminated quotes (also [ and `) throw EngineError.
struct TranslatedSql {
    std::string text;
    std::vector<std::string> parameters;  // upper-case names, in order of first appearance
    std::vector<std::string> tables;      // table names as written after FROM/UPDATE/INTO, ".db" dropped
};

// For a backend that folds unquoted names to lower case (a server), the quoted table names are
// written in lower case too, so that they name the tables the schema created without quotes.
TranslatedSql translateLocalSql(std::string_view statement, const backend::Dialect& dialect = {});

}  // namespace woning::engine
