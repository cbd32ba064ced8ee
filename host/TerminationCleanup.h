#pragma once

#include <filesystem>

namespace woning::host {

// Removes file and then the folder dir (when empty) should the process be ended by SIGTERM,
// SIGINT or SIGHUP, and then ends it by that signal as before: a temporary file that names where
// the user's data lives is not left behind by a desktop that logs out or a `kill`. One file and
// folder at a time; a later call replaces the earlier. Paths longer than the system's limit are
// not removed.
void removeOnTermination(const std::filesystem::path& file, const std::filesystem::path& dir);

}  // namespace woning::host
