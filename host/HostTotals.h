#pragma once

#include "engine/Currency.h"

#include <cstdint>
#include <string>

namespace woning::engine {
class Database;
}

namespace woning::host {

// The two figures the module writes into one of the host's overall totals tables at every close.
struct TotalsRow {
    bool present = false;  // the client has a row in the table
    engine::Currency woning;
    engine::Currency aftrekEwSchuld;
};

// The module's share of the host totals of one client: B_Totalen for the declarant, P_Totalen
// for the partner.
struct HostTotals {
    TotalsRow declarant;
    TotalsRow partner;
};

// Reads WONING and Aftrek_EWschuld of the client's B_Totalen and P_Totalen rows with plain SQL.
// A missing row gives present=false and zeros; an empty field reads as 0. Throws EngineError when
// the tables cannot be read and ConversionError when a field holds text that is no number.
HostTotals readHostTotals(engine::Database& db, std::int64_t clientId);

// An amount in the host's display format "#,0" (whole euros, '.' between thousands, zero as "0").
std::string formatTotal(engine::Currency amount);

}  // namespace woning::host
