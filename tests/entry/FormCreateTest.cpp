/*
 * Runs FormCreate on a fake view with real QSettings files in a temp directory, and checks which
 * placement, tab height, colours and errors reach the view. A test writes a [WindowInfo] section,
 * FormCreate reads it through QtWindowSettings, and the view records each value in an optional
 * that stays empty when its step was not reached. The QSettings path and the Session singleton are
 * shared by the whole process, so the fixture sets both anew for each test. The path must be set
 * and the file written before the first read.
 */
#include "FakeHoofdView.h"
#include "engine/Errors.h"
#include "engine/Session.h"
#include "entry/OpeningFlow.h"
#include "entry/WindowSettings.h"
#include "support/TempAlias.h"

#include <QSettings>
#include <QString>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace woning::testing {
namespace {

namespace fs = std::filesystem;

// The per-user settings of one test live in its own temp directory.
class FormCreateTest : public ::testing::Test {
protected:
    // The members, settings among them, are built before this body runs, so the path set here
    // counts only because settings looks it up when it reads.
    FormCreateTest() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString((alias.dir() / "config").string()));
        // The session outlives each test; the reset lets a test tell whether its own FormCreate
        // set the directory.
        engine::Session::instance().setControlDirectory("");
    }

    // Writes the per-user settings file as the suite's other programs leave it.
    void storeSettings(const std::string& windowInfo) {
        fs::create_directories(alias.dir() / "config" / "Zurv");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // anything reads it. windowInfo may also open further sections, as
        // "Left=42\n[Other]\nTop=7\n" does.
        std::ofstream(alias.dir() / "config" / "Zurv" / "Z2013.conf") << "[WindowInfo]\n" << windowInfo;
    }

    // The same in a settings folder of its own for case n: QSettings keeps what it read of a file.
    void storeCaseSettings(int n, const std::string& windowInfo) {
        const fs::path config = alias.dir() / ("case" + std::to_string(n));
        // setPath affects only QSettings objects made afterwards, so the fixture's one settings
        // object can serve every case only by opening the file anew for its reads.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(config.string()));
        fs::create_directories(config / "Zurv");
        std::ofstream(config / "Zurv" / "Z2013.conf") << "[WindowInfo]\n" << windowInfo;
    }

    void create() { entry::FormCreate(view, settings); }

    // Declaration order matters: view is built from dialogs and platform, and alias, declared
    // first, is destroyed last.
    TempAlias alias;
    ScriptedDialogs dialogs;
    FakePlatform platform;
    FakeHoofdView view{dialogs, platform};
    entry::QtWindowSettings settings;
};

TEST_F(FormCreateTest, FirstCallWithoutStoredSettingsFillsTheScreenAtTheOrigin) {
    create();

    EXPECT_TRUE(view.errors.empty());
    EXPECT_TRUE(view.autoScrollOff);
    EXPECT_TRUE(view.errorHandlerInstalled);
    EXPECT_EQ(view.icon, "Pijl");
    EXPECT_EQ(view.left, 0);
    EXPECT_EQ(view.top, 0);
    EXPECT_EQ(view.width, 1280);
    EXPECT_EQ(view.height, 1024);
    EXPECT_EQ(view.tabHeight, 30);
    EXPECT_EQ(view.toolBarColor, 0xA8A8A8u);
    // Stops the test here when no colours were set, since the next lines dereference the optional.
    ASSERT_TRUE(view.menuColors);
    EXPECT_EQ(view.menuColors->iconBackColor, 0x0080C0u);
    EXPECT_EQ(view.menuColors->selectColor, 0xAAE3FFu);
    EXPECT_EQ(view.menuColors->checkedColor, 0xFF8000u);
    EXPECT_EQ(view.menuColors->color, 0xFFFFFFu);
    EXPECT_TRUE(fs::equivalent(engine::Session::instance().controlDirectory(), alias.dir()));
    // Reading never creates the key.
    EXPECT_FALSE(fs::exists(alias.dir() / "config" / "Zurv" / "Z2013.conf"));
}

