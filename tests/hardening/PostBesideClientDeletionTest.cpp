// A desk's post and another desk's deletion of the same client on a server, each held open while
// the other starts. Whichever goes first, the client is left with no rows at all: a deletion that
// commits first makes the post wait and then refuse with the one message naming the client, and
// a post that is under way makes the deletion wait and then remove the posted row with the rest.
#include "engine/Database.h"
#include "entry/FlowFixture.h"
#include "host/ClientEdit.h"
#include "support/Backends.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace woning::testing {
namespace {

using engine::Value;

constexpr const char* ClientTables[] = {"Woning", "Woningaftr", "Woningalg", "TotWoning", "B_Totalen", "P_Totalen"};

class PostBesideClientDeletion : public FlowFixture {
protected:
    PostBesideClientDeletion() : FlowFixture(Backend::Postgres) {}
    void SetUp() override {
        WONING_REQUIRE_BACKEND(Backend::Postgres);
        client = db.addClient("Jansen, J.P.", "Jansen-de Vries, A.", true);
        db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 50, 50)", {key()});
        deletion = db.alias().otherProgram();
        watcher = db.alias().otherProgram();
        // A wait is ended by the test, never by a lock limit running out on a busy machine.
        for (engine::Database* connection : {db.database().get(), deletion.get()})
            connection->keepSessionSetting("lock_timeout", "600000");
        openFor(client);
        ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
    }

