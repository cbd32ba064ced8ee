#include "host/HostTotals.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Formats.h"
#include "engine/StoredValueCheck.h"

#include <string_view>
#include <variant>

namespace woning::host {

namespace {

using engine::Currency;
using engine::Value;

TotalsRow readRow(engine::Database& db, std::string_view table, std::int64_t clientId) {
    auto query = db.prepare(std::string("SELECT WONING, Aftrek_EWschuld FROM ") + std::string(table) + " WHERE ID = ?");
    query.bind(1, Value(clientId));
    TotalsRow row;
    if (!query.step()) return row;
    row.present = true;
    try {
        // Other programs of the suite write the file with plain SQL too, and SQLite keeps
        // whatever they bound; only an amount within the contract becomes a figure.
        row.woning = engine::storedAmount(query.column(0), table, "WONING", clientId);
        row.aftrekEwSchuld = engine::storedAmount(query.column(1), table, "Aftrek_EWschuld", clientId);
    } catch (const engine::StoredValueError& e) {
        row.woning = row.aftrekEwSchuld = Currency();
        row.unreadable = e.what();
    }
    return row;
}

}  // namespace

HostTotals readHostTotals(engine::Database& db, std::int64_t clientId) {
    return HostTotals{readRow(db, "B_Totalen", clientId), readRow(db, "P_Totalen", clientId)};
}

std::string formatTotal(engine::Currency amount) { return engine::formatNumber("#,0", amount); }

}  // namespace woning::host
