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
    // Why the row's figures cannot be read (the value, table, column and client, as
    // engine::StoredValueError says it); empty when they can. The amounts are then 0 and no
    // figure may be formed from them.
    std::string unreadable;
};

// The module's share of the host totals of one client: B_Totalen for the declarant, P_Totalen
// for the partner.
struct HostTotals {
    TotalsRow declarant;
    TotalsRow partner;
};

// Reads WONING and Aftrek_EWschuld of the client's B_Totalen and P_Totalen rows with plain SQL,
// by the storage contract: a missing row gives present=false and zeros, NULL reads as 0, and a
// value that is no amount (text, a blob, infinity, beyond the range) leaves the row unreadable
// rather than failing the read, so one client's bad figure never hides another's. Throws
// EngineError when the tables cannot be read at all.
HostTotals readHostTotals(engine::Database& db, std::int64_t clientId);

// The deduction's statutory name, as the client list, `zurv-host totals` and the report call it;
// the module's own window keeps its captions.
inline constexpr const char* DeductionName = "Aftrek wegens geen of geringe eigenwoningschuld";
// The same name inside a sentence, its first letter in lower case.
inline constexpr const char* DeductionInSentence = "aftrek wegens geen of geringe eigenwoningschuld";
// What the client list's panel and `zurv-host totals` call the two figures the module hands over.
inline constexpr const char* TotalsTitle = "Cijfers voor de aangifte";

// An amount in the host's display format "#,0" (whole euros, '.' between thousands, zero as "0").
std::string formatTotal(engine::Currency amount);

}  // namespace woning::host
