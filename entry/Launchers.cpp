#include "entry/Launchers.h"

#include "data/Dialogs.h"
#include "entry/Platform.h"

namespace woning::entry {

namespace {

std::string joined(const Platform& platform, const std::string& folder, const std::string& name) {
    return folder + (platform.isWindows() ? "\\" : "/") + name;
}

void startWindowsCalculators(Platform& platform, const std::string& keyword) {
    if (keyword == "Calculator") {
        const std::string windows = platform.windowsFolder();
        platform.startProgram(windows + "\\Calc.exe");
        platform.startProgram(windows + "\\System32\\Calc.exe");
    }
    platform.keepWindowOnTop("SciCalc");
    if (keyword == "EuroCalc") platform.openFile(platform.currentDirectory() + "\\Calculator.exe");
}

void startDesktopCalculator(Platform& platform, const std::string& keyword) {
    if (keyword == "Calculator") {
        for (const char* name : desktopCalculators) {
            const std::string path = platform.findProgram(name);
            if (path.empty()) continue;
            platform.startProgram(path);
            return;
        }
        return;
    }
    const std::string euro = joined(platform, platform.currentDirectory(), "Calculator");
    if (platform.isExecutable(euro)) platform.startProgram(euro);
}

}  // namespace

void openHelp(Platform& platform) {
    platform.openFile(joined(platform, platform.hostExecutableFolder(), helpFileName));
}

void launchCalculator(Platform& platform, data::Dialogs& dialogs, const std::string& keyword) {
    if (keyword != "Calculator" && keyword != "EuroCalc") return;
    try {
        if (platform.isWindows()) {
            startWindowsCalculators(platform, keyword);
        } else {
            startDesktopCalculator(platform, keyword);
        }
    } catch (...) {
        dialogs.error("Fout bij uitvoeren");
    }
}

}  // namespace woning::entry
