#pragma once

#include "host/schema/DatabasePlace.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace woning::engine {
class Database;
}

namespace woning::host {

// Refused because stored figures of the client do not agree with its rows: the report would
// print figures that are not the rows'. differences() lists each one in Dutch.
class StaleFiguresError : public std::runtime_error {
public:
    StaleFiguresError(std::int64_t clientId, std::vector<std::string> differences);
    const std::vector<std::string>& differences() const { return differences_; }

private:
    std::vector<std::string> differences_;
};

// The file name the report gets when none is given: klant-ID-eigen-woning-2013.pdf.
std::filesystem::path defaultReportFileName(std::int64_t clientId);

// Reads the client's figures (ReportData.h) and writes the overview report to file (ReportPdf.h),
// stamped with the current local date and time. Throws UnknownClientError, StaleFiguresError,
// ReportWriteError, or the engine's error for a table or value that cannot be read; in every such
// case no file is written. Needs a QGuiApplication.
void writeClientReport(engine::Database& db, std::int64_t clientId, const std::filesystem::path& file);

struct ReportOptions {
    std::optional<std::filesystem::path> file;  // -o
    bool recalcFirst = false;                   // --recalc
    bool replacePdf = false;                    // --force: an earlier PDF at file may be replaced
};

// `zurv-host report DIR ID [-o FILE.pdf] [--recalc] [--force]`: writes the report of client ID of
// DIR's database to FILE (default: defaultReportFileName in the current folder) and prints its
// path. With recalc the client's figures are recomputed first (as `zurv-host recalc DIR ID`);
// without it, stale figures are refused with the list of differences and a hint how to bring them
// up to date. FILE is checked first (ReportTarget.h): a file that may not be replaced, or an earlier
// PDF without --force, is refused before anything is read or recomputed. ExitFailure with one clear
// message and nothing written for a refused FILE, a missing database, an unknown client, stale
// figures or an unwritable file. Creates the QGuiApplication it needs itself (offscreen: no
// display is needed).
int reportCommand(const DatabasePlace& place, std::int64_t clientId, const ReportOptions& options, std::ostream& out,
                  std::ostream& err);

}  // namespace woning::host
