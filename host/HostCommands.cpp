/*
 * Turns the command line of zurv-host into calls of the command functions and hands back their
 * exit codes. runHostCommand copies argv and serves client and restore first, because their place
 * stands later on the line; for the rest it folds "--server DSN" into one argument, so that what
 * follows has the same index for a folder and a server. Lines that do not read end in usage, and
 * exceptions become one line on stderr with code 1. The window command works in a fixed order:
 * database, client and display are checked before a QApplication exists, and the aliases are set
 * before the module loader.
 */
#include "host/HostCommands.h"

#include "engine/Database.h"
#include "engine/Text.h"
#include "entry/QtTranslation.h"
#include "host/CheckCommand.h"
#include "host/ClientCommands.h"
#include "host/ClientList.h"
#include "host/GuiSession.h"
#include "host/HostTotals.h"
#include "host/HostWindow.h"
#include "host/ModuleLoader.h"
#include "host/StartFailure.h"
#include "host/backup/BackupActions.h"
#include "host/backup/BackupCommand.h"
#include "host/TerminationCleanup.h"
#include "host/recalc/Recalc.h"
#include "host/recalc/RecalcFailure.h"
#include "host/recalc/StoredStanding.h"
#include "host/report/ReportCommand.h"
#include "host/schema/Schema.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace woning::host {

namespace fs = std::filesystem;

