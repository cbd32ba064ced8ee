#pragma once

#include "host/report/ReportData.h"
#include "host/report/ReportDocument.h"

#include <string>

namespace woning::host {

// The overview report of one client as a document in Dutch: the client and the fiscal year, the
// dwellings, the interest and cost lines by category, the overview figures with the split between
// declarant and partner, the borrowing rule when it is filled, the checks before filing
// ("Controles", FilingChecks.h), and madeAt (the date and time the
// report was made, as it is to be printed) in every page's footer. Amounts in whole euros with '.'
// between thousands, percentages with their decimals, dates as dd-mm-yyyy. Stale data is the
// caller's to refuse (data.stale): the document prints the stored figures as they are.
ReportDocument composeReport(const ReportData& data, const std::string& madeAt);

}  // namespace woning::host
