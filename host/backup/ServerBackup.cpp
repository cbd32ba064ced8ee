/*
 * Backs up a PostgreSQL database to a custom-format archive and restores one by running pg_dump
 * and pg_restore as child processes. A backup is dumped into a locked temporary file, has its
 * table of contents checked against the suite's tables, and only then gets its final name. A
 * restore runs the same check first, then makes sure the target holds no tables, and then loads
 * everything in one transaction. Each refusal leaves as a BackupRefused with a Dutch text for the
 * user, while whatever the progress callback throws passes through after the running tool is
 * stopped.
 */
#include "host/backup/ServerBackup.h"

#include "data/Constants.h"
#include "engine/Database.h"
#include "engine/PostgresDsn.h"
#include "engine/Text.h"
#include "host/backup/PartialFile.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <regex>
#include <sstream>

namespace woning::host::backup {

namespace fs = std::filesystem;

namespace {

// On the PATH (Debian's wrapper picks the newest client), else the newest installed version's own.
QString findTool(const QString& name) {
    QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty()) return found;
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, because as text "9" would sort after "15". A name that is no whole
    // number, such as "9.6", counts as 0 and so is tried last.
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        const QString candidate = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(*it, name);
        if (QFileInfo(candidate).isExecutable()) return candidate;
    }
    throw BackupRefused(name.toStdString() + " is niet gevonden; installeer postgresql-client en probeer het opnieuw");
}

// The outcome of a tool that did start; one that is missing or cannot start throws instead. The
// errors text is trimmed because callers put it between brackets in a message.
struct ToolRun {
    bool ok = false;
    std::string output;
    std::string errors;
};

// Runs a client tool without a shell. --no-password: a tool that found no password in libpq's
// file or environment fails at once instead of waiting for a terminal that a window has not.
ToolRun runTool(const QString& name, QStringList arguments, const Progress& progress) {
    QProcess process;
    arguments.prepend(QStringLiteral("--no-password"));
    process.setProgram(findTool(name));
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        throw BackupRefused(name.toStdString() + " kan niet worden gestart (" + process.errorString().toStdString() +
                            "); controleer de installatie van postgresql-client");
    try {
        // Each wait lasts at most 100 ms, so the callback is heard about ten times a second. The
        // tools report no page counts, hence the zeros. Waiting also drains the output pipes, so a
        // long listing cannot block the tool.
        while (!process.waitForFinished(100))
            if (progress) progress({0, 0});
    } catch (...) {
        // A callback cancels by throwing. The tool must be gone before the exception unwinds
        // further, since backupServer's PartialFile then removes the file pg_dump was writing.
        process.kill();
        process.waitForFinished();
        throw;
    }
    ToolRun run;
    // The exit code means something only after a normal exit, so a crashed tool is ruled out
    // first.
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    run.output = process.readAllStandardOutput().toStdString();
    run.errors = process.readAllStandardError().trimmed().toStdString();
    return run;
}

// The tables of an archive's table of contents: "123; 1259 16390 TABLE public belplichtige woning".
std::vector<std::string> archiveTables(const std::string& list) {
    // Header lines of the listing start with a semicolon and do not match. The sample line above
    // yields "belplichtige": the schema is skipped and the space after the name ends it.
    static const std::regex entry(R"(^\d+; \d+ \d+ TABLE \S+ (\S+) )");
    std::vector<std::string> tables;
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, entry)) tables.push_back(match[1]);
    }
    return tables;
}

// What is wrong with the archive, as words after "is"; empty when nothing is.
std::string archiveProblem(const fs::path& file) {
    // Without a database name, --list reads just the archive, so this check needs no server.
    const ToolRun list = runTool(QStringLiteral("pg_restore"),
                                 {QStringLiteral("--list"), QString::fromStdString(file.string())}, {});
    if (!list.ok) return "beschadigd of geen archief van pg_dump (" + list.errors + ")";
    const auto tables = archiveTables(list.output);
    for (const std::string_view table : data::SuiteTables) {
        // Case is ignored because PostgreSQL folds unquoted names to lower case.
        const bool present = std::any_of(tables.begin(), tables.end(),
                                         [&](const std::string& t) { return engine::text::equalsIgnoreCase(t, table); });
        if (!present) return "geen reservekopie van Zurv (tabel " + std::string(table) + " ontbreekt)";
    }
    return {};
}

}  // namespace

fs::path backupServer(const std::string& dsn, const fs::path& folder, const BackupRequest& request) {
    const std::string shown = engine::backend::describeDsn(dsn);
    removeAbandonedPartials(folder);
    PartialFile part(folder);
    const ToolRun dump = runTool(QStringLiteral("pg_dump"),
                                 {QStringLiteral("--format=custom"), QStringLiteral("--file"),
                                  QString::fromStdString(part.path().string()), QStringLiteral("--dbname"),
                                  QString::fromStdString(dsn)},
                                 request.progress);
    if (!dump.ok)
        throw BackupRefused("pg_dump kon geen reservekopie maken van " + shown + " (" + dump.errors +
                            "); er is niets bewaard, controleer de server en probeer het opnieuw");
    // Must come before publish, so that a dump failing the check never gets a backup's name; the
    // throw lets part remove it.
    if (const std::string problem = archiveProblem(part.path()); !problem.empty())
        throw BackupRefused("De kopie van " + shown + " is " + problem +
                            " en is niet bewaard; controleer de server en probeer het opnieuw");
    // A taken name moves on one second: from 14:05:30 the last attempt is 14:06:29.
    for (int second = 0; second < 60; ++second) {
        const fs::path name =
            folder / backupFileName(request.now + std::chrono::seconds(second), BackupKind::ServerDump);
        if (part.publish(name)) return name;
    }
    throw BackupRefused("In " + folder.string() + " staan al reservekopieen met de namen van deze minuut; probeer het "
                        "over een minuut opnieuw");
}

void requireServerBackup(const fs::path& file) {
    if (const std::string problem = archiveProblem(file); !problem.empty())
        throw BackupRefused("Het bestand " + file.string() + " is " + problem + "; kies een andere reservekopie");
}

RestoredBackup restoreServer(const fs::path& file, const std::string& dsn, const Progress& progress) {
    requireServerBackup(file);
    {
        // The block closes this connection before pg_restore opens its own.
        auto db = engine::Database::connect(dsn);
        // Tables in any schema but the system ones count, not just those in public; one row is
        // enough to refuse.
        auto anyTable = db->prepare(
            "SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname NOT IN ('pg_catalog', 'information_schema') LIMIT 1");
        if (anyTable.step())
            throw BackupRefused("De database " + db->describe() +
                                " bevat al tabellen; zet de reservekopie terug in een lege database");
    }
    // One transaction: a restore that fails halfway leaves the database as empty as it was.
    const ToolRun restore = runTool(QStringLiteral("pg_restore"),
                                    {QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"),
                                     QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                                     QStringLiteral("--dbname"), QString::fromStdString(dsn),
                                     QString::fromStdString(file.string())},
                                    progress);
    if (!restore.ok)
        throw BackupRefused("pg_restore kon " + file.string() + " niet terugzetten in " +
                            engine::backend::describeDsn(dsn) + " (" + restore.errors +
                            "); de database is leeg gebleven, controleer de server en probeer het opnieuw");
    // No safety copy to report: the target had no tables, so nothing was replaced.
    return {};
}

}  // namespace woning::host::backup
