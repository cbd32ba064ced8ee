#include "host/schema/Schema.h"

#include <fstream>
#include <string>

namespace woning::host {

namespace fs = std::filesystem;

void writeAliasesFile(const fs::path& iniFile, const fs::path& dir) {
    const std::string directory = fs::absolute(dir).lexically_normal().string();
    // A line break would end the value early and turn the rest into a key of its own.
    if (directory.find_first_of("\r\n") != std::string::npos)
        throw std::runtime_error("Ongeldige map voor alias: " + directory);
    if (iniFile.has_parent_path()) fs::create_directories(iniFile.parent_path());
    std::ofstream out(iniFile, std::ios::binary | std::ios::trunc);
    // The engine reads the directory back as one line: an absolute path keeps the alias valid
    // whatever the working directory of the program that reads it.
    out << '[' << SuiteAlias << "]\nPATH=" << directory << '\n';
    out.close();
    if (!out) throw std::runtime_error("Kan aliasbestand niet schrijven: " + iniFile.string());
}

void writeAliasesFile(const fs::path& iniFile, const DatabasePlace& place) {
    if (!place.onServer()) {
        writeAliasesFile(iniFile, place.dir);
        return;
    }
    if (place.dsn.find_first_of("\r\n") != std::string::npos)
        throw std::runtime_error("Ongeldige verbindingsgegevens voor alias: " + place.shown());
    if (iniFile.has_parent_path()) fs::create_directories(iniFile.parent_path());
    std::ofstream out(iniFile, std::ios::binary | std::ios::trunc);
    out << '[' << SuiteAlias << "]\nDRIVER=postgresql\nDSN=" << place.dsn << '\n';
    out.close();
    if (!out) throw std::runtime_error("Kan aliasbestand niet schrijven: " + iniFile.string());
}

}  // namespace woning::host
