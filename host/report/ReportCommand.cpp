/*
 * Takes the report command from a database place and a client ID to a PDF file and an exit code.
 * reportCommand first settles the database and the target file, then recalculates if asked, sets
 * up the GUI application and opens the database for reading. writeClientReport then reads the
 * data, refuses stale figures, composes the document and writes it. It reports failure by
 * exception, which reportCommand turns into a message on err.
 */
#include "host/report/ReportCommand.h"

#include "data/Constants.h"
#include "engine/Database.h"
#include "engine/PostgresBackend.h"
#include "host/HostCommands.h"
#include "host/recalc/Recalc.h"
#include "host/report/ReportContent.h"
#include "host/report/ReportData.h"
#include "host/report/ReportPdf.h"
#include "host/report/ReportTarget.h"

#include <QDateTime>
#include <QGuiApplication>

#include <exception>
#include <iostream>
#include <sstream>

namespace woning::host {

namespace fs = std::filesystem;

StaleFiguresError::StaleFiguresError(std::int64_t clientId, std::vector<std::string> differences)
    : std::runtime_error("de opgeslagen cijfers van klant " + std::to_string(clientId) +
                         " komen niet overeen met de regels"),
      differences_(std::move(differences)) {}

fs::path defaultReportFileName(std::int64_t clientId) {
    return "klant-" + std::to_string(clientId) + "-eigen-woning-" + data::FiscalYear + ".pdf";
}

void writeClientReport(engine::Database& db, std::int64_t clientId, const fs::path& file) {
    const ReportData data = readReportData(db, clientId);
    // Thrown before anything is composed, so stale figures leave the target file as it was.
    if (!data.stale.empty()) throw StaleFiguresError(clientId, data.stale);
    const std::string madeAt =
        QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy 'om' HH:mm")).toStdString();
    writeReportPdf(composeReport(data, madeAt), file);
}

int reportCommand(const DatabasePlace& place, std::int64_t clientId, const ReportOptions& options, std::ostream& out,
                  std::ostream& err) {
    const auto database = existingDatabase(place, err);
    if (!database) return ExitFailure;
    const fs::path target = options.file.value_or(defaultReportFileName(clientId));
    // For a database on a server there is no folder to derive protected files from, hence nullopt.
    const TargetCheck check =
        checkReportTarget(target, protectedFilesFor(place.onServer() ? std::nullopt : std::optional(place.dir)));
    // --force lifts the ReplacePdf verdict alone; Refuse stands whatever the options say.
    if (check.verdict == TargetVerdict::Refuse || (check.verdict == TargetVerdict::ReplacePdf && !options.replacePdf)) {
        err << "zurv-host report: " << check.reason
            << (check.verdict == TargetVerdict::ReplacePdf ? " (vervang het met --force)" : "")
            << "; er is geen rapport gemaakt\n";
        return ExitFailure;
    }
    // Runs before the database is opened below, so that the report reads the figures just written.
    // Its output goes to buffers: the summary is dropped, and the progress text reaches err if the
    // recalculation fails.
    if (options.recalcFirst) {
        std::ostringstream summary, progress;
        if (recalcCommand(place, {clientId}, summary, progress) != ExitOk) {
            err << progress.str() << "zurv-host report: er is geen rapport gemaakt\n";
            return ExitFailure;
        }
    }
    // Fonts and the PDF writer need a GUI application; the offscreen platform needs no display.
    static int argc = 3;
    // Static, because Qt requires argc and argv to stay valid for as long as the application
    // object lives.
    static char name[] = "zurv-host", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    QGuiApplication app(argc, argv);

    try {
        auto db = openSuiteDatabase(place, {}, Access::Read);
        writeClientReport(*db, clientId, target);
    } catch (const UnknownClientError& e) {
        err << "zurv-host report: " << e.what() << " in " << database->string() << "; er is geen rapport gemaakt\n";
        return ExitFailure;
    } catch (const StaleFiguresError& e) {
        err << "zurv-host report: " << e.what() << ":\n";
        for (const std::string& difference : e.differences()) err << "  " << difference << "\n";
        err << "Er is geen rapport gemaakt. Werk de cijfers bij met: zurv-host recalc "
            << (place.onServer() ? "--server '" + engine::backend::dsnWithoutSecrets(place.dsn) + "'"
                                 : place.dir.string())
            << " " << clientId << " (of maak het rapport met --recalc)\n";
        return ExitFailure;
    } catch (const std::exception& e) {
        err << "zurv-host report: " << e.what() << "; er is geen rapport gemaakt\n";
        return ExitFailure;
    }
    out << "Rapport geschreven: " << target.string() << "\n";
    return ExitOk;
}

}  // namespace woning::host
