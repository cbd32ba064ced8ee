#pragma once

#include "host/schema/DatabasePlace.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace woning::host {

// `zurv-host client add|set|delete DIR ...` (DIR or --server DSN, already taken off args):
//   add DIR --naam NAAM [--partner NAAM] [--fiscaal-partner]   prints the new client's ID
//   set DIR ID [--naam NAAM] [--partner NAAM] [--fiscaal-partner | --geen-fiscaal-partner]
//                                                              changes only what is given
//   delete DIR ID --ja                                         the client and all of its rows
// args starts with the sub-command, followed by the options. ExitUsage for a command line that
// does not read, ExitFailure with one message for a missing database, an unknown client or a
// refused name; ExitOk otherwise.
int clientCommand(const DatabasePlace& place, const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err);

}  // namespace woning::host
