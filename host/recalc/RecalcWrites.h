#pragma once

#include "engine/Currency.h"
#include "engine/Database.h"
#include "engine/Statement.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace woning::host {

// The server's text form of an array of IDs ("{1,2,3}"), so that one statement with one parameter
// serves a group of any size.
std::string idArrayText(std::span<const std::int64_t> ids);

// The writes of one kind that a group of clients needs, gathered while the group's rows are read
// and run when the reading is done, so that no row is written under an open cursor over its
// table. On a server the rows go in one statement (a round trip costs more than all the
// server's work on a group); on SQLite the statement runs once per row, which costs no round
// trip and needs no array parsing. Only rows that change are added, so a current database
// writes nothing.
class RowWrites {
public:
    enum class Kind {
        Update,  // SET the columns of the rows whose key column holds the key
        Insert,  // a new row of the key and the columns
    };
    // The table, the key column (a row key or ID) and the amounts columns, the statement prepared
    // once; the connection must outlive this object.
    RowWrites(engine::Database& db, Kind kind, const std::string& table, const std::string& key,
              const std::vector<std::string>& columns);

    // A row to write: its key and one amount per column, in the constructor's order.
    void add(std::int64_t key, std::span<const engine::Currency> amounts);
    void add(std::int64_t key) { add(key, {}); }
    // Writes every row added since the last flush; a refused write throws, as the statement's
    // error.
    void flush();

private:
    engine::Statement statement_;
    bool perRow_;
    std::size_t columns_;
    std::vector<std::int64_t> keys_;
    std::vector<engine::Currency> amounts_;  // row by row
};

}  // namespace woning::host
