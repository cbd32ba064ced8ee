// The host calling the real module: the window opens modally, is closed as a user would, and the
// host totals the module writes at close show in the host's panel; the host's own fields survive.
#include "engine/Database.h"
#include "host/ClientListModel.h"
#include "host/HostTotals.h"
#include "host/HostWindow.h"
#include "host/ModuleLoader.h"
#include "host/schema/Schema.h"
#include "qtsupport/ModalCloser.h"
#include "qtsupport/ProgramRun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace woning::host {
namespace {

using engine::Value;
using testing::ModalCloser;

// Fixture for calls into the real module. The folder holds both the database and an aliases file
// that names that folder; the module is pointed to it through ZURV_ALIASES, which must be set
// before a test calls openModule. TearDown removes the variable because it would otherwise reach
// the next test in the process.
struct ModuleCall : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        const std::filesystem::path dir = tmp.path().toStdString();
        db = engine::Database::open(initDatabase(dir, true));
        const auto aliases = dir / "aliases.ini";
        writeAliasesFile(aliases, dir);
        qputenv("ZURV_ALIASES", QByteArray::fromStdString(aliases.string()));
        window = std::make_unique<HostWindow>(db, loader);
        window->show();
    }
    void TearDown() override { qunsetenv("ZURV_ALIASES"); }
    // Runs a query with one parameter, the client's ID, and gives the first column as a double,
    // whether it is stored as a real or as an integer. Two values that no test expects mark the
    // other outcomes: -1e9 when there is no row, -2e9 when the column holds no number. The value
    // is kept in a local because the pointers from get_if point into it.
    double number(const char* sql, std::int64_t client) {
        auto query = db->prepare(sql);
        query.bind(1, Value(client));
        if (!query.step()) return -1e9;
        const Value v = query.column(0);
        if (const auto* d = std::get_if<double>(&v)) return *d;
        if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
        return -2e9;  // NULL
    }
    QTemporaryDir tmp;
    std::shared_ptr<engine::Database> db;
    ModuleLoader loader{QStringLiteral(WONING_LIBRARY_PATH)};
    std::unique_ptr<HostWindow> window;
};

TEST_F(ModuleCall, WritesTheHostTotalsAndLeavesTheHostsOwnFieldsAlone) {
    for (auto declarant : {HostWindow::Declarant::Belastingplichtige, HostWindow::Declarant::Partner}) {
        ASSERT_TRUE(window->selectClient(1));
        ModalCloser closer;
        window->openModule(declarant);
        ASSERT_FALSE(closer.timedOut());
        EXPECT_TRUE(closer.sawModuleWindow());
        EXPECT_TRUE(window->isVisible());

        EXPECT_NE(number("SELECT WONING FROM B_Totalen WHERE ID = ?", 1), -2e9) << "WONING still empty";
        EXPECT_NE(number("SELECT Aftrek_EWschuld FROM P_Totalen WHERE ID = ?", 1), -2e9)
            << "Aftrek_EWschuld still empty";
        EXPECT_EQ(number("SELECT LOON FROM B_Totalen WHERE ID = ?", 1), 48250.0);
        EXPECT_EQ(number("SELECT RENTE_BOX3 FROM B_Totalen WHERE ID = ?", 1), 312.0);
        EXPECT_EQ(number("SELECT LOON FROM P_Totalen WHERE ID = ?", 1), 31900.0);
        EXPECT_EQ(window->findChild<QLabel*>("declarantWoning")->text().toStdString(),
                  formatTotal(engine::Currency::fromDouble(number("SELECT WONING FROM B_Totalen WHERE ID = ?", 1))));
        // The status line tells the user what happened in words, with the totals just received.
        const std::string status = window->statusBar()->currentMessage().toStdString();
        EXPECT_NE(status.find("Module gesloten voor klant 1 ("), std::string::npos) << status;
        EXPECT_NE(status.find(declarant == HostWindow::Declarant::Partner ? "partner" : "belastingplichtige"),
                  std::string::npos)
            << status;
        const auto figure = [&](const char* sql) { return formatTotal(engine::Currency::fromDouble(number(sql, 1))); };
        EXPECT_NE(status.find("Belastingplichtige / partner: eigen woning " +
                              figure("SELECT WONING FROM B_Totalen WHERE ID = ?") + " / " +
                              figure("SELECT WONING FROM P_Totalen WHERE ID = ?") +
                              ", aftrek wegens geen of geringe eigenwoningschuld " +
                              figure("SELECT Aftrek_EWschuld FROM B_Totalen WHERE ID = ?") + " / " +
                              figure("SELECT Aftrek_EWschuld FROM P_Totalen WHERE ID = ?")),
                  std::string::npos)
            << status;
        for (const char* tableName : {"B_Totalen", "P_Totalen", "WONING", "Aftrek_EWschuld"})
            EXPECT_EQ(status.find(tableName), std::string::npos) << status;
        EXPECT_EQ(status.find("GetWoning"), std::string::npos) << status;
    }
}

