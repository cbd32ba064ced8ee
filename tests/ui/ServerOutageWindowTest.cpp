// The window against an office server whose processes stop answering: one tab click is one wait
// and one message, the typed value stays, and once the server goes on the next click saves it.
#include "HoofdFixture.h"
#include "engine/Database.h"
#include "engine/Session.h"
#include "host/schema/Schema.h"
#include "support/Backends.h"
#include "ui/PageControl.h"
#include "ui/PageTabBar.h"

#include <fstream>

namespace woning::testing {
namespace {

class ServerOutageWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        WONING_REQUIRE_BACKEND(Backend::Postgres);
        ASSERT_TRUE(cluster.running());
        // Short limits, so that the wait ends soon (the module's own are longer).
        std::ofstream(db.alias().aliasesFile()) << "[" << TempAlias::Alias << "]\nDRIVER=postgresql\nDSN="
                                                << cluster.dsn()
                                                << " connect_timeout=2 options='-c statement_timeout=500'\n";
        engine::Session::instance().reset();
        auto server = engine::Session::instance().database(TempAlias::Alias);
        host::createSuiteSchema(*server);
        host::seedLandcodes(*server);
        host::seedDemoClients(*server);
    }
    void clickTab(int index) {
        auto* tabs = static_cast<ui::PageTabBar*>(shown->control<ui::PageControl>("PageControl1")->tabBar());
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        QCoreApplication::processEvents();
    }
    std::string storedDescriptions() {
        auto st = engine::Session::instance().database(TempAlias::Alias)->prepare(
            "SELECT string_agg(omschrijving, '|' ORDER BY omschrijving) FROM woning WHERE id = 1");
        return st.step() ? std::get<std::string>(st.column(0)) : std::string();
    }

    PrivateCluster cluster;
    SuiteDatabase db;
    std::unique_ptr<ShownHoofd> shown;
};

TEST_F(ServerOutageWindowTest, OneClickIsOneMessageAndTheTypedValueIsSavedOnceTheServerIsBack) {
    shown = std::make_unique<ShownHoofd>(1);
    ASSERT_TRUE(shown->active);
    // The data module's messages go through the window's, as in a call of the module.
    shown->window->setDialogs(&shown->dialogs);
    QCoreApplication::processEvents();
    shown->dialogs.clear();
    engine::Dataset& dwellings = shown->dataModule->Tbl_WoningInkomsten;
    dwellings.last();
    dwellings.edit();
    dwellings.fieldByName("OMSCHRIJVING").setText("Lindelaan 5");

    cluster.freeze();
    clickTab(1);
    cluster.thaw();
    ASSERT_EQ(shown->dialogs.messages.size(), 1u) << ::testing::PrintToString(shown->dialogs.texts());
    EXPECT_NE(shown->dialogs.texts()[0].find("antwoordt niet"), std::string::npos) << shown->dialogs.texts()[0];
    EXPECT_TRUE(dwellings.isEditing());
    EXPECT_EQ(dwellings.fieldByName("OMSCHRIJVING").asText(), "Lindelaan 5");

    shown->dialogs.clear();
    clickTab(0);
    EXPECT_EQ(shown->dialogs.texts(), std::vector<std::string>{});
    EXPECT_NE(storedDescriptions().find("Lindelaan 5"), std::string::npos) << storedDescriptions();
}

}  // namespace
}  // namespace woning::testing
