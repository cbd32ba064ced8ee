// Closing the window while the office server is away and after it is back: every message says
// what happened (no question from a table that could not be read, no claim that typing was kept
// where it was not), and once the server is back the close completes with what was typed.
#include "FlowFixture.h"
#include "engine/Database.h"
#include "engine/Session.h"
#include "host/schema/Schema.h"
#include "support/Backends.h"

#include <fstream>
#include <string>
#include <vector>

namespace woning::testing {
namespace {

class OutageClosingTest : public FlowFixture {
protected:
    void SetUp() override {
        WONING_REQUIRE_BACKEND(Backend::Postgres);
        ASSERT_TRUE(cluster.running());
        std::ofstream(db.alias().aliasesFile()) << "[" << TempAlias::Alias << "]\nDRIVER=postgresql\nDSN="
                                                << cluster.dsn() << " connect_timeout=2\n";
        engine::Session::instance().reset();
        auto server = engine::Session::instance().database(TempAlias::Alias);
        host::createSuiteSchema(*server);
        host::seedLandcodes(*server);
        host::seedDemoClients(*server);
    }
    // A count as text, read on the session's connection.
    std::string stored(const std::string& sql) {
        auto st = engine::Session::instance().database(TempAlias::Alias)->prepare(sql);
        return st.step() ? std::get<std::string>(st.column(0)) : std::string("(geen rij)");
    }
    std::vector<std::string> everyMessage() {
        std::vector<std::string> all = dialogs.texts();
        all.insert(all.end(), view.errors.begin(), view.errors.end());
        dialogs.clear();
        view.errors.clear();
        return all;
    }
    PrivateCluster cluster;
};

TEST_F(OutageClosingTest, EveryMessageIsTrueAndTheCloseCompletesOnceTheServerIsBack) {
    const struct {
        const char* name;
        bool backBeforeTheCloseQuery;  // the user started the server before answering the dialogs
    } cases[] = {{"server back before the close query", true}, {"server still away at the first close", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openFor(1);
        ASSERT_EQ(stored("SELECT count(*)::text FROM woningalg WHERE id = 1 AND aandeelbelpl = 50"), "1");
        everyMessage();
        auto& dwellings = dm().Tbl_WoningInkomsten;
        dwellings.edit();
        const std::string typed = std::string("Lindelaan ") + (c.backBeforeTheCloseQuery ? "7" : "8");
        dwellings.fieldByName("OMSCHRIJVING").setText(typed);

        cluster.pause();
        saving->saveAll();
        saving->saveAll();
        focusOn(entry::ControlKind::DataGrid, dm().DtSrc_WoningInkomsten);
        saving->systemCommand();
        if (c.backBeforeTheCloseQuery) cluster.resume();
        // Asked whether to close without the row the server could not take, the user stays.
        if (!c.backBeforeTheCloseQuery) dialogs.answer(false);
        view.closeWindow();
        if (!c.backBeforeTheCloseQuery) {
            EXPECT_FALSE(closed) << "closed without the server";
            cluster.resume();
            for (const std::string& message : everyMessage())
                EXPECT_NE(message.find("PostgreSQL-server"), std::string::npos) << message;
            view.closeWindow();
        }
        EXPECT_TRUE(closed);
        for (const std::string& message : everyMessage()) {
            EXPECT_NE(message.find("PostgreSQL-server"), std::string::npos) << message;
            EXPECT_EQ(message.find("bewaard"), std::string::npos) << message;
        }
        EXPECT_EQ(dwellings.state(), engine::DatasetState::Inactive);
        EXPECT_EQ(stored("SELECT count(*)::text FROM woning WHERE id = 1 AND omschrijving = '" + typed + "'"), "1");
        EXPECT_EQ(stored("SELECT count(*)::text FROM b_totalen WHERE id = 1 AND woning IS NOT NULL"), "1");
    }
}

}  // namespace
}  // namespace woning::testing
