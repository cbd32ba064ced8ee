/*
 * Opens the suite's help file or falls back on the module's own help, and starts a calculator for
 * a keyword. launchCalculator filters the keyword, picks the routine for the platform and shows
 * the text that comes back, so the start routines show no dialog themselves. Files, programs and
 * folders are reached through Platform.
 */
#include "entry/Launchers.h"

#include "data/Dialogs.h"
#include "entry/Platform.h"

#include <iterator>

namespace woning::entry {

namespace {

std::string joined(const Platform& platform, const std::string& folder, const std::string& name) {
    return folder + (platform.isWindows() ? "\\" : "/") + name;
}

std::string euroCalculatorMissing(const Platform& platform, const std::string& program) {
    return "De eurocalculator is niet gevonden: er staat geen programma " + program + " in de map " +
           platform.currentDirectory() + ".";
}

// The names come from desktopCalculators, so the message follows that list when it changes. The
// last name gets " of " before it, the others after the first a comma: the six names end in
// "qalculate-gtk of xcalc".
std::string noDesktopCalculator() {
    std::string names;
    const std::size_t count = std::size(desktopCalculators);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) names += i + 1 == count ? " of " : ", ";
        names += desktopCalculators[i];
    }
    return "Er is geen rekenmachine gevonden. Installeer er een, bijvoorbeeld " + names + ".";
}

// Each returns the message for a calculator that cannot be started, or "" when one was started.
std::string startWindowsCalculators(Platform& platform, const std::string& keyword) {
    if (keyword == "Calculator") {
        const std::string windows = platform.windowsFolder();
        platform.startProgram(windows + "\\Calc.exe");
        platform.startProgram(windows + "\\System32\\Calc.exe");
    }
    // Runs for both keywords and before the euro calculator is looked for, so a missing
    // Calculator.exe does not skip it.
    platform.keepWindowOnTop("SciCalc");
    if (keyword == "EuroCalc") {
        const std::string euro = platform.currentDirectory() + "\\Calculator.exe";
        // The shell's "open" of a missing file says nothing when it has no window to own the error.
        if (!platform.fileExists(euro)) return euroCalculatorMissing(platform, "Calculator.exe");
        platform.openFile(euro);
    }
    return {};
}

std::string startDesktopCalculator(Platform& platform, const std::string& keyword) {
    if (keyword == "Calculator") {
        // The first name with a non-empty path ends the search; the message below is reached only
        // when every lookup came back empty.
        for (const char* name : desktopCalculators) {
            const std::string path = platform.findProgram(name);
            if (path.empty()) continue;
            platform.startProgram(path);
            return {};
        }
        return noDesktopCalculator();
    }
    // launchCalculator lets two keywords through, so what arrives here is "EuroCalc".
    const std::string euro = joined(platform, platform.currentDirectory(), "Calculator");
    if (!platform.isExecutable(euro)) return euroCalculatorMissing(platform, "Calculator");
    platform.startProgram(euro);
    return {};
}

}  // namespace

void openHelp(Platform& platform, ModuleHelp& moduleHelp, HelpSection section) {
    const std::string suiteHelp = joined(platform, platform.hostExecutableFolder(), helpFileName);
    if (platform.fileExists(suiteHelp)) {
        platform.openFile(suiteHelp);
        return;
    }
    moduleHelp.showModuleHelp(section);
}

void launchCalculator(Platform& platform, data::Dialogs& dialogs, const std::string& keyword) {
    if (keyword != "Calculator" && keyword != "EuroCalc") return;
    std::string missing;
    try {
        missing = platform.isWindows() ? startWindowsCalculators(platform, keyword)
                                       : startDesktopCalculator(platform, keyword);
    } catch (...) {
        // A throw leaves missing empty and returns here, so a call shows either this error or the
        // information message, not both.
        dialogs.error("Fout bij uitvoeren");
        return;
    }
    if (!missing.empty()) dialogs.information(missing);
}

}  // namespace woning::entry
