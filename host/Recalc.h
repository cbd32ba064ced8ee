#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <vector>

namespace woning::host {

// `zurv-host recalc DIR [ID...]`: for each given client (every client of Belplichtige when none is
// given; a repeated ID counts once) does what opening and closing the module would do after the
// user re-entered every dwelling row (RecalcClient.h), in groups of clients per transaction with
// a savepoint per client (RecalcRun.h). The borrowing rule is not run.
//
// err shows the progress (RecalcProgress.h; redrawn in place only when err is std::cerr on a
// terminal) and one line per failed client, "zurv-host recalc: klant 7: <reason>" or
// "zurv-host recalc: klant 7 bestaat niet"; out gets one summary line at the end. Returns ExitOk
// when every client was done, ExitFailure when any failed, the run was aborted or DIR holds no
// database, ExitUsage for a bad setting in the environment.
//
// Two settings come from the environment, for tests and for tuning a large run:
//   ZURV_RECALC_GROUP_SIZE        clients per transaction (default 1000, at least 1)
//   ZURV_RECALC_PROGRESS_SECONDS  seconds between progress lines when err is no terminal
//                                 (default 3; 0 prints a line after every group)
int recalcCommand(const std::filesystem::path& dir, const std::vector<std::int64_t>& clientIds,
                  std::ostream& out, std::ostream& err);

}  // namespace woning::host
