// The window on a database the user may read but not write: a file without write permission in
// the user's own folder, and a copy in a folder the user may not write either (a read-only share,
// without the -wal and -shm files SQLite would make beside it). It opens with the client's rows
// and closes with F12. Root writes any file, so as root the window runs in a child process as the
// user nobody; the child is this test binary, started on its disabled desk test below.
#include "HoofdFixture.h"
#include "data/TotalsMarks.h"
#include "engine/Dataset.h"
#include "qtsupport/ProgramRun.h"
#include "ui/DataGrid.h"
#include "ui/GridCellEditor.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace woning::testing {
namespace {

namespace fs = std::filesystem;
using Kind = ScriptedDialogs::Kind;

constexpr uid_t Nobody = 65534;
// What the desk is to do: "nothing" closes at once, any other text is typed into the first
// dwelling's description first.
constexpr const char* DeskOrder = "WONING_READ_ONLY_DESK";
// The demo couple: two dwellings, three cost lines, shares of 50 each.
constexpr int Couple = 1;

void pressF12(ui::TFrm_Hoofd& window) {
    QTest::keyClick(window.windowHandle(), Qt::Key_F12);
    QCoreApplication::processEvents();
}

// Run only by the test below, in a process of its own, on the alias its aliases file names.
TEST(ReadOnlyShareDesk, DISABLED_OpensTheCoupleAndClosesWithF12) {
    const char* order = std::getenv(DeskOrder);
    ASSERT_NE(order, nullptr);
    const std::string typed = order;
    data::InkomstenTotalsCurrent = true;
    data::AftrekTotalsCurrent = true;
    ShownHoofd shown(Couple);
    QCoreApplication::processEvents();
    ASSERT_TRUE(shown.dialogs.messages.empty()) << shown.dialogs.messages.front().text;
    ASSERT_TRUE(shown.active);
    engine::Dataset& dwellings = shown.dataModule->Tbl_WoningInkomsten;
    ASSERT_TRUE(dwellings.isOpen());
    dwellings.first();
    EXPECT_EQ(dwellings.fieldByName("OMSCHRIJVING").asText(), "Kerkstraat 12, Utrecht");
    EXPECT_EQ(dwellings.recordCount(), 2);
    EXPECT_EQ(shown.dataModule->Tbl_Woningaftr.recordCount(), 3);

    if (typed != "nothing") {
        auto* grid = shown.control<ui::DataGrid>("DBGrid_Inkomsten");
        grid->setFocus(Qt::TabFocusReason);
        grid->setSelectedIndex(2);
        QCoreApplication::processEvents();
        grid->showEditor();
        QCoreApplication::processEvents();
        grid->cellEditor()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(typed));
        QCoreApplication::processEvents();
    }
    pressF12(*shown.window);

    EXPECT_FALSE(shown.window->isVisible());
    if (typed == "nothing") {
        EXPECT_TRUE(shown.dialogs.messages.empty()) << shown.dialogs.messages.front().text;
    } else {
        // The close's one question, answered OK by the script: closing without saving.
        ASSERT_EQ(shown.dialogs.messages.size(), 1u) << shown.dialogs.messages.back().text;
        EXPECT_EQ(shown.dialogs.messages[0].kind, Kind::Confirm);
        EXPECT_EQ(shown.dialogs.messages[0].text.rfind("Uw invoer in tabel Woning kan niet worden opgeslagen: ", 0),
                  0u)
            << shown.dialogs.messages[0].text;
    }
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

enum class Closed { File, FileAndFolder };

class ReadOnlyShareWindow : public ::testing::TestWithParam<Closed> {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        base = tmp.path().toStdString();
        const QString dirArg = QString::fromStdString(dir().string());
        ASSERT_EQ(runProgram(ZURV_HOST_PATH, {"init", dirArg, "--demo"}).exitCode, 0);
        // Stored totals and host totals as the rows give them, so that a close has nothing to
        // write unless something was typed.
        ASSERT_EQ(runProgram(ZURV_HOST_PATH, {"recalc", dirArg}).exitCode, 0);
        ASSERT_FALSE(fs::exists(file().string() + "-wal"));
        std::ofstream(aliases()) << "[ZURV13]\nPATH=" << dir().string() << "\n";
        const bool root = ::geteuid() == 0;
        ASSERT_EQ(::chmod(base.c_str(), 0755), 0);
        for (fs::path up = base.parent_path(); up != up.root_path(); up = up.parent_path()) {
            struct stat info {};
            ASSERT_EQ(::stat(up.c_str(), &info), 0);
            ASSERT_TRUE(!root || (info.st_mode & S_IXOTH)) << up << " is closed to other users";
        }
        if (root) {
            if (GetParam() == Closed::File) {
                ASSERT_EQ(::chown(dir().c_str(), Nobody, Nobody), 0);
            }
            asUser = [] {
                if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) ::_exit(99);
            };
        }
        ASSERT_EQ(::chmod(file().c_str(), 0444), 0);
        ASSERT_EQ(::chmod(dir().c_str(), GetParam() == Closed::File ? 0755 : 0555), 0);
        before = bytesOf(file());
    }
    void TearDown() override {
        ::chmod(dir().c_str(), 0755);
        ::chmod(file().c_str(), 0644);
    }
    fs::path dir() const { return base / "share"; }
    fs::path file() const { return dir() / "zurv.sqlite"; }
    fs::path aliases() const { return base / "aliases.ini"; }

    ProgramOutput runDesk(const char* order) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(DeskOrder, order);
        env.insert("ZURV_ALIASES", QString::fromStdString(aliases().string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Root's runtime folder is closed to nobody; without one Qt makes its own.
        env.remove("XDG_RUNTIME_DIR");
        const QString self = QString::fromStdString(fs::read_symlink("/proc/self/exe").string());
        return runProgram(self, {"--gtest_filter=ReadOnlyShareDesk.*", "--gtest_also_run_disabled_tests"}, env,
                          asUser);
    }

    QTemporaryDir tmp;
    fs::path base;
    std::function<void()> asUser;
    std::string before;
};

TEST_P(ReadOnlyShareWindow, OpensWithTheClientsRowsAndClosesWithF12) {
    const struct {
        const char* name;
        const char* order;
    } cases[] = {
        {"nothing typed: closed by the one key", "nothing"},
        {"a description typed: closed after the one question", "Dorpsweg 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramOutput desk = runDesk(c.order);
        EXPECT_EQ(desk.exitCode, 0) << desk.out << desk.err;
        EXPECT_NE(desk.out.find("[  PASSED  ] 1 test"), std::string::npos) << desk.out;
        EXPECT_EQ(bytesOf(file()), before);
        if (GetParam() == Closed::FileAndFolder) {
            EXPECT_FALSE(fs::exists(file().string() + "-shm"));
            EXPECT_FALSE(fs::exists(file().string() + "-wal"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Closed, ReadOnlyShareWindow, ::testing::Values(Closed::File, Closed::FileAndFolder),
                         [](const auto& info) { return info.param == Closed::File ? "File" : "FileAndFolder"; });

}  // namespace
}  // namespace woning::testing