namespace {

// Printed by usage() under the problem found. The options are matched by hand in runHostCommand
// and the dispatch functions, so a new or renamed option has to be changed both here and there.
constexpr const char* Usage =
    "Gebruik:\n"
    "  zurv-host init MAP [--demo]    maakt MAP/zurv.sqlite met de tabellen van de suite\n"
    "  zurv-host totals MAP ID        toont de cijfers voor de aangifte van klant ID\n"
    "  zurv-host run [MAP] [--open ID] toont de klantenlijst (MAP: ./demo); --open opent de module voor klant ID\n"
    "                                 (met --bureaublad, zoals het menu van het bureaublad het start, staat een\n"
    "                                 fout bij het openen ook in een venster; zo ook bij start)\n"
    "  zurv-host start                toont de klantenlijst van de eigen map (~/.local/share/zurv),\n"
    "                                 bij de eerste keer aangemaakt met demoklanten\n"
    "  zurv-host recalc MAP [ID...]   rekent de module opnieuw door\n"
    "  zurv-host check MAP [ID...]    toont de controles voor het indienen (uitkomst 0: niets gevonden,\n"
    "                                 1: bevindingen, 2: een klant of de database niet te controleren)\n"
    "  zurv-host client add MAP --naam NAAM [--partner NAAM] [--fiscaal-partner]\n"
    "                                 voegt een klant toe en toont het nieuwe ID\n"
    "  zurv-host client set MAP ID [--naam NAAM] [--partner NAAM] [--fiscaal-partner | --geen-fiscaal-partner]\n"
    "  zurv-host client delete MAP ID --ja\n"
    "                                 verwijdert de klant met al zijn gegevens\n"
    "  zurv-host report MAP ID [-o BESTAND.pdf] [--recalc] [--force]\n"
    "                                 schrijft het overzicht eigen woning van klant ID als PDF\n"
    "                                 (een bestaande PDF alleen met --force)\n"
    "  zurv-host backup MAP [--naar DOELMAP]\n"
    "                                 maakt een reservekopie (zonder --naar in de eigen map met reservekopieen)\n"
    "  zurv-host restore BESTAND MAP [--vervang]\n"
    "                                 zet een reservekopie terug (een bestaande database alleen met --vervang)\n"
    "  Overal waar MAP staat kan ook --server DSN staan: de tabellen op een PostgreSQL-server\n"
    "  (DSN: host=... dbname=... user=..., zonder wachtwoord; dat komt uit ~/.pgpass)\n";

// An empty DSN would leave the server's name to libpq's defaults; the place it names would
// then be the working directory.
bool emptyServer(std::string_view dsn) { return engine::text::trimmed(dsn).empty(); }
// Shared by the two places in runHostCommand that test emptyServer: the client branch, where the
// DSN is the fourth argument, and the general one, where it is the third.
constexpr const char* EmptyServerText =
    "--server verwacht de verbindingsgegevens van een server (bijvoorbeeld \"host=db.kantoor.lan dbname=zurv\"); "
    "een lege servernaam kan niet";

// Returns ExitUsage, so a caller can refuse a line in one return statement. The callers do this
// before they open or create anything.
int usage(std::ostream& err, std::string_view problem) {
    err << "zurv-host: " << problem << "\n" << Usage;
    return ExitUsage;
}

// In the words of the client list's panel: who, then each figure by its name. stale: the row
// differs from what the client's rows give (StoredStanding.h).
void printRow(std::ostream& out, const char* who, const TotalsRow& row, bool stale) {
    // The order of the tests below matters: a missing row and an unreadable one both hold amounts
    // of 0, and would otherwise be printed as real zeros.
    out << "  " << who << ": ";
    const std::string mark = stale ? std::string(" (") + OutOfDateText + ")" : std::string();
    if (!row.present) {
        out << "nog niet berekend" << mark << "\n";
        return;
    }
    // No mark here: totalsCommand compares with the client's rows only when both totals rows are
    // readable, so stale is false whenever this branch is reached.
    if (!row.unreadable.empty()) {
        out << "onleesbaar: " << row.unreadable << "\n";
        return;
    }
    out << "eigen woning " << formatTotal(row.woning) << "; " << DeductionInSentence << " "
        << formatTotal(row.aftrekEwSchuld) << mark << "\n";
}

// report MAP ID [-o FILE] [--recalc] [--force], the options in any order after the ID.
int dispatchReport(const std::vector<std::string>& args, const DatabasePlace& place) {
    // args is the whole line with the command at index 0 and the place at 1, which the caller has
    // already turned into place; the ID stands at 2 and the options start at 3.
    if (args.size() < 3) return usage(std::cerr, "report verwacht MAP en ID");
    const auto id = parseClientId(args[2]);
    if (!id) return usage(std::cerr, "'" + args[2] + "' is geen klant-ID");
    ReportOptions options;
    for (std::size_t i = 3; i < args.size(); ++i) {
        if (args[i] == "--recalc") {
            options.recalcFirst = true;
        } else if (args[i] == "--force") {
            // A repeated --recalc or --force changes nothing, since each only sets a flag; a
            // second -o is refused below.
            options.replacePdf = true;
        } else if (args[i] == "-o" && i + 1 < args.size() && !options.file) {
            // Steps over the file name as well, so a name such as "--force" after -o is taken as
            // the file and not as an option. An -o with nothing after it fails the size test above
            // and ends in usage.
            options.file = args[++i];
        } else {
            return usage(std::cerr, "report verwacht MAP ID [-o BESTAND.pdf] [--recalc] [--force]");
        }
    }
    return reportCommand(place, *id, options, std::cout, std::cerr);
}

// restore BESTAND (MAP | --server DSN) [--vervang]: the place follows the file.
int dispatchRestore(std::vector<std::string> args) {
    // --vervang counts only as the last argument. It is taken off first, so the tests below see
    // the same number of arguments with and without it: "restore kopie demo --vervang" leaves
    // three.
    auto replace = backup::Replace::No;
    if (!args.empty() && args.back() == "--vervang") {
        replace = backup::Replace::Yes;
        args.pop_back();
    }
    // "restore kopie --server" without a DSN also has three arguments; the second test keeps
    // "--server" from being taken as a folder name and lets the line fall through to usage.
    if (args.size() == 3 && args[2] != "--server")
        return backup::restoreCommand(args[1], DatabasePlace(fs::path(args[2])), replace, std::cout, std::cerr);
    if (args.size() == 4 && args[2] == "--server")
        return backup::restoreCommand(args[1], DatabasePlace::server(args[3]), replace, std::cout, std::cerr);
    return usage(std::cerr, "restore verwacht BESTAND MAP [--vervang]");
}

}  // namespace

// With XDG_DATA_HOME=/data the result is /data/zurv; with it unset or relative and HOME=/home/jan
// it is /home/jan/.local/share/zurv. The path is only formed here: nothing is created or looked up
// on disk.
std::optional<fs::path> userDataDir() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && fs::path(dataHome).is_absolute()) return fs::path(dataHome) / "zurv";
    const char* home = std::getenv("HOME");
    if (!home || !fs::path(home).is_absolute()) {
        // getpwuid returns a pointer to storage that a later call may overwrite, so pw_dir is used
        // up in the path built below and not kept. An account without an entry gives a null home.
        const passwd* account = ::getpwuid(::getuid());
        home = account && account->pw_dir ? account->pw_dir : nullptr;
    }
    // The same test again, now for the account's folder: it catches the null from above and an
    // account that names a relative folder.
    if (!home || !fs::path(home).is_absolute()) return std::nullopt;
    return fs::path(home) / ".local" / "share" / "zurv";
}

