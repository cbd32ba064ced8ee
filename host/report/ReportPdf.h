#pragma once

#include "host/report/ReportDocument.h"

#include <filesystem>
#include <stdexcept>

namespace woning::host {

class ReportWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the document as an A4 PDF: the title on the first page, tables that continue on the next
// page with their header repeated, a heading never alone at the foot of a page, and on every page
// the footer with "Pagina n van N". The text is set in DejaVu Sans, embedded in the file. The file
// appears whole or not at all: it is written beside the target and renamed over it at the end, so
// a failure leaves no file and an existing file untouched. Throws ReportWriteError naming the
// file when it cannot be written. Needs a QGuiApplication (any platform, offscreen included).
void writeReportPdf(const ReportDocument& document, const std::filesystem::path& file);

}  // namespace woning::host