// The keyboard as the mouse: Enter (either key) on a selected client opens the module for its
// declarant, as a double click on it does.
TEST_F(ModuleCall, EnterOnAClientOpensTheModuleForTheDeclarantAsADoubleClickDoes) {
    auto* view = window->findChild<QTableView*>("clients");
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const struct {
        const char* how;
        std::function<void()> act;
    } ways[] = {
        {"Return", [&] { QTest::keyClick(window->windowHandle(), Qt::Key_Return); }},
        {"Enter", [&] { QTest::keyClick(window->windowHandle(), Qt::Key_Enter, Qt::KeypadModifier); }},
        {"double click",
         [&] {
             // A double click is a click and then the second press, which QTest sends on its own.
             const QRect cell = view->visualRect(view->currentIndex());
             QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
             QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
         }},
    };
    for (const auto& way : ways) {
        ASSERT_TRUE(window->selectClient(2));
        // The window the module hid and showed again, active once more as after a user's return.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get())) << way.how;
        view->setFocus();
        window->statusBar()->clearMessage();
        ModalCloser closer;
        way.act();
        ASSERT_FALSE(closer.timedOut()) << way.how;
        EXPECT_TRUE(closer.sawModuleWindow()) << way.how;
        const QString status = window->statusBar()->currentMessage();
        EXPECT_TRUE(status.startsWith("Module gesloten voor klant 2 (belastingplichtige)")) << way.how << ": "
                                                                                            << status.toStdString();
    }
}

// Typing a name and pressing Enter opens the client it found, whether Enter comes before the
// list was read for the typed text (keys typed in a burst) or after; Down goes into the list.
TEST_F(ModuleCall, EnterInTheSearchOpensTheClientTheTypedTextFinds) {
    auto* search = window->findChild<QLineEdit*>("search");
    auto* view = window->findChild<QTableView*>("clients");
    ASSERT_NE(search, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const bool settled : {false, true}) {
        SCOPED_TRACE(settled ? "list read before Enter" : "Enter right after the keys");
        search->clear();
        QApplication::processEvents();
        ASSERT_TRUE(window->selectClient(1));
        search->setFocus();
        QTest::keyClicks(search, "Groot");
        if (settled) QApplication::processEvents();
        window->statusBar()->clearMessage();
        ModalCloser closer;
        QTest::keyClick(search, Qt::Key_Return);
        ASSERT_FALSE(closer.timedOut());
        EXPECT_TRUE(closer.sawModuleWindow());
        const QString status = window->statusBar()->currentMessage();
        EXPECT_TRUE(status.startsWith("Module gesloten voor klant 3 (belastingplichtige)")) << status.toStdString();
    }
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    search->setFocus();
    QTest::keyClick(search, Qt::Key_Down);
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(view->model()->index(view->currentIndex().row(), 0).data().toLongLong(), 3);
}

TEST_F(ModuleCall, CreatesTheHostTotalsOfAClientThatHadNone) {
    ASSERT_TRUE(window->selectClient(3));
    // Makes sure of the starting point; if client 3 already had totals, the counts below would
    // prove nothing.
    ASSERT_EQ(window->findChild<QLabel*>("declarantWoning")->text(), "nog niet berekend");
    ModalCloser closer;
    window->openModule(HostWindow::Declarant::Belastingplichtige);
    ASSERT_FALSE(closer.timedOut());
    // The module is opened for one declarant, yet the partner's row must be there too. Exactly one
    // row is asked for in each table, so a missing row and a double one both fail.
    for (const char* table :
         {"SELECT COUNT(*) FROM B_Totalen WHERE ID = ?", "SELECT COUNT(*) FROM P_Totalen WHERE ID = ?",
          "SELECT COUNT(*) FROM TotWoning WHERE ID = ?"})
        EXPECT_EQ(number(table, 3), 1.0) << table;
    EXPECT_NE(window->findChild<QLabel*>("declarantWoning")->text(), "nog niet berekend");
}

