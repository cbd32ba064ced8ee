/*
 * Shared behaviour of the backends: an index's columns are read by running the statement the
 * concrete backend supplies, and a session setting is refused unless a backend overrides that.
 */
#include "engine/Backend.h"

#include "engine/Errors.h"

namespace woning::engine::backend {

std::vector<std::string> Connection::indexColumns(const std::string& index) {
    auto st = prepare(indexColumnsSql(), false);
    st->bind(1, Value(index));
    std::vector<std::string> columns;
    while (st->step()) {
        Value name = st->column(0);
        // An expression index has no column name; it cannot order a dataset.
        if (!std::holds_alternative<std::string>(name))
            throw EngineError("Index " + index + " bevat een expressie in plaats van een veld");
        columns.push_back(std::get<std::string>(name));
    }
    // An index for which the statement yields no row gives an empty list, not an error.
    return columns;
}

void Connection::keepSessionSetting(const std::string& name, const std::string&) {
    throw EngineError("De instelling " + name + " bestaat alleen op een server, niet op " + describe());
}

}  // namespace woning::engine::backend
