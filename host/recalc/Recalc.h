#pragma once

#include "host/schema/DatabasePlace.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <vector>

namespace woning::host {

// `zurv-host recalc DIR [ID...]`: for each given client (every client of Belplichtige when none is
// given; a repeated ID counts once) does what opening and closing the module would do after the
// user re-entered every dwelling row and every input of the borrowing rule (RecalcGroup.h), in
// groups of clients per transaction with a savepoint per client (RecalcRun.h).
//
// err shows the progress (RecalcProgress.h; redrawn in place only when err is std::cerr on a
// terminal) and the clients whose own data failed, "zurv-host recalc: klant 7: <reason>" or
// "zurv-host recalc: klant 7 bestaat niet", the first few in full and then how many more. A
// failure of the database itself (read-only, locked past the busy timeout, disk full, I/O,
// damaged, not a database) stops the run at once with one line "zurv-host recalc: afgebroken:
// database <file> ...". On a server a lock is about rows: a client whose rows another desk holds
// past the wait is listed like a client whose data failed ("klant 7: B_Totalen: wordt langer dan
// de wachttijd vastgehouden ..."), and only a table held as a whole stops the run.
// out gets one summary line at the end of a run that was not stopped.
// Returns ExitOk when every client was done, ExitFailure when any failed, the run was stopped or
// DIR holds no database, ExitUsage for a bad setting in the environment.
//
// Three settings come from the environment, for tests and for tuning a large run:
//   ZURV_RECALC_GROUP_SIZE         clients per transaction (default 1000, at least 1)
//   ZURV_RECALC_PROGRESS_SECONDS   seconds between progress lines when err is no terminal
//                                  (default 3; 0 prints a line after every group)
//   ZURV_RECALC_BUSY_MILLISECONDS  how long to wait for a lock another program holds before the
//                                  run stops, on a server before the client is left out
//                                  (default the engine's busy timeout, 3000; 0: no wait)
int recalcCommand(const DatabasePlace& place, const std::vector<std::int64_t>& clientIds, std::ostream& out,
                  std::ostream& err);

}  // namespace woning::host