TEST_F(FormCreateTest, StoredPlacementAndTabHeightAreUsed) {
    // A negative Top is kept as it is, and -32768 is the lowest tab height accepted; the next test
    // shows -32769 refused.
    storeSettings("Left=15\nTop=-25\nWidth=800\nHeight=600\nTabHeight=-32768\n");
    create();

    EXPECT_TRUE(view.errors.empty());
    EXPECT_EQ(view.left, 15);
    EXPECT_EQ(view.top, -25);
    EXPECT_EQ(view.width, 800);
    EXPECT_EQ(view.height, 600);
    EXPECT_EQ(view.tabHeight, -32768);
    EXPECT_EQ(view.toolBarColor, 0xA8A8A8u);
}

TEST_F(FormCreateTest, ValueOfAnotherTypeEndsCreationAtThatStep) {
    struct Case {
        const char* stored;
        // Counts the steps finished before the bad value. "Width=99999999999" gives 2: left and
        // top have their defaults (2 > 0, 2 > 1), while width (2 > 2 is false) and all later steps
        // stay unset.
        int stepsDone;  // of left, top, width, height, tab height
        const char* error;
    } cases[] = {
        {"Left=abc\n", 0, "Ongeldig gegevenstype voor 'Left'"},
        {"Top=1, 2\n", 1, "Ongeldig gegevenstype voor 'Top'"},
        {"Width=99999999999\n", 2, "Ongeldig gegevenstype voor 'Width'"},
        {"Height=12.5\n", 3, "Ongeldig gegevenstype voor 'Height'"},
        {"TabHeight=32768\n", 4, "TabHeight buiten bereik: 32768"},
        {"TabHeight=-32769\n", 4, "TabHeight buiten bereik: -32769"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        storeCaseSettings(n++, c.stored);
        // Each case needs this reset, because the check at the end of the loop body shows that a
        // failed creation left the directory alone.
        engine::Session::instance().setControlDirectory("");
        FakeHoofdView caseView(dialogs, platform);

        entry::FormCreate(caseView, settings);

        EXPECT_EQ(caseView.errors, std::vector<std::string>{c.error});
        // Holds even when Left, the first value, is the bad one.
        EXPECT_TRUE(caseView.errorHandlerInstalled);
        EXPECT_EQ(caseView.left.has_value(), c.stepsDone > 0);
        EXPECT_EQ(caseView.top.has_value(), c.stepsDone > 1);
        EXPECT_EQ(caseView.width.has_value(), c.stepsDone > 2);
        EXPECT_EQ(caseView.height.has_value(), c.stepsDone > 3);
        EXPECT_FALSE(caseView.tabHeight);
        EXPECT_FALSE(caseView.toolBarColor);
        EXPECT_FALSE(caseView.menuColors);
        EXPECT_EQ(engine::Session::instance().controlDirectory(), "");
    }
}

// A value stored as a serialized list that claims 671 million entries: QSettings' own reader
// would reserve gigabytes for it before finding the bytes missing. It is a value of another type,
// read as the text it is.
TEST_F(FormCreateTest, ASerializedValueIsAValueOfAnotherTypeAndNeverUnpacked) {
    // The doubled backslashes put single ones in the file, where QSettings takes the @Variant(
    // prefix as the mark of a serialized value.
    storeSettings("Left=@Variant(\\0\\0\\0\\t(\\0\\0\\0\\x5)\n");
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    // Called directly, readInteger throws; through FormCreate the same kind of failure ends up in
    // view.errors.
    EXPECT_THROW(settings.readInteger(entry::windowInfoKey(), "Left"), engine::ModuleError);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is a high-water mark, in kB on Linux, so the difference counts only growth beyond
    // the earlier peak.
    const long grewKb = after.ru_maxrss - before.ru_maxrss;
    EXPECT_LT(grewKb, 256 * 1024) << "peak resident set grew by " << grewKb << " kB";
}

TEST_F(FormCreateTest, SettingsReadOnlyTheCurrentUsersIntegerValues) {
    storeSettings("Left=42\n[Other]\nTop=7\n");
    const std::string key = entry::windowInfoKey();
    EXPECT_EQ(key, "\\Software\\Zurv\\Z2013\\WindowInfo");

    EXPECT_EQ(settings.readInteger(key, "Left"), 42);
    // Top exists only under [Other], so a read from WindowInfo gives nullopt, which keeps "not
    // stored" apart from a stored 0.
    EXPECT_EQ(settings.readInteger(key, "Top"), std::nullopt);
    EXPECT_EQ(settings.readInteger("\\Software\\Zurv\\Z2013\\Missing", "Left"), std::nullopt);
    EXPECT_EQ(settings.readInteger("\\Software\\Zurv\\Z2013\\Other", "Top"), 7);
    // Width is not stored, so the caller's default 333 comes back.
    EXPECT_EQ(entry::registryIntegerRead(settings, key, "Width", 333), 333);
}

// 2147483647 and -2147483648 are integers the file may hold, but no placement: the window's own
// arithmetic on them (the frame added to the width) would overflow.
TEST_F(FormCreateTest, PlacementBeyondWhatAWindowCanHaveCountsAsNotStored) {
    // The limit is 16777215 (2^24 - 1) in either direction: the last row is used as stored, while
    // one more, 16777216, yields the defaults.
    const struct {
        const char* stored;
        int left, top, width, height;
    } cases[] = {
        {"Left=2147483647\nTop=-2147483648\n", 0, 0, 1280, 1024},
        {"Width=2147483647\nHeight=-2147483648\n", 0, 0, 1280, 1024},
        {"Width=-2147483648\nHeight=2147483647\n", 0, 0, 1280, 1024},
        {"Left=-16777216\nTop=16777216\nWidth=16777216\nHeight=-16777216\n", 0, 0, 1280, 1024},
        {"Left=-16777215\nTop=16777215\nWidth=16777215\nHeight=-16777215\n", -16777215, 16777215, 16777215, -16777215},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        storeCaseSettings(n++, c.stored);
        FakeHoofdView caseView(dialogs, platform);

        entry::FormCreate(caseView, settings);

        // Unlike a value of another type, a number out of range here is no error and creation runs
        // to its end.
        EXPECT_TRUE(caseView.errors.empty());
        EXPECT_EQ(caseView.left, c.left);
        EXPECT_EQ(caseView.top, c.top);
        EXPECT_EQ(caseView.width, c.width);
        EXPECT_EQ(caseView.height, c.height);
        EXPECT_EQ(caseView.tabHeight, 30);
    }
}

// Opening a FIFO for reading waits for a writer, for ever; a device or a folder is no settings
// file either. Each is left unread, said once in the log, and the window gets its default place.
TEST_F(FormCreateTest, ASettingsFileThatIsNoRegularFileIsIgnoredWithOneLineInTheLog) {
    // Static, because a message handler is a plain function pointer: its lambda can capture
    // nothing and reaches only static storage.
    static std::vector<std::string> logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { logged.push_back(message.toStdString()); });
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"folder", [](const fs::path& file) { fs::create_directory(file); }},
        {"link to a device", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        const fs::path config = alias.dir() / ("kind" + std::to_string(n++));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(config.string()));
        // Only the parent folder is made; make() must create the last name itself, and mkfifo
        // fails on a name that exists.
        fs::create_directories(config / "Zurv");
        const fs::path file = config / "Zurv" / "Z2013.conf";
        c.make(file);
        entry::QtWindowSettings fresh;
        FakeHoofdView caseView(dialogs, platform);

        entry::FormCreate(caseView, fresh);

        EXPECT_TRUE(caseView.errors.empty());
        EXPECT_EQ(caseView.left, 0);
        EXPECT_EQ(caseView.width, 1280);
        EXPECT_EQ(caseView.tabHeight, 30);
        // FormCreate asks for five values from the same file, yet one line is expected, not five.
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(file.string()), std::string::npos) << logged[0];
        EXPECT_NE(logged[0].find("geen gewoon bestand"), std::string::npos) << logged[0];
        // The path is still reported although the file behind it is not read.
        EXPECT_EQ(entry::userSettingsFile("Zurv", "Z2013"), file.string());
    }
    qInstallMessageHandler(previous);
}

TEST_F(FormCreateTest, UnknownAliasGivesAnEmptyDirectory) {
    EXPECT_EQ(entry::aliasDirectory("GEEN_ALIAS"), "");
    // Compares the directories themselves, so another spelling of the same path passes too.
    EXPECT_TRUE(fs::equivalent(entry::aliasDirectory("ZURV13"), alias.dir()));
}

}  // namespace
}  // namespace woning::testing
