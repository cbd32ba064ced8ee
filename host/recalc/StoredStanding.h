#pragma once

#include "engine/Currency.h"
#include "host/recalc/RecalcFigures.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace woning::engine {
class Database;
}

namespace woning::host {

// How one client's stored figures stand against what its rows give now, formed by recalc's own
// reading and figures, so that `check`, the report, `totals` and the host's panel can never
// disagree with what a recalc would write.
struct StoredStanding {
    ClientFigures figures;
    // Every stored figure a recalc would change (staleFigures); empty when current.
    std::vector<StaleFigure> stale;
    // Whether B_Totalen or P_Totalen hold other figures than the client's rows give.
    bool declarantStale = false;
    bool partnerStale = false;
    // The stored reserve when it differs from the rule's (typed over it): kept, and named.
    std::optional<engine::Currency> typedReserve;
};

// Reads the client's rows on the caller's transaction (or as one statement each) and forms the
// standing. Throws ClientFailure (RecalcFailure.h) naming the client, the table and the value when
// no figure can be formed from the rows (a value that breaks the storage contract, a reversed
// period); writes nothing.
StoredStanding storedStanding(engine::Database& db, std::int64_t clientId);
// The same for rows already read.
StoredStanding storedStanding(const ClientRows& rows, int fiscalYear);

// What the host shows beside stored totals that differ from what the client's rows give.
inline constexpr const char* OutOfDateText = "verouderd; herbereken";

}  // namespace woning::host
