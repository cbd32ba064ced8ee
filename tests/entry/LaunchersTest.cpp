// Help and the calculators start through the platform, on Windows by its system folders and
// elsewhere by the desktop's programs; the module's own help stands in for a missing help file, a
// calculator that cannot be started is named in one message, and a failing step shows one
// message and starts nothing more.
#include "entry/Launchers.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedPlatform.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace woning::testing {
namespace {

using Calls = std::vector<std::string>;

// Stands in for the module's own help: it opens nothing and notes each requested section in order,
// so a test can see whether the fallback was taken and for which page.
struct RecordingHelp : entry::ModuleHelp {
    void showModuleHelp(entry::HelpSection section) override { shown.push_back(section); }
    std::vector<entry::HelpSection> shown;
};

TEST(LaunchersTest, HelpOpensZurvChmBesideTheHostProgramWhereItIsElseTheModulesOwnAtThePage) {
    using entry::HelpSection;
    // In each row either calls or ownHelp is filled, not both, since the help file and the
    // module's own help exclude each other. Both lists are compared whole, so an extra call fails
    // the row too.
    struct Case {
        bool windows;
        // Expected paths join this folder to Zurv.chm with the separator of the row's platform, a
        // backslash when windows is set, whatever system the test runs on. In the last row the
        // file exists only in /home/user while the host is in /opt/zurv, so it must not be opened.
        const char* folder;
        const char* present;  // the help file that exists, or null
        HelpSection section;
        Calls calls;
        std::vector<HelpSection> ownHelp;
    } cases[] = {
        {false, "/opt/zurv", "/opt/zurv/Zurv.chm", HelpSection::Aandeel, {"open /opt/zurv/Zurv.chm"}, {}},
        {true, "C:\\Zurv", "C:\\Zurv\\Zurv.chm", HelpSection::EwForfait, {"open C:\\Zurv\\Zurv.chm"}, {}},
        {false, "/opt/zurv", nullptr, HelpSection::Bijleenregeling, {}, {HelpSection::Bijleenregeling}},
        {true, "C:\\Zurv", nullptr, HelpSection::Overzicht, {}, {HelpSection::Overzicht}},
        {false, "/opt/zurv", "/home/user/Zurv.chm", HelpSection::RenteKosten, {}, {HelpSection::RenteKosten}},
    };
    for (const Case& c : cases) {
        // Made anew for each row, because both objects collect what happens to them and would
        // carry it into the next comparison.
        ScriptedPlatform platform;
        RecordingHelp help;
        platform.windows = c.windows;
        platform.hostFolder = c.folder;
        if (c.present) platform.files = {c.present};
        entry::openHelp(platform, help, c.section);
        // A null char pointer must not be streamed, so a row without a help file prints a dash.
        EXPECT_EQ(platform.calls, c.calls) << c.folder << " " << (c.present ? c.present : "-");
        EXPECT_EQ(help.shown, c.ownHelp) << c.folder << " " << (c.present ? c.present : "-");
    }
}

TEST(LaunchersTest, EachPageOpensItsOwnSectionOfTheHelp) {
    // The index is the page number, so the order of these anchors is the order of the pages.
    const char* anchors[] = {"ew-forfait", "rente-kosten", "aandeel", "bijleenregeling", "overzicht"};
    for (int page = 0; page < 5; ++page)
        EXPECT_STREQ(entry::helpAnchor(entry::helpSectionOfPage(page)), anchors[page]) << page;
    // The pages run from 0 to 4; the numbers just outside on either side give EwForfait instead of
    // an error.
    EXPECT_EQ(entry::helpSectionOfPage(-1), entry::HelpSection::EwForfait);
    EXPECT_EQ(entry::helpSectionOfPage(5), entry::HelpSection::EwForfait);
}

TEST(LaunchersTest, EachKeywordStartsItsCalculatorsInOrderOrSaysWhatIsMissing) {
    struct Case {
        const char* name;
        bool windows;
        const char* keyword;
        // Bare program names, which the platform turns into full paths: kcalc is started as
        // /usr/bin/kcalc. A set holds no preference, so with kcalc and xcalc both present the
        // choice of kcalc has to come from the launcher's own list.
        std::set<std::string> onSearchPath;
        // Full paths, unlike the search path names: the euro calculator is looked for in the
        // current folder only.
        std::set<std::string> executables;
        // Order counts. On Windows "top SciCalc" follows both starts for Calculator, but for
        // EuroCalc it comes before the program is opened, and it happens even when that program is
        // missing.
        Calls calls;
        // Null demands that no dialog of any kind appears; the unknown keyword row expects neither
        // a call nor a message.
        const char* message;  // the one information shown, or null
    } cases[] = {
        {"Windows calculator: both starts, then on top",
         true,
         "Calculator",
         {},
         {},
         {"start C:\\Windows\\Calc.exe", "start C:\\Windows\\System32\\Calc.exe", "top SciCalc"},
         nullptr},
        {"Windows euro calculator",
         true,
         "EuroCalc",
         {},
         {"C:\\work\\Calculator.exe"},
         {"top SciCalc", "open C:\\work\\Calculator.exe"},
         nullptr},
        {"Windows euro calculator missing",
         true,
         "EuroCalc",
         {},
         {},
         {"top SciCalc"},
         "De eurocalculator is niet gevonden: er staat geen programma Calculator.exe in de map C:\\work."},
        {"desktop: the first of the list found",
         false,
         "Calculator",
         {"kcalc", "xcalc"},
         {},
         {"start /usr/bin/kcalc"},
         nullptr},
        {"desktop: none found",
         false,
         "Calculator",
         {},
         {},
         {},
         "Er is geen rekenmachine gevonden. Installeer er een, bijvoorbeeld gnome-calculator, kcalc, galculator, "
         "mate-calc, qalculate-gtk of xcalc."},
        {"desktop euro calculator present",
         false,
         "EuroCalc",
         {},
         {"/home/user/Calculator"},
         {"start /home/user/Calculator"},
         nullptr},
        {"desktop euro calculator missing",
         false,
         "EuroCalc",
         {},
         {},
         {},
         "De eurocalculator is niet gevonden: er staat geen programma Calculator in de map /home/user."},
        {"unknown keyword", true, "Rekenmachine", {}, {}, {}, nullptr},
    };
    for (const Case& c : cases) {
        ScriptedPlatform platform;
        ScriptedDialogs dialogs;
        platform.windows = c.windows;
        // The desktop rows keep the scripted platform's own current folder, which their expected
        // texts need to be /home/user.
        if (c.windows) platform.currentDir = "C:\\work";
        platform.onSearchPath = c.onSearchPath;
        platform.executables = c.executables;
        entry::launchCalculator(platform, dialogs, c.keyword);
        EXPECT_EQ(platform.calls, c.calls) << c.name;
        if (!c.message) {
            EXPECT_TRUE(dialogs.messages.empty()) << c.name;
            continue;
        }
        // Stops the whole test, not just this row, because reading messages[0] below needs an
        // entry to exist.
        ASSERT_EQ(dialogs.messages.size(), 1u) << c.name;
        EXPECT_EQ(dialogs.messages[0].kind, ScriptedDialogs::Kind::Information) << c.name;
        EXPECT_EQ(dialogs.messages[0].text, c.message) << c.name;
    }
}

TEST(LaunchersTest, AFailingStepShowsFoutBijUitvoerenAndStartsNothingAfterIt) {
    ScriptedPlatform platform;
    ScriptedDialogs dialogs;
    platform.windows = true;
    // Matches the text of the second of the three Windows steps, so one step has succeeded before
    // the failure and one is still to come.
    platform.failOn = "start C:\\Windows\\System32\\Calc.exe";
    entry::launchCalculator(platform, dialogs, "Calculator");
    // The failed start is not recorded, and the missing "top SciCalc" shows that the sequence
    // ended there. The first start stays as it was.
    EXPECT_EQ(platform.calls, Calls{"start C:\\Windows\\Calc.exe"});
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, ScriptedDialogs::Kind::Error);
    EXPECT_EQ(dialogs.messages[0].text, "Fout bij uitvoeren");
}

}  // namespace
}  // namespace woning::testing