// `client add` then `run --open NEW`: the window selects the new client (reading on past the first
// page when needed) and the module opens for it.
TEST_F(ModuleCall, AClientAddedOnTheCommandLineOpensInTheModule) {
    // A full page of extra clients on top of those already there, so that the client added next
    // does not fit on the first page of the list.
    seedBulkClients(*db, ClientListModel::PageSize, 0, 0);
    // The client is added by another process in the same folder while this test keeps its own
    // connection open.
    const testing::ProgramOutput added = testing::runProgram(
        QStringLiteral(ZURV_HOST_PATH),
        {"client", "add", tmp.path(), "--naam", "Nieuw, N.", "--fiscaal-partner", "--partner", "Nieuw-Oud, O."});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    // The program's output must begin with the new ID, since stoll throws when it finds no number
    // there.
    const std::int64_t id = std::stoll(added.out);
    // The window from SetUp was built before these clients were added, so a new one takes its
    // place.
    window = std::make_unique<HostWindow>(db, loader);
    window->show();
    ASSERT_TRUE(window->selectClient(id));
    ModalCloser closer;
    window->openModule(HostWindow::Declarant::Partner);
    ASSERT_FALSE(closer.timedOut());
    EXPECT_TRUE(closer.sawModuleWindow());
    EXPECT_EQ(number("SELECT COUNT(*) FROM TotWoning WHERE ID = ?", id), 1.0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM P_Totalen WHERE ID = ?", id), 1.0);
}

// Folders whose names differ only in a blank or a tab at the end, side by side: the module writes
// into the database the host shows, and refuses an alias that names another one.
TEST(ModuleCallFolders, TheModuleWritesOnlyIntoTheDatabaseTheHostOpened) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::filesystem::path base = tmp.path().toStdString();
    const std::filesystem::path blank = base / "sp ", plain = base / "sp", tabbed = base / "sp\t";
    for (const auto& dir : {blank, plain, tabbed}) initDatabase(dir, true);
    // Opens a connection of its own for each count and closes it on return. Client 3 is used
    // because it starts without totals, so a row in B_Totalen shows that the module wrote in that
    // folder.
    const auto hostTotalsRows = [](const std::filesystem::path& dir) {
        auto db = engine::Database::open(dir / DatabaseFileName);
        auto count = db->prepare("SELECT COUNT(*) FROM B_Totalen WHERE ID = 3");
        count.step();
        return std::get<std::int64_t>(count.column(0));
    };
    // In the first two cases host and alias agree and the module may write. In the last two they
    // differ only in the character at the end, so code that trims folder names would take them for
    // the same.
    const struct {
        std::filesystem::path host;
        std::filesystem::path alias;  // what the aliases file names
    } cases[] = {{blank, blank}, {tabbed, tabbed}, {plain, blank}, {blank, tabbed}};
    const auto aliases = base / "aliases.ini";
    qputenv("ZURV_ALIASES", QByteArray::fromStdString(aliases.string()));
    // One loader serves all four cases, so the module meets a different alias each time within one
    // process.
    ModuleLoader loader{QStringLiteral(WONING_LIBRARY_PATH)};
    for (const auto& c : cases) {
        std::map<std::filesystem::path, std::int64_t> before;
        for (const auto& dir : {blank, plain, tabbed}) before[dir] = hostTotalsRows(dir);
        writeAliasesFile(aliases, c.alias);
        auto db = engine::Database::open(c.host / DatabaseFileName);
        {
            // The block ends the window before the rows are counted.
            HostWindow window(db, loader);
            window.show();
            ASSERT_TRUE(window.selectClient(3));
            ModalCloser closer;
            window.openModule(HostWindow::Declarant::Belastingplichtige);
            ASSERT_FALSE(closer.timedOut());
        }
        for (const auto& dir : {blank, plain, tabbed}) {
            // A row may appear only in the host's own folder, and only when the alias names it
            // too. With host "sp" and alias "sp " all three folders must keep their count, the one
            // the alias names included.
            const bool written = dir == c.host && c.host == c.alias;
            EXPECT_EQ(hostTotalsRows(dir), written ? 1 : before[dir])
                << "host '" << c.host.string() << "', alias '" << c.alias.string() << "', folder '" << dir.string()
                << "'";
        }
        // The next case starts from the rows as they were.
        if (c.host == c.alias)
            engine::Database::open(c.host / DatabaseFileName)->exec("DELETE FROM B_Totalen WHERE ID = 3");
    }
    qunsetenv("ZURV_ALIASES");
    // This test does not set this variable itself; it is cleared too, so that no value of it
    // reaches later tests in the process.
    qunsetenv("ZURV_HOST_DATABASE");
}

}  // namespace
}  // namespace woning::host
