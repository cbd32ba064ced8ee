#pragma once

#include "host/schema/DatabasePlace.h"

#include <cstdint>
#include <iosfwd>
#include <vector>

namespace woning::host {

// `zurv-host check DIR [ID ...]`: the checks before filing (FilingChecks.h) of the given clients,
// or of every client, in ID order. out lists each client with findings and its findings, then a
// summary line; err names a client that does not exist or whose rows cannot be read. ExitOk when
// nothing was found, ExitFailure when anything was, ExitNotChecked when the database is missing or
// cannot be opened or any client could not be checked (also beside findings of others: a script
// must not take an incomplete check for a complete one). A newest
// automatic backup older than a week is a finding of the database (backup/AutomaticBackup.h).
// Writes nothing.
int checkCommand(const DatabasePlace& place, const std::vector<std::int64_t>& clientIds, std::ostream& out,
                 std::ostream& err);

}  // namespace woning::host
