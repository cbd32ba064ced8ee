#include "host/HostTotals.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Formats.h"

#include <string_view>
#include <variant>

namespace woning::host {

namespace {

using engine::Currency;
using engine::Value;

// Money columns are REAL by contract, but other programs of the suite write the file with plain
// SQL too, and SQLite keeps whatever form they bound.
Currency asMoney(const Value& value) {
    if (const auto* d = std::get_if<double>(&value)) return Currency::fromDouble(*d);
    if (const auto* i = std::get_if<std::int64_t>(&value)) return Currency::fromWhole(*i);
    if (const auto* c = std::get_if<Currency>(&value)) return *c;
    if (const auto* s = std::get_if<std::string>(&value)) {
        if (auto parsed = engine::parseAmount(*s)) return *parsed;
        return Currency();
    }
    return Currency();
}

TotalsRow readRow(engine::Database& db, std::string_view table, std::int64_t clientId) {
    auto query = db.prepare(std::string("SELECT WONING, Aftrek_EWschuld FROM ") + std::string(table) + " WHERE ID = ?");
    query.bind(1, Value(clientId));
    TotalsRow row;
    if (query.step()) {
        row.present = true;
        row.woning = asMoney(query.column(0));
        row.aftrekEwSchuld = asMoney(query.column(1));
    }
    return row;
}

}  // namespace

HostTotals readHostTotals(engine::Database& db, std::int64_t clientId) {
    return HostTotals{readRow(db, "B_Totalen", clientId), readRow(db, "P_Totalen", clientId)};
}

std::string formatTotal(engine::Currency amount) { return engine::formatNumber("#,0", amount); }

}  // namespace woning::host
