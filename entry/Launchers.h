#pragma once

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

// Opens "Zurv.chm" in the host executable's folder with the system's default application. The
// outcome is not checked: a missing file shows nothing from the module.
void openHelp(Platform& platform);

// Starts a calculator for the keyword "Calculator" or "EuroCalc" (any other keyword starts
// nothing).
//   On Windows: "Calculator" starts "Calc.exe" in the Windows folder and then in its "System32"
//   folder (both are tried, neither outcome is checked); either keyword then keeps the system
//   calculator's window ("SciCalc") on top; "EuroCalc" opens "Calculator.exe" in the current
//   directory.
//   Elsewhere: "Calculator" starts the first program of desktopCalculators found on the search
//   path; "EuroCalc" starts the executable "Calculator" in the current directory when there is one.
// A failure inside a step is shown as the error "Fout bij uitvoeren" and nothing after it starts.
void launchCalculator(Platform& platform, data::Dialogs& dialogs, const std::string& keyword);

}  // namespace woning::entry
