// Help and the calculators start through the platform, on Windows by its system folders and
// elsewhere by the desktop's programs; a failing step shows one message and starts nothing more.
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

TEST(LaunchersTest, HelpOpensZurvChmBesideTheHostProgramWhetherOrNotItExists) {
    struct Case {
        bool windows;
        const char* folder;
        const char* opened;
    } cases[] = {
        {false, "/opt/zurv", "open /opt/zurv/Zurv.chm"},
        {true, "C:\\Zurv", "open C:\\Zurv\\Zurv.chm"},
    };
    for (const Case& c : cases) {
        ScriptedPlatform platform;
        platform.windows = c.windows;
        platform.hostFolder = c.folder;
        entry::openHelp(platform);
        EXPECT_EQ(platform.calls, Calls{c.opened}) << c.folder;
    }
}

TEST(LaunchersTest, EachKeywordStartsItsCalculatorsInOrder) {
    struct Case {
        const char* name;
        bool windows;
        const char* keyword;
        std::set<std::string> onSearchPath;
        std::set<std::string> executables;
        Calls calls;
    } cases[] = {
        {"Windows calculator: both starts, then on top",
         true,
         "Calculator",
         {},
         {},
         {"start C:\\Windows\\Calc.exe", "start C:\\Windows\\System32\\Calc.exe", "top SciCalc"}},
        {"Windows euro calculator", true, "EuroCalc", {}, {}, {"top SciCalc", "open C:\\work\\Calculator.exe"}},
        {"desktop: the first of the list found", false, "Calculator", {"kcalc", "xcalc"}, {}, {"start /usr/bin/kcalc"}},
        {"desktop: none found", false, "Calculator", {}, {}, {}},
        {"desktop euro calculator present",
         false,
         "EuroCalc",
         {},
         {"/home/user/Calculator"},
         {"start /home/user/Calculator"}},
        {"desktop euro calculator missing", false, "EuroCalc", {}, {}, {}},
        {"unknown keyword", true, "Rekenmachine", {}, {}, {}},
    };
    for (const Case& c : cases) {
        ScriptedPlatform platform;
        ScriptedDialogs dialogs;
        platform.windows = c.windows;
        if (c.windows) platform.currentDir = "C:\\work";
        platform.onSearchPath = c.onSearchPath;
        platform.executables = c.executables;
        entry::launchCalculator(platform, dialogs, c.keyword);
        EXPECT_EQ(platform.calls, c.calls) << c.name;
        EXPECT_TRUE(dialogs.messages.empty()) << c.name;
    }
}

TEST(LaunchersTest, AFailingStepShowsFoutBijUitvoerenAndStartsNothingAfterIt) {
    ScriptedPlatform platform;
    ScriptedDialogs dialogs;
    platform.windows = true;
    platform.failOn = "start C:\\Windows\\System32\\Calc.exe";
    entry::launchCalculator(platform, dialogs, "Calculator");
    EXPECT_EQ(platform.calls, Calls{"start C:\\Windows\\Calc.exe"});
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, ScriptedDialogs::Kind::Error);
    EXPECT_EQ(dialogs.messages[0].text, "Fout bij uitvoeren");
}

}  // namespace
}  // namespace woning::testing
