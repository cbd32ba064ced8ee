/*
 * Decides whether a report may be written to a path, without changing anything on disk.
 * protectedFilesFor gathers the paths that are off limits, and checkReportTarget holds the
 * requested path against them and against what is already there. Its tests run from the kind of
 * file to its contents, and the first that fails supplies the reason shown to the user.
 */
#include "host/report/ReportTarget.h"

#include "engine/Session.h"
#include "entry/WindowSettings.h"
#include "host/schema/Schema.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace woning::host {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened or is shorter than five bytes gives false, and so is refused like
// any other file that is no PDF.
bool startsAsPdf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[5] = {};
    in.read(head, sizeof head);
    return in.gcount() == 5 && std::string(head, 5) == "%PDF-";
}

// By name as well as by identity: SQLite creates the -wal and -shm files when it opens the
// database and deletes them when it closes, so a report written under such a name while none is
// there would vanish with the next connection, after "Rapport geschreven".
bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec) return true;
    // Reached when the files differ or cannot be compared, as when one does not exist. The part of
    // the path that exists is resolved and the rest is normalized as text, so
    // "x/../zurv.sqlite-wal" and "zurv.sqlite-wal" match while neither x nor the file is there.
    const fs::path namedA = fs::weakly_canonical(fs::absolute(a, ec), ec);
    if (ec) return false;
    const fs::path namedB = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return !ec && namedA == namedB;
}

std::optional<TargetCheck> refusedAsOwnFile(const fs::path& file, const ReportTarget& target) {
    for (const fs::path& kept : target.protectedFiles)
        if (sameFile(file, kept))
            return TargetCheck{TargetVerdict::Refuse, file.string() + " is een bestand van Zurv zelf (" +
                                                          kept.filename().string() +
                                                          ") en wordt nooit door een rapport vervangen"};
    return std::nullopt;
}

}  // namespace

TargetCheck checkReportTarget(const fs::path& file, const ReportTarget& target) {
    std::error_code ec;
    // Looks at the link itself, so that a link to nothing is told apart from a path where nothing
    // exists.
    const fs::file_status linkStatus = fs::symlink_status(file, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        return {TargetVerdict::Refuse, "kan " + file.string() + " niet lezen: " + ec.message()};
    // A free name still has to pass the protected list.
    if (!fs::exists(linkStatus)) return refusedAsOwnFile(file, target).value_or(TargetCheck{TargetVerdict::Write, {}});
    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status))
        return {TargetVerdict::Refuse, file.string() + " is een koppeling naar een bestand dat er niet is"};
    if (fs::is_directory(status)) return {TargetVerdict::Refuse, file.string() + " is een map"};
    // Has to come before startsAsPdf: opening a pipe for reading could block until something
    // writes to it.
    if (!fs::is_regular_file(status))
        return {TargetVerdict::Refuse, file.string() + " is geen gewoon bestand (een apparaat, pijp of socket)"};
    // Precedes the look at the contents, so a protected file is refused even if it starts as a
    // PDF.
    if (auto own = refusedAsOwnFile(file, target)) return *own;
    if (!startsAsPdf(file))
        return {TargetVerdict::Refuse, file.string() + " bestaat al en is geen PDF; het blijft zoals het is"};
    return {TargetVerdict::ReplacePdf, file.string() + " bestaat al"};
}

ReportTarget protectedFilesFor(const std::optional<fs::path>& databaseDir) {
    ReportTarget target;
    if (databaseDir) {
        const fs::path database = *databaseDir / DatabaseFileName;
        target.protectedFiles.push_back(database);
        // The suffix is joined to the name as text, since the / operator would make it a file
        // inside a directory called after the database.
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            target.protectedFiles.push_back(fs::path(database.string() + suffix));
    }
    target.protectedFiles.push_back(engine::Session::aliasesFile());
    // The user's own aliases file, also while this process reads one of its own.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An empty variable counts as unset, and with neither of the two set no path is added. A path
    // that is listed twice does no harm, as the search stops at the first match.
    const char* home = std::getenv("HOME");
    if (config && *config)
        target.protectedFiles.push_back(fs::path(config) / "zurv" / "aliases.ini");
    else if (home && *home)
        target.protectedFiles.push_back(fs::path(home) / ".config" / "zurv" / "aliases.ini");
    target.protectedFiles.push_back(entry::userSettingsFile("Zurv", "Z2013"));
    return target;
}

}  // namespace woning::host
