/*
 * Answers every recalc call with one line on err and ExitNotAvailable, opening no database.
 */
#include "host/Recalc.h"

#include <ostream>

namespace woning::host {

int recalcCommand(const std::filesystem::path&, const std::vector<std::int64_t>&, std::ostream&,
                  std::ostream& err) {
    err << "zurv-host recalc: not yet available\n";
    return ExitNotAvailable;
}

}  // namespace woning::host
