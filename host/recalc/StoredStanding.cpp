/*
 * Compares one client's stored figures with those its rows give now; the overload that takes an ID
 * reads the rows and hands them to the other.
 */
#include "host/recalc/StoredStanding.h"

#include "data/Constants.h"
#include "data/RecordRules.h"
#include "host/recalc/RecalcRead.h"

#include <span>

namespace woning::host {

StoredStanding storedStanding(engine::Database& db, std::int64_t clientId) {
    RecalcRead reader(db);
    return storedStanding(reader.read(std::span(&clientId, 1)).front(),
                          data::rules::fiscalYearNumber(data::FiscalYear));
}

StoredStanding storedStanding(const ClientRows& rows, int fiscalYear) {
    StoredStanding out;
    // Formed first, because the three comparisons below all work from these figures.
    out.figures = formFigures(rows, fiscalYear);
    out.stale = staleFigures(rows, out.figures);
    const HostTotalsStanding host = hostTotalsStanding(rows, out.figures);
    out.declarantStale = host.declarant;
    out.partnerStale = host.partner;
    out.typedReserve = typedReserve(out.figures);
    return out;
}

}  // namespace woning::host
