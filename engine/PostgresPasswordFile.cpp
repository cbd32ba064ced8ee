/*
 * Works out which password file applies to a connection and returns its path when the mode bits
 * give group or others access to it.
 */
#include "engine/PostgresPasswordFile.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace woning::engine::backend {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Asks the account database only when HOME is unset or empty; the result can still be empty.
std::string homeDirectory() {
    std::string home = environment("HOME");
    if (home.empty())
        if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir) home = user->pw_dir;
    return home;
}

}  // namespace

std::string unsafePasswordFile(const ParsedDsn& dsn) {
    if (!environment("PGPASSWORD").empty()) return {};
    std::string file;
    if (const std::string* given = dsn.value("passfile"); given && !given->empty()) file = *given;
    if (file.empty()) file = environment("PGPASSFILE");
    if (file.empty()) {
        const std::string home = homeDirectory();
        if (home.empty()) return {};
        file = home + "/.pgpass";
    }
    struct stat facts {};
    if (::stat(file.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return {};
    // Any group or other bit counts, not just reading: 0640 leaves 040 and returns the path, 0600
    // leaves 0 and returns empty.
    return (facts.st_mode & (S_IRWXG | S_IRWXO)) ? file : std::string();
}

}  // namespace woning::engine::backend
