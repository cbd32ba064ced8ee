// The window on a database the user may read but not write: a file without write permission in
// the user's own folder, and a copy in a folder the user may not write either (a read-only share,
// without the -wal and -shm files SQLite would make beside it). It opens with the client's rows
// and closes with F12. Root writes any file, so as root the window runs in a child process as the
// user nobody; the child is this test binary, started on its disabled desk test below.
#include "HoofdFixture.h"
#include "data/TotalsMarks.h"
#include "engine/Dataset.h"
#include "qtsupport/ProgramRun.h"
#include "qtsupport/ReadOnlyDemo.h"
#include "ui/DataGrid.h"
#include "ui/GridCellEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace woning::testing {
namespace {

namespace fs = std::filesystem;
using Kind = ScriptedDialogs::Kind;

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
        // The close's one question, answered OK by the script: closing without saving. It says
        // why in the user's words, not SQLite's.
        ASSERT_EQ(shown.dialogs.messages.size(), 1u) << shown.dialogs.messages.back().text;
        EXPECT_EQ(shown.dialogs.messages[0].kind, Kind::Confirm);
        const std::string& question = shown.dialogs.messages[0].text;
        EXPECT_EQ(question.rfind("Uw invoer in tabel Woning kan niet worden opgeslagen: ", 0), 0u) << question;
        EXPECT_NE(question.find(" kan niet worden beschreven: u hebt geen schrijfrecht op "), std::string::npos)
            << question;
        EXPECT_EQ(question.find("readonly"), std::string::npos) << question;
    }
}

class ReadOnlyShareWindow : public ::testing::TestWithParam<Closed> {
protected:
    void SetUp() override {
        // With the stored totals and host totals as the rows give them, a close has nothing to
        // write unless something was typed.
        ASSERT_NO_FATAL_FAILURE(demo.make(ZURV_HOST_PATH, GetParam(), true));
        std::ofstream(aliases()) << "[ZURV13]\nPATH=" << demo.dir.string() << "\n";
    }
    fs::path aliases() const { return demo.base / "aliases.ini"; }

    ProgramOutput runDesk(const char* order) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(DeskOrder, order);
        env.insert("ZURV_ALIASES", QString::fromStdString(aliases().string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Root's runtime folder is closed to nobody; without one Qt makes its own.
        env.remove("XDG_RUNTIME_DIR");
        const QString self = QString::fromStdString(fs::read_symlink("/proc/self/exe").string());
        return runProgram(self, {"--gtest_filter=ReadOnlyShareDesk.*", "--gtest_also_run_disabled_tests"}, env,
                          demo.asUser);
    }

    ReadOnlyDemo demo;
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
        EXPECT_EQ(demo.bytes(), demo.before);
        if (GetParam() == Closed::FileAndFolder) {
            EXPECT_FALSE(fs::exists(demo.file.string() + "-shm"));
            EXPECT_FALSE(fs::exists(demo.file.string() + "-wal"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Closed, ReadOnlyShareWindow, ::testing::Values(Closed::File, Closed::FileAndFolder),
                         [](const auto& info) { return info.param == Closed::File ? "File" : "FileAndFolder"; });

}  // namespace
}  // namespace woning::testing