// Parsing into 32 bits makes the range check part of the read: "2147483647" passes and
// "2147483648" gives an error. The value is widened to 64 bits only on return.
std::optional<std::int64_t> parseClientId(std::string_view text) {
    std::int32_t id = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    // from_chars stops at the first character that does not fit, so "12a" reads 12 without an
    // error and is refused because end is not the end of the text. It skips no blanks and takes no
    // plus sign, so " 12" and "+12" fail; "-5" is read as -5.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return id;
}

namespace {

// Why a folder could not be made, in the user's words.
std::string folderFailure(const fs::filesystem_error& e) {
    // Carries its own leading space, so the sentences below read well with and without a folder
    // name.
    const std::string folder = e.path1().empty() ? std::string() : " " + e.path1().string();
    // The code is compared with the portable std::errc conditions, not with raw numbers, so the
    // system's own error codes match as well. A code none of these tests knows ends in the last
    // sentence, with its number.
    if (e.code() == std::errc::not_a_directory || e.code() == std::errc::file_exists)
        return "kan de map" + folder + " niet maken: er staat al een bestand met die naam; kies een andere map";
    if (e.code() == std::errc::permission_denied || e.code() == std::errc::operation_not_permitted)
        return "kan de map" + folder + " niet maken: u hebt daar geen schrijfrecht; kies een map van uzelf";
    if (e.code() == std::errc::read_only_file_system)
        return "kan de map" + folder + " niet maken: de schijf kan alleen gelezen worden; kies een andere map";
    if (e.code() == std::errc::no_space_on_device)
        return "kan de map" + folder + " niet maken: de schijf is vol; maak ruimte vrij en probeer het opnieuw";
    return "kan de map" + folder + " niet maken (foutcode " + std::to_string(e.code().value()) +
           "); kies een andere map";
}

}  // namespace

int initCommand(const DatabasePlace& place, bool demo, std::ostream& out, std::ostream& err) {
    // A folder on disk is looked at before initDatabase runs, so a file under the database's name
    // that is something else gets its own explanation. A server has no such file, so the test is
    // skipped there.
    if (!place.onServer())
        if (const auto why = notADatabaseFile(place.dir / DatabaseFileName)) {
            err << "zurv-host: " << *why << "; er is niets overschreven\n";
            return ExitFailure;
        }
    // Two kinds of failure get their own wording below; other exceptions leave this function and
    // are printed by runHostCommand.
    try {
        const std::string file = initDatabase(place, demo);
        // The module takes stored totals as current until a row changes, so the demo clients get
        // the totals and host figures their rows give, as if each had been entered in the module.
        if (demo) {
            // The recalc writes into buffers: its summary is dropped, since the user asked for a
            // new database and not for a recalc, and its progress is shown only when it fails.
            std::ostringstream summary, progress;
            if (recalcCommand(place, {}, summary, progress) != ExitOk) {
                err << progress.str() << "\n";
                return ExitFailure;
            }
        }
        out << "Database aangemaakt: " << file << (demo ? " (met demoklanten)" : "") << "\n";
        return ExitOk;
    } catch (const DatabaseExistsError& e) {
        err << "zurv-host: " << e.what() << "; er is niets overschreven\n";
        return ExitFailure;
    } catch (const fs::filesystem_error& e) {
        err << "zurv-host: " << folderFailure(e) << "\n";
        return ExitFailure;
    }
}

int totalsCommand(const DatabasePlace& place, std::int64_t clientId, std::ostream& out, std::ostream& err) {
    const auto file = existingDatabase(place, err);
    if (!file) return ExitFailure;
    // Nothing is caught around the opening and the reads that follow; a database that cannot be
    // read ends up in runHostCommand's handler.
    auto db = openSuiteDatabase(place, {}, Access::Read);
    const auto client = findClient(*db, clientId);
    if (!client) {
        err << "zurv-host: klant " << clientId << " bestaat niet in " << file->string() << "\n";
        return ExitFailure;
    }
    const HostTotals totals = readHostTotals(*db, clientId);
    // One unreadable row is enough to skip the comparison for both, so the other row is then
    // printed without a mark too.
    const bool readable = totals.declarant.unreadable.empty() && totals.partner.unreadable.empty();
    // Whether the totals are what the client's rows give; rows no figure can be formed from are
    // named, and then neither row is called current or out of date.
    std::optional<StoredStanding> standing;
    std::string unformable;
    if (readable) {
        try {
            standing = storedStanding(*db, clientId);
        } catch (const ClientFailure& failure) {
            unformable = failure.what();
        }
    }
    out << "Klant " << client->id << ": " << client->name << "\n" << TotalsTitle << ":\n";
    // standing is empty when no comparison was made; the test before the arrow keeps it from being
    // read then, and the row appears without a mark.
    printRow(out, "Belastingplichtige", totals.declarant, standing && standing->declarantStale);
    printRow(out, "Partner", totals.partner, standing && standing->partnerStale);
    if (!unformable.empty())
        err << "zurv-host totals: " << unformable << "; of de totalen kloppen is niet na te gaan\n";
    // Figures that are out of date still give ExitOk, as the mark in the output tells it. Failure
    // means that a stored amount could not be read or that no figure could be formed to compare
    // with.
    return readable && unformable.empty() ? ExitOk : ExitFailure;
}

