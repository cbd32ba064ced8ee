// The host's client list window: which declarant buttons a client offers and which host totals
// it shows. The module itself is not loaded here (see ModuleCallTest.cpp).
#include "engine/Database.h"
#include "host/ClientListModel.h"
#include "host/HostWindow.h"
#include "host/ModuleLoader.h"
#include "host/schema/Schema.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace woning::host {
namespace {

using engine::Value;

struct ClientWindow : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        db = engine::Database::open(initDatabase(tmp.path().toStdString(), true));
    }
    QString label(const char* name) const { return window->findChild<QLabel*>(name)->text(); }
    bool enabled(const char* button) const { return window->findChild<QPushButton*>(button)->isEnabled(); }
    QTemporaryDir tmp;
    std::shared_ptr<engine::Database> db;
    ModuleLoader loader{QStringLiteral("/nergens/libWoning.so")};
    std::unique_ptr<HostWindow> window;
};

TEST_F(ClientWindow, OffersThePartnerOnlyForAClientWithAFiscalPartner) {
    window = std::make_unique<HostWindow>(db, loader);
    const struct {
        std::int64_t client;
        bool partner;
    } cases[] = {{1, true}, {2, false}, {3, true}, {4, false}};  // client 4 names a partner, but not a fiscal one
    for (const auto& c : cases) {
        ASSERT_TRUE(window->selectClient(c.client));
        EXPECT_TRUE(enabled("declarantButton")) << c.client;
        EXPECT_EQ(enabled("partnerButton"), c.partner) << c.client;
    }
}

TEST_F(ClientWindow, ShowsTheHostTotalsOfTheSelectedClient) {
    db->exec("UPDATE B_Totalen SET WONING = 2500.5, Aftrek_EWschuld = -1200 WHERE ID = 1");
    window = std::make_unique<HostWindow>(db, loader);
    ASSERT_TRUE(window->selectClient(1));
    EXPECT_EQ(label("declarantWoning"), "2.500");
    EXPECT_EQ(label("declarantAftrek"), "-1.200");
    EXPECT_EQ(label("partnerWoning"), "0");
    EXPECT_EQ(label("partnerAftrek"), "0");
    EXPECT_TRUE(label("totalsTitle").contains("Jansen, J.P."));

    ASSERT_TRUE(window->selectClient(2));
    EXPECT_EQ(label("declarantWoning"), "geen rij");
    EXPECT_EQ(label("partnerWoning"), "geen rij");
}

TEST_F(ClientWindow, ReadsAManyClientTableInPages) {
    seedBulkClients(*db, 2 * ClientListModel::PageSize + 10, 0, 0);
    window = std::make_unique<HostWindow>(db, loader);
    auto* model = qobject_cast<ClientListModel*>(window->findChild<QTableView*>("clients")->model());
    ASSERT_NE(model, nullptr);
    const int total = 2 * ClientListModel::PageSize + 14;  // the four demo clients first
    EXPECT_LT(model->rowCount(), total);
    while (model->canFetchMore({})) model->fetchMore({});
    EXPECT_EQ(model->rowCount(), total);
    EXPECT_EQ(model->clientAt(model->rowCount() - 1)->name,
              "Klant " + std::to_string(2 * ClientListModel::PageSize + 10));
    EXPECT_TRUE(window->selectClient(total));
}

TEST(ModuleLoader, ResolvesGetWoningOfTheModuleAndNamesWhatFailed) {
    ModuleLoader module{QStringLiteral(WONING_LIBRARY_PATH)};
    EXPECT_TRUE(module.load()) << module.errorString().toStdString();
    EXPECT_TRUE(module.isLoaded());

    ModuleLoader missing{QStringLiteral("/nergens/libWoning.so")};
    EXPECT_FALSE(missing.load());
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_TRUE(missing.errorString().contains("/nergens/libWoning.so")) << missing.errorString().toStdString();
}

TEST(ModuleLoader, TakesTheLibraryFromTheEnvironmentWhenSet) {
    qputenv("ZURV_WONING_LIBRARY", "/elders/libWoning.so");
    EXPECT_EQ(ModuleLoader::defaultLibraryPath(), "/elders/libWoning.so");
    qputenv("ZURV_WONING_LIBRARY", "");
    EXPECT_TRUE(ModuleLoader::defaultLibraryPath().endsWith("Woning.so"));
    qunsetenv("ZURV_WONING_LIBRARY");
}

}  // namespace
}  // namespace woning::host
