// The host calling the real module: the window opens modally, is closed as a user would, and the
// host totals the module writes at close show in the host's panel; the host's own fields survive.
#include "engine/Database.h"
#include "host/HostTotals.h"
#include "host/HostWindow.h"
#include "host/ModuleLoader.h"
#include "host/schema/Schema.h"
#include "qtsupport/ModalCloser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace woning::host {
namespace {

using engine::Value;
using testing::ModalCloser;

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
        EXPECT_NE(status.find("B_Totalen " + formatTotal(engine::Currency::fromDouble(
                                                 number("SELECT WONING FROM B_Totalen WHERE ID = ?", 1)))),
                  std::string::npos)
            << status;
        EXPECT_EQ(status.find("GetWoning"), std::string::npos) << status;
    }
}

TEST_F(ModuleCall, CreatesTheHostTotalsOfAClientThatHadNone) {
    ASSERT_TRUE(window->selectClient(3));
    ASSERT_EQ(window->findChild<QLabel*>("declarantWoning")->text(), "geen rij");
    ModalCloser closer;
    window->openModule(HostWindow::Declarant::Belastingplichtige);
    ASSERT_FALSE(closer.timedOut());
    for (const char* table :
         {"SELECT COUNT(*) FROM B_Totalen WHERE ID = ?", "SELECT COUNT(*) FROM P_Totalen WHERE ID = ?",
          "SELECT COUNT(*) FROM TotWoning WHERE ID = ?"})
        EXPECT_EQ(number(table, 3), 1.0) << table;
    EXPECT_NE(window->findChild<QLabel*>("declarantWoning")->text(), "geen rij");
}

}  // namespace
}  // namespace woning::host
