#pragma once

#include "engine/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace woning::engine {
class Database;
}

namespace woning::host {

// The statement that reads one page of the client list for a search, with its parameters in the
// order they stand in it. The matches are those readClients promises; how they are found depends
// on the database: on SQLite a search of three characters or more is answered by the trigram
// index (Belplichtige_Zoek), which also folds the case of letters beyond A to Z as the index does
// ("É" finds "é"); a shorter one by the pieces of one and two characters of the names
// (Belplichtige_Zoek_Kort) and LIKE, which folds A to Z only; one on a database without these
// indexes reads the table with the same LIKE. On a server ILIKE, which pg_trgm's indexes answer
// and, below three characters, the pieces index (Belplichtige__Zoek_Kort) narrows, folds as the
// database's locale does. Digits find the clients whose ID starts with them through ID ranges on
// the primary key, never through the ID's text.
struct ClientSearch {
    std::string sql;
    std::vector<engine::Value> parameters;
};
// Which side of the bound ID a page lies on: After reads upward in ID order, Before reads
// downward from the bound (the page nearest to it first).
enum class PageSide { After, Before };
ClientSearch clientSearchFor(engine::Database& db, std::int64_t boundId, int limit, const std::string& search,
                             PageSide side = PageSide::After);

// The ranges of IDs whose decimal text (as CAST(ID AS TEXT) gives it: a minus sign, no leading
// zeros) starts with prefix, from the shortest ID up; none where no ID's text can start so.
std::vector<std::pair<std::int64_t, std::int64_t>> idPrefixRanges(std::string_view prefix);

}  // namespace woning::host
