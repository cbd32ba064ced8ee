/*
 * Runs a backup or restore for the command line and turns the outcome into text and an exit code.
 * All the work, reading the setting included, happens inside one try block, so a std::exception
 * from any step becomes a line on err and ExitFailure. The messages on out are written only after
 * the copy or restore has returned.
 */
#include "host/backup/BackupCommand.h"

#include "host/HostCommands.h"
#include "host/backup/AutomaticBackup.h"

#include <exception>
#include <ostream>

namespace woning::host::backup {

int backupCommand(const DatabasePlace& place, const std::optional<std::filesystem::path>& target, std::ostream& out,
                  std::ostream& err) {
    try {
        BackupRequest request;
        request.target = target;
        // With a named folder keep stays 0 and the setting is not read, so a malformed setting
        // cannot stop that backup.
        if (!target) request.keep = keptBackupsSetting();
        const MadeBackup made = makeBackup(place, request);
        out << "Reservekopie gemaakt: " << made.file.string() << "\n";
        if (!made.pruned.empty()) out << made.pruned.size() << " oudere reservekopie(en) verwijderd\n";
        return ExitOk;
    } catch (const std::exception& e) {
        err << "zurv-host: " << e.what() << "\n";
        return ExitFailure;
    }
}

int restoreCommand(const std::filesystem::path& file, const DatabasePlace& place, Replace replace, std::ostream& out,
                   std::ostream& err) {
    try {
        const RestoredBackup restored = restoreBackup(file, place, replace);
        if (restored.safetyCopy)
            out << "De vervangen database is bewaard als " << restored.safetyCopy->string() << "\n";
        out << "Reservekopie " << file.string() << " teruggezet in " << place.shown() << "\n";
        return ExitOk;
    } catch (const std::exception& e) {
        err << "zurv-host: " << e.what() << "\n";
        return ExitFailure;
    }
}

}  // namespace woning::host::backup