    Value key() const { return Value(std::int64_t{client}); }
    std::int64_t pidOf(engine::Database& connection) {
        auto st = connection.prepare("SELECT pg_backend_pid()");
        st.step();
        return std::get<std::int64_t>(st.column(0));
    }
    // Watchdog, not a measurement: polls until the connection waits for a lock or done is set.
    bool waitsForALock(std::int64_t pid, const std::atomic<bool>& done = std::atomic<bool>(false)) {
        auto waiting = watcher->prepare("SELECT count(*) FROM pg_locks WHERE pid = ? AND NOT granted");
        for (int poll = 0; poll < 6000 && !done; ++poll) {
            {
                engine::Statement::ResetGuard use(waiting);
                waiting.bind(1, Value(pid));
                waiting.step();
                if (std::get<std::int64_t>(waiting.column(0)) > 0) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void typeDwelling() {
        dm().Tbl_WoningInkomsten.append();
        dm().Tbl_WoningInkomsten.fieldByName("CAT").setInteger(1);
        dm().Tbl_WoningInkomsten.fieldByName("OMSCHRIJVING").setText("Kerkstraat 12");
        dm().Tbl_WoningInkomsten.fieldByName("WOZ").setInteger(300000);
    }
    std::int64_t count(const std::string& table) {
        auto st = watcher->prepare("SELECT count(*) FROM " + table + " WHERE ID = ?");
        st.bind(1, key());
        st.step();
        return std::get<std::int64_t>(st.column(0));
    }

    int client = 0;
    std::shared_ptr<engine::Database> deletion;
    std::shared_ptr<engine::Database> watcher;
};

// The deletion has removed the client's rows and its own row but not yet committed when the
// desk posts a dwelling: the post waits for it, then finds the client gone.
TEST_F(PostBesideClientDeletion, APostWhileADeletionIsUnderWayWaitsAndIsRefused) {
    deletion->exec("BEGIN");
    deletion->exec("SELECT 1 FROM Belplichtige WHERE ID = " + std::to_string(client) + " FOR UPDATE");
    for (const char* table : ClientTables)
        deletion->exec(std::string("DELETE FROM ") + table + " WHERE ID = " + std::to_string(client));
    deletion->exec("DELETE FROM Belplichtige WHERE ID = " + std::to_string(client));

    typeDwelling();
    const std::int64_t desk = pidOf(*db.database());
    std::atomic<bool> posted = false;
    std::optional<std::string> refusal;
    std::thread post([&] {
        try {
            dm().Tbl_WoningInkomsten.post();
        } catch (const std::exception& e) {
            refusal = e.what();
        }
        posted = true;
    });
    const bool waited = waitsForALock(desk, posted);
    deletion->exec("COMMIT");
    post.join();

    EXPECT_TRUE(waited) << "the post did not wait for the deletion";
    ASSERT_TRUE(refusal) << "the post was stored for a deleted client";
    EXPECT_NE(refusal->find("Cliënt " + std::to_string(client) +
                            " (Jansen, J.P.) is intussen door een andere "
                            "gebruiker of een ander programma verwijderd"),
              std::string::npos)
        << *refusal;
    EXPECT_EQ(count("Woning"), 0);
    EXPECT_TRUE(dm().Tbl_WoningInkomsten.isEditing()) << "what was typed is kept on screen";
}

// The desk's post has found the client and is about to write when zurv-host's deletion starts:
// the deletion waits for the post, then removes the posted row with the client's other rows.
TEST_F(PostBesideClientDeletion, ADeletionWhileAPostIsUnderWayWaitsAndRemovesThePostedRow) {
    typeDwelling();
    const std::int64_t deleter = pidOf(*deletion);
    std::atomic<bool> deleted = false;
    std::optional<bool> found;
    std::thread remove;
    bool waited = false;
    // The step between the post's check and its write: the deletion starts there.
    auto check = dm().Tbl_WoningInkomsten.beforePost;
    dm().Tbl_WoningInkomsten.beforePost = [&](engine::Dataset& dataset) {
        check(dataset);
        remove = std::thread([&] {
            found = host::deleteClient(*deletion, client);
            deleted = true;
        });
        waited = waitsForALock(deleter, deleted);
    };
    dm().Tbl_WoningInkomsten.post();
    remove.join();

    EXPECT_TRUE(waited) << "the deletion did not wait for the post";
    EXPECT_EQ(found, std::optional<bool>(true));
    for (const char* table :
         {"Woning", "Woningaftr", "Woningalg", "TotWoning", "B_Totalen", "P_Totalen", "Belplichtige"})
        EXPECT_EQ(count(table), 0) << table;
}

// The close's transaction takes the client's row before any other: a deletion that starts while
// the close writes the host totals waits for the whole close, which completes without a word,
// and then removes everything; it never leaves the close refused half-way with a question.
TEST_F(PostBesideClientDeletion, ADeletionDuringTheClosesTotalsWaitsForTheClose) {
    focusOn(entry::ControlKind::DataGrid, dm().DtSrc_WoningInkomsten);
    typeDwelling();
    const std::int64_t deleter = pidOf(*deletion);
    std::atomic<bool> deleted = false;
    std::optional<bool> found;
    std::thread remove;
    bool waited = false;
    // The step after the totals runs and before the first host row is written.
    auto check = dm().Tbl_B_EindTotaal.beforePost;
    dm().Tbl_B_EindTotaal.beforePost = [&](engine::Dataset& dataset) {
        if (!remove.joinable()) {
            remove = std::thread([&] {
                try {
                    found = host::deleteClient(*deletion, client);
                } catch (const std::exception& e) {
                    ADD_FAILURE() << "the deletion failed: " << e.what();
                }
                deleted = true;
            });
            waited = waitsForALock(deleter, deleted);
        }
        check(dataset);
    };
    view.closeWindow();
    if (remove.joinable()) remove.join();

    EXPECT_TRUE(closed);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
    EXPECT_TRUE(view.errors.empty()) << view.errors.front();
    EXPECT_TRUE(waited) << "the deletion did not wait for the close";
    EXPECT_EQ(found, std::optional<bool>(true));
    for (const char* table : {"Woning", "Woningaftr", "Woningalg", "TotWoning", "B_Totalen", "P_Totalen", "Belplichtige"})
        EXPECT_EQ(count(table), 0) << table;
}

}  // namespace
}  // namespace woning::testing
