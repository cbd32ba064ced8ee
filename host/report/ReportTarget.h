#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace woning::host {

// Where a report may be written. A report replaces a file only when the user can lose nothing but
// an earlier report: never a database, an aliases or settings file, a directory, a device or any
// other file that is not a regular one, and a regular file only when it already holds a PDF and
// the user agreed to replace it (--force, or the window's question).
struct ReportTarget {
    // Files no report ever replaces, whatever they hold: the database and its companions, the
    // aliases files, the window settings file; by name too, so also while one does not exist.
    std::vector<std::filesystem::path> protectedFiles;
};

enum class TargetVerdict {
    Write,       // nothing there yet: write
    ReplacePdf,  // an earlier PDF is there: write only after the user agreed
    Refuse,      // never write there; reason() says why
};

struct TargetCheck {
    TargetVerdict verdict = TargetVerdict::Refuse;
    std::string reason;  // Dutch, for Refuse and ReplacePdf: what is there
};

// What writing a report to file would do. Follows a symbolic link to what it names; a link that
// names nothing is refused, as the file would appear somewhere the user did not name.
TargetCheck checkReportTarget(const std::filesystem::path& file, const ReportTarget& target);

// The files of the suite's database in dir (zurv.sqlite with its -wal, -shm and -journal), the
// aliases file this process reads, the user's own aliases file and the module's window settings.
ReportTarget protectedFilesFor(const std::optional<std::filesystem::path>& databaseDir);

}  // namespace woning::host
