#include "engine/AliasesFile.h"

#include "host/schema/Schema.h"

namespace woning::host {

namespace fs = std::filesystem;

void writeAliasesFile(const fs::path& iniFile, const fs::path& dir) {
    // An absolute path keeps the alias valid whatever the working directory of the program that
    // reads it; the directory's name is kept to the byte, blanks at its ends included.
    const std::string directory = fs::absolute(dir).lexically_normal().string();
    engine::writeAliasesSection(iniFile, SuiteAlias, {{"PATH", directory}});
}

void writeAliasesFile(const fs::path& iniFile, const DatabasePlace& place) {
    if (!place.onServer()) {
        writeAliasesFile(iniFile, place.dir);
        return;
    }
    if (place.dsn.find_first_of("\r\n") != std::string::npos)
        throw std::runtime_error("Ongeldige verbindingsgegevens voor alias: " + place.shown());
    engine::writeAliasesSection(iniFile, SuiteAlias, {{"DRIVER", "postgresql"}, {"DSN", place.dsn}});
}

}  // namespace woning::host
