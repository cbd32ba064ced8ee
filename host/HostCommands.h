#pragma once

#include "host/StartFailure.h"
#include "host/schema/DatabasePlace.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string_view>

namespace woning::host {

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1;
// zurv-host check only: 1 means findings there, so "not checked at all" needs a code of its own.
inline constexpr int ExitNotChecked = 2;
inline constexpr int ExitUsage = 64;

// The command line of zurv-host:
//   init DIR [--demo]   creates DIR/zurv.sqlite with the suite's tables (and demo clients)
//   totals DIR ID       prints the host totals of a client
//   run [DIR]           the client list window (DIR defaults to ./demo)
//   start               the client list window on the user's own folder ($XDG_DATA_HOME/zurv,
//                       else ~/.local/share/zurv), created with the demo clients the first time
//   report DIR ID       the client's overview report as a PDF (report/ReportCommand.h)
//   recalc DIR [ID...]  recomputes the module's figures without the window (Recalc.h)
//   check DIR [ID...]   the checks before filing (CheckCommand.h)
//   client add|set|delete DIR ...  adds, changes or deletes a client (ClientCommands.h)
//   backup DIR [--naar MAP]         a checked backup of the database (backup/BackupCommand.h)
//   restore FILE DIR [--vervang]    puts a backup back (backup/BackupCommand.h)
// Every DIR may be given as --server DSN instead: the suite's tables on a PostgreSQL server.
// Only `run` and `start` create a QApplication (report an offscreen QGuiApplication); the other commands need no display. Returns the exit code:
// ExitOk, ExitFailure with a message on stderr, ExitUsage for a command line that does not read.
int runHostCommand(int& argc, char** argv);

// A client ID as GetWoning takes it: a whole number that fits 32 bits, nothing else in the text.
std::optional<std::int64_t> parseClientId(std::string_view text);

// The user's own folder of the suite's data, as `start` and the desktop entry open it:
// XDG_DATA_HOME/zurv, else HOME/.local/share/zurv. A relative XDG_DATA_HOME or HOME names no
// such folder (it would be found from wherever the program was started), so it counts as not
// set; without HOME the system's account names the home folder. nullopt when none is found.
std::optional<std::filesystem::path> userDataDir();

// Refuses, with ExitFailure and a message naming the file, when DIR already holds a database.
int initCommand(const DatabasePlace& place, bool demo, std::ostream& out, std::ostream& err);
// Prints the client's name and, for declarant (B_Totalen) and partner (P_Totalen), WONING and
// Aftrek_EWschuld in "#,0", named as the client list's panel names them.
// ExitFailure for a missing database or an unknown client.
int totalsCommand(const DatabasePlace& place, std::int64_t clientId, std::ostream& out, std::ostream& err);
// The client list window on DIR's database; with openClient, the module opens for that client's
// declarant as soon as the window runs, as if the user had selected it and pressed the button.
// ExitFailure with one line on err, before any window, for a missing database, one that cannot be
// opened (a server that refuses, a file that is no database), an unknown openClient, or a
// session without a display (GuiSession.h); with StartFailures::AlsoInWindow each of these but
// the last is also shown in a message window.
int runWindowCommand(const DatabasePlace& place, std::optional<std::int64_t> openClient, int& argc, char** argv,
                     std::ostream& err, StartFailures failures = StartFailures::StandardError);

}  // namespace woning::host
