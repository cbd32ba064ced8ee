/*
 * Asks the system whether the effective user may write a database file and, where needed, its
 * folder, without opening either. The first refusal becomes a Dutch reason, which the second
 * function wraps in a full sentence.
 */
#include "engine/WriteAccess.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace woning::engine {

namespace fs = std::filesystem;

namespace {

// By the effective user, as SQLite's own open is judged; root passes everywhere but a disk
// mounted read-only.
bool mayWrite(const fs::path& path) { return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

std::string readOnlyDisk() { return "het staat op een schijf of share die alleen gelezen kan worden"; }

}  // namespace

std::optional<std::string> whyNotWritable(const fs::path& file) {
    // errno still belongs to the failed check here; a call put in between could overwrite it.
    if (!mayWrite(file)) return errno == EROFS ? readOnlyDisk() : std::string("u hebt geen schrijfrecht op het bestand");
    // A bare name such as "woning.db" has an empty parent path, which faccessat would reject, so
    // "." stands in for the current directory.
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code ec;
    // With ec a failed lookup counts as absent instead of throwing, so the folder is then checked
    // too.
    const bool companions = fs::exists(file.string() + "-wal", ec) && fs::exists(file.string() + "-shm", ec);
    if (!companions && !mayWrite(dir))
        return errno == EROFS ? readOnlyDisk()
                              : "u hebt geen schrijfrecht op de map " + dir.string() +
                                    ", waarin SQLite naast het bestand zijn logbestanden maakt";
    return std::nullopt;
}

std::optional<std::string> notWritableMessage(const fs::path& file) {
    const auto why = whyNotWritable(file);
    if (!why) return std::nullopt;
    return "Databasebestand " + file.string() + " kan niet worden beschreven: " + *why +
           "; vraag schrijfrecht of werk met een kopie in een map van uzelf";
}

}  // namespace woning::engine
