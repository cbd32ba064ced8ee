#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace woning::host {

// Where `run` and `start` tell why the client list could not open. A start from the desktop entry
// has no terminal, so there a line on stderr alone would leave the user with nothing at all.
enum class StartFailures { StandardError, AlsoInWindow };

// The option with which the desktop entry asks for AlsoInWindow.
inline constexpr std::string_view DesktopOption = "--bureaublad";

// Writes text (lines of "zurv-host: ...") to err and, for AlsoInWindow in a graphical session,
// shows it in a message window as well (creating the application object when there is none yet);
// returns ExitFailure for the caller to return.
int reportStartFailure(const std::string& text, StartFailures failures, int& argc, char** argv, std::ostream& err);

// The window of reportStartFailure: the text without the program's prefix, until the user closes it.
void showStartFailure(const std::string& text);

}  // namespace woning::host
