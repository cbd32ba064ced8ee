#include "host/TerminationCleanup.h"

#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>

namespace woning::host {

namespace {

// A signal handler may only call what is async-signal-safe: the paths are kept as plain bytes
// beforehand, and unlink, rmdir and raise are safe.
char fileToRemove[PATH_MAX];
char dirToRemove[PATH_MAX];

void removeAndEnd(int signal) {
    if (fileToRemove[0] != '\0') ::unlink(fileToRemove);
    if (dirToRemove[0] != '\0') ::rmdir(dirToRemove);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void keep(char (&to)[PATH_MAX], const std::filesystem::path& path) {
    const std::string& text = path.native();
    if (text.size() >= sizeof to) {
        to[0] = '\0';
        return;
    }
    std::memcpy(to, text.c_str(), text.size() + 1);
}

}  // namespace

void removeOnTermination(const std::filesystem::path& file, const std::filesystem::path& dir) {
    keep(fileToRemove, file);
    keep(dirToRemove, dir);
    struct sigaction action {};
    action.sa_handler = removeAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace woning::host