namespace {

// Runs action from the event loop once the window has been shown on the screen (exposed), or at
// once there when it already is.
class OnScreen : public QObject {
public:
    // The window handle is the parent, so Qt deletes this object with the window if it is closed
    // before it was ever exposed.
    OnScreen(QWindow& handle, std::function<void()> action) : QObject(&handle), action_(std::move(action)) {
        handle.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* handle = qobject_cast<QWindow*>(watched);
        // A window gets expose events when it is hidden or covered as well; isExposed tells the
        // one that puts it on the screen from those.
        if (event->type() == QEvent::Expose && handle && handle->isExposed()) {
            // A window can be exposed many times, but action_ is moved away at the first. Taking
            // the filter off first keeps a later event from passing on an empty function.
            handle->removeEventFilter(this);
            // A zero timer lets the expose event finish before the action runs. With handle as its
            // context, the action is dropped if the window is gone by then.
            QTimer::singleShot(0, handle, std::move(action_));
            // Not a plain delete: this object's own eventFilter is still running and uses its base
            // class below.
            deleteLater();
        }
        // The base returns false, so the event still reaches the window, which needs it to paint.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

// Meant to be called after show(), because a widget may have no window handle before that; without
// a handle there is nothing to watch, and the action simply runs from the event loop.
void whenOnScreen(QWidget& window, std::function<void()> action) {
    QWindow* handle = window.windowHandle();
    if (!handle || handle->isExposed()) {
        QTimer::singleShot(0, &window, std::move(action));
        return;
    }
    // Not leaked: the object belongs to handle and deletes itself once it has passed on the
    // action.
    new OnScreen(*handle, std::move(action));
}

}  // namespace

// argc comes by reference because QApplication keeps that reference and may change the count for
// as long as it lives; a copy local to a helper would not do.
int runWindowCommand(const DatabasePlace& place, std::optional<std::int64_t> openClient, int& argc, char** argv,
                     std::ostream& err, StartFailures failures) {
    // Messages are gathered here so that reportStartFailure gets the whole text and can also show
    // it in a window when failures asks for that.
    std::ostringstream early;
    // Reads early at the moment of the call, so the message has to be written before failed() is
    // called. Its result is the exit code.
    const auto failed = [&] { return reportStartFailure(early.str(), failures, argc, argv, err); };
    const auto file = existingDatabase(place, early);
    if (!file) return failed();
    std::shared_ptr<engine::Database> db;
    try {
        db = openSuiteDatabase(place, {}, Access::AsAllowed);
        // A database made before the client search had its index gets it here, once; where it
        // cannot (a read-only file, a role without the right), the search reads the table instead.
        (void)ensureClientSearchIndex(*db);
        // Checked before the window is built, so an unknown ID ends the command with a message
        // instead of an open list without that client.
        if (openClient && !findClient(*db, *openClient)) {
            early << "zurv-host: klant " << *openClient << " bestaat niet in " << file->string() << "\n";
            return failed();
        }
    } catch (const std::exception& e) {
        // A server that refuses, a file that is no database: said before any window, as above.
        early << "zurv-host: " << e.what() << "\n";
        return failed();
    }
    // Goes straight to err and not through failed(): without a display there is no window to show
    // the message in.
    if (const auto missing = missingGraphicalSession()) {
        err << *missing << "\n";
        return ExitFailure;
    }
    // Held in an optional so that it covers the construction of the QApplication alone and ends
    // right after, while app lives on to the end of the function.
    std::optional<PlatformStartGuard> startGuard(std::in_place);
    QApplication app(argc, argv);
    startGuard.reset();
    // Qt's own words in the host's window (the buttons of a question among them) are Dutch as
    // well, whatever the locale.
    (void)entry::installQtDutchTranslation();
    // The module finds its tables through the alias; this process gets an aliases file of its
    // own, so the user's own configuration is never read or changed.
    QTemporaryDir aliasesDir;
    if (!aliasesDir.isValid()) {
        err << "zurv-host: kan geen tijdelijke map maken: " << aliasesDir.errorString().toStdString() << "\n";
        return ExitFailure;
    }
    const fs::path aliasesFile =
        fs::path(QDir(aliasesDir.path()).filePath(QStringLiteral("aliases.ini")).toStdString());
    // Registered before the file is written, so there is no moment at which it exists but would be
    // left behind. The folder's own destructor does not run when a signal ends the process.
    removeOnTermination(aliasesFile, fs::path(aliasesDir.path().toStdString()));
    writeAliasesFile(aliasesFile, place);
    // Set before the loader and the window exist, so the variable is in place by the time a module
    // is loaded.
    qputenv("ZURV_ALIASES", QByteArray::fromStdString(aliasesFile.string()));

    ModuleLoader loader;
    // Declared after app, aliasesDir and loader, and so destroyed before them: the window can
    // still use all three while it is taken down. It takes over the database handle, so db is
    // empty from here on.
    HostWindow window(std::move(db), loader, place, nullptr, openClient);
    window.show();
    window.backups().startAutomaticBackupIfDue();
    if (openClient) {
        // As a user's click would, once the host stands on the screen: the module opens at the
        // host's corner and puts the host back there after, so the window manager must have
        // placed and framed it first. Opened before, the module took the screen's corner for the
        // host's and left the host with its title bar above the screen.
        whenOnScreen(window, [&window, id = *openClient] {
            // The client may have gone from the list since the check above; the module opens only
            // when the selection succeeded.
            if (window.selectClient(id)) window.openModule(HostWindow::Declarant::Belastingplichtige);
        });
    }
    return app.exec();
}

int runHostCommand(int& argc, char** argv) {
    quietDefaultNotices();
    // Copied before a QApplication can take its own options out of argv. The edits to args below
    // leave argc and argv as they were given.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage(std::cerr, "geen opdracht gegeven");
    StartFailures failures = StartFailures::StandardError;
    if (args[0] == "run" || args[0] == "start") {
        // The option may stand anywhere after the command. Taking it out here means that the
        // parsing of run and start below, which counts arguments, need not know about it.
        const auto desktop = std::remove(args.begin() + 1, args.end(), std::string(DesktopOption));
        if (desktop != args.end()) failures = StartFailures::AlsoInWindow;
        args.erase(desktop, args.end());
    }
    // client SUB DIR ...: the place follows the sub-command.
    if (args[0] == "client") {
        try {
            if (args.size() < 3) return usage(std::cerr, "client verwacht add, set of delete en een MAP");
            // Rebuilds the line without the place: "client set demo 12 --naam X" and "client set
            // --server DSN 12 --naam X" both become set, 12, --naam, X.
            std::vector<std::string> rest{args[1]};
            const bool onServer = args[2] == "--server" && args.size() >= 4;
            if (onServer && emptyServer(args[3])) return usage(std::cerr, EmptyServerText);
            rest.insert(rest.end(), args.begin() + (onServer ? 4 : 3), args.end());
            return clientCommand(onServer ? DatabasePlace::server(args[3]) : DatabasePlace(fs::path(args[2])), rest,
                                 std::cout, std::cerr);
        } catch (const std::exception& e) {
            std::cerr << "zurv-host: " << e.what() << "\n";
            return ExitFailure;
        }
    }
    if (args[0] == "restore") {
        try {
            return dispatchRestore(args);
        } catch (const std::exception& e) {
            std::cerr << "zurv-host: " << e.what() << "\n";
            return ExitFailure;
        }
    }
    // "--server DSN" stands where a command takes DIR; it stays one argument long below.
    std::optional<DatabasePlace> server;
    if (args.size() >= 3 && args[1] == "--server") {
        if (emptyServer(args[2])) return usage(std::cerr, EmptyServerText);
        server = DatabasePlace::server(args[2]);
        // Drops the DSN and leaves "--server" in the folder's position: "totals --server DSN 12"
        // becomes totals, --server, 12, with the ID at index 2 just as in "totals demo 12".
        args.erase(args.begin() + 2);
    }
    // With a server the argument is ignored, as it is then the word "--server" and not a folder.
    auto placeOf = [&](const std::string& dir) { return server ? *server : DatabasePlace(fs::path(dir)); };
    const std::string& command = args[0];
    try {
        if (command == "init") {
            if (args.size() == 2) return initCommand(placeOf(args[1]), false, std::cout, std::cerr);
            if (args.size() == 3 && args[2] == "--demo")
                return initCommand(placeOf(args[1]), true, std::cout, std::cerr);
            return usage(std::cerr, "init verwacht MAP [--demo]");
        }
        if (command == "totals") {
            if (args.size() != 3) return usage(std::cerr, "totals verwacht MAP en ID");
            const auto id = parseClientId(args[2]);
            if (!id) return usage(std::cerr, "'" + args[2] + "' is geen klant-ID");
            return totalsCommand(placeOf(args[1]), *id, std::cout, std::cerr);
        }
        if (command == "run") {
            std::vector<std::string> rest(args.begin() + 1, args.end());
            std::optional<std::int64_t> openClient;
            // --open is recognised only as the last option but one argument: "run demo --open 12"
            // leaves demo, and "run --open 12" leaves nothing, which means the folder demo under
            // the working directory.
            if (rest.size() >= 2 && rest[rest.size() - 2] == "--open") {
                const auto id = parseClientId(rest.back());
                if (!id) return usage(std::cerr, "--open verwacht een klantnummer");
                openClient = *id;
                rest.resize(rest.size() - 2);
            }
            if (rest.size() > 1) return usage(std::cerr, "run verwacht hoogstens een MAP en --open ID");
            return runWindowCommand(rest.empty() ? DatabasePlace(fs::path("demo")) : placeOf(rest[0]), openClient, argc,
                                    argv, std::cerr, failures);
        }
        if (command == "start") {
            if (args.size() != 1) return usage(std::cerr, "start verwacht niets meer dan --bureaublad");
            const auto home = userDataDir();
            if (!home)
                return reportStartFailure(
                    "zurv-host: er is geen eigen map te vinden (HOME is niet gezet en het "
                    "account noemt er geen); zet HOME of open een map met zurv-host run MAP\n",
                    failures, argc, argv, std::cerr);
            const fs::path dir = *home;
            std::ostringstream notMade;
            // The database is made only when the file is not there yet, so later starts leave the
            // clients alone. The reason for a failure is gathered first, since a start from the
            // desktop has to show it in a window.
            if (!fs::exists(dir / DatabaseFileName) && initCommand(dir, true, std::cout, notMade) != ExitOk)
                return reportStartFailure(notMade.str(), failures, argc, argv, std::cerr);
            return runWindowCommand(dir, std::nullopt, argc, argv, std::cerr, failures);
        }
        // recalc and check: MAP and any number of client IDs.
        if (command == "recalc" || command == "check") {
            if (args.size() < 2) return usage(std::cerr, command + " verwacht MAP [ID...]");
            // The whole list is read before anything runs, so one bad ID refuses the command
            // without a client having been handled. An empty list is passed on as it is.
            std::vector<std::int64_t> ids;
            for (std::size_t i = 2; i < args.size(); ++i) {
                const auto id = parseClientId(args[i]);
                if (!id) return usage(std::cerr, "'" + args[i] + "' is geen klant-ID");
                ids.push_back(*id);
            }
            // Both commands have the same signature, so one reading of the line serves the two;
            // the exit code is that of the command chosen.
            const auto run = command == "recalc" ? recalcCommand : checkCommand;
            return run(placeOf(args[1]), ids, std::cout, std::cerr);
        }
        if (command == "backup") {
            if (args.size() == 2) return backup::backupCommand(placeOf(args[1]), std::nullopt, std::cout, std::cerr);
            if (args.size() == 4 && args[2] == "--naar")
                return backup::backupCommand(placeOf(args[1]), fs::path(args[3]), std::cout, std::cerr);
            return usage(std::cerr, "backup verwacht MAP [--naar DOELMAP]");
        }
        // A bare "report" has no second argument to read; the empty place made for it is not used,
        // because dispatchReport first refuses a line of fewer than three arguments.
        if (command == "report") return dispatchReport(args, placeOf(args.size() > 1 ? args[1] : std::string()));
        return usage(std::cerr, "onbekende opdracht '" + command + "'");
    } catch (const std::exception& e) {
        std::cerr << "zurv-host: " << e.what() << "\n";
        return ExitFailure;
    }
}

}  // namespace woning::host
