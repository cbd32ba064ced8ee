#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <vector>

namespace woning::host {

// Exit code of a command that this build does not offer yet.
inline constexpr int ExitNotAvailable = 2;

// `zurv-host recalc DIR [ID...]`: recomputes the module's figures of the given clients (all
// clients when none is given) without opening the window, and writes the host totals as a close
// of the module would. Not available yet: prints so on err and returns ExitNotAvailable.
int recalcCommand(const std::filesystem::path& dir, const std::vector<std::int64_t>& clientIds,
                  std::ostream& out, std::ostream& err);

}  // namespace woning::host
