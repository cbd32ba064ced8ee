#pragma once

#include "entry/ModuleHelp.h"

#include <string>

namespace woning::data {
class Dialogs;
}

namespace woning::entry {

class Platform;

// The help file beside the host program's executable.
inline constexpr const char* helpFileName = "Zurv.chm";

// The desktop calculators tried off Windows, in this order; the first on the search path starts.
inline constexpr const char* desktopCalculators[] = {"gnome-calculator", "kcalc",         "galculator",
                                                     "mate-calc",        "qalculate-gtk", "xcalc"};

// Opens "Zurv.chm" in the host executable's folder with the system's default application when
// the file is there (whether that worked is not checked); where it is not, the module's own help
// opens at the section.
void openHelp(Platform& platform, ModuleHelp& moduleHelp, HelpSection section);

// Starts a calculator for the keyword "Calculator" or "EuroCalc" (any other keyword starts
// nothing).
//   On Windows: "Calculator" starts "Calc.exe" in the Windows folder and then in its "System32"
//   folder (both are tried, neither outcome is checked); either keyword then keeps the system
//   calculator's window ("SciCalc") on top; "EuroCalc" opens "Calculator.exe" in the current
//   directory.
//   Elsewhere: "Calculator" starts the first program of desktopCalculators found on the search
//   path; "EuroCalc" starts the executable "Calculator" in the current directory.
// Where no calculator can be started (none of the desktop's is on the search path, the euro
// calculator is not in the current directory) one information message says so and names what
// was looked for. A failure inside a step is shown as the error "Fout bij uitvoeren" and nothing
// after it starts.
void launchCalculator(Platform& platform, data::Dialogs& dialogs, const std::string& keyword);

}  // namespace woning::entry
