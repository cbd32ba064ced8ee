// Several desks on one database: each post writes only over the row as its dataset read it, so
// no desk silently overwrites what another wrote or deleted since; desks on different rows and
// different clients never get in each other's way.
#include "engine/Errors.h"
#include "engine/Session.h"
#include "support/EngineTables.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

namespace woning::engine {
namespace {

using testing::Backend;
using testing::TempAlias;

// Runs work in a second process, a desk of its own with its own connection (the session leaves
// the connections it inherited), and tells whether it finished without an error.
bool atAnotherDesk(const std::function<void()>& work) {
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 0;
        try {
            work();
        } catch (...) {
            code = 1;
        }
        _exit(code);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Goes to the dwelling of `cat` of client `id`.
bool goToRow(Dataset& ds, std::int64_t id, double cat) {
    for (ds.first(); !ds.eof(); ds.next())
        if (ds.fieldByName("ID").asInteger() == id && ds.fieldByName("CAT").asFloat() == cat) return true;
    return false;
}

// The other desk: opens the dwellings, goes to the row of `cat` of client `id`, types a
// description and posts.
void postDescriptionElsewhere(std::int64_t id, double cat, const std::string& description) {
    Dataset ds("Tbl_WoningInkomsten");
    testing::openDwellings(ds);
    ds.setIndexName("Index_Woning");
    if (!goToRow(ds, id, cat)) throw ModuleError("row not found");
    ds.edit();
    ds.fieldByName("OMSCHRIJVING").setText(description);
    ds.post();
}

// The other desk: deletes the dwelling of `cat` of client `id`.
void deleteRowElsewhere(std::int64_t id, double cat) {
    Dataset other("Tbl_WoningInkomsten");
    testing::openDwellings(other);
    other.setIndexName("Index_Woning");
    if (!goToRow(other, id, cat)) throw ModuleError("row not found");
    other.deleteRecord();
}

class WorkstationsTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        WONING_REQUIRE_BACKEND(GetParam());
        testing::createClientTables(alias);
        testing::openDwellings(ds);
        ds.setIndexName("Index_Woning");
    }

    // This desk starts editing client 1's first dwelling and types a WOZ value.
    void startTypingOnTheFirstRow() {
        ASSERT_TRUE(goToRow(ds, 1, 1));
        ds.edit();
        ds.fieldByName("WOZ").setText("275000");
    }

    std::string stored(const std::string& column, std::int64_t id, double cat) {
        Statement st = alias.database()->prepare("SELECT " + column + " FROM Woning WHERE ID = ?1 AND CAT = ?2");
        st.bind(1, Value(id));
        st.bind(2, Value(cat));
        if (!st.step()) return "<geen rij>";
        const Value v = st.column(0);
        if (const auto* text = std::get_if<std::string>(&v)) return *text;
        const Value amount = coerceToKind(v, FieldKind::Money);
        return isNull(amount) ? "<leeg>" : std::to_string(std::get<Currency>(amount).roundedWhole());
    }

    TempAlias alias{GetParam()};
    Dataset ds{"Tbl_WoningInkomsten"};
};

TEST_P(WorkstationsTest, APostOfARowAnotherDeskChangedIsRefusedAndLosesNothing) {
    startTypingOnTheFirstRow();
    ASSERT_TRUE(atAnotherDesk([] { postDescriptionElsewhere(1, 1, "Dorpsstraat 1a"); }));

    try {
        ds.post();
        FAIL() << "the post overwrote the other desk's change";
    } catch (const RowChangedError& e) {
        EXPECT_NE(std::string(e.what()).find("intussen door een andere gebruiker of een ander programma gewijzigd"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(ds.state(), DatasetState::Edit);
    EXPECT_EQ(ds.fieldByName("WOZ").asText(), "275000") << "what this desk typed stays on screen";
    EXPECT_EQ(stored("OMSCHRIJVING", 1, 1), "Dorpsstraat 1a") << "the other desk's change is kept";
    EXPECT_EQ(stored("WOZ", 1, 1), "250000");

    // The user refreshes and types again: now both changes are stored.
    ds.cancel();
    ds.refresh();
    ds.edit();
    ds.fieldByName("WOZ").setText("275000");
    ds.post();
    EXPECT_EQ(stored("OMSCHRIJVING", 1, 1), "Dorpsstraat 1a");
    EXPECT_EQ(stored("WOZ", 1, 1), "275000");
}

TEST_P(WorkstationsTest, APostOfARowAnotherDeskDeletedIsRefused) {
    startTypingOnTheFirstRow();
    ASSERT_TRUE(atAnotherDesk([] { deleteRowElsewhere(1, 1); }));
    EXPECT_THROW(ds.post(), RowChangedError);
    EXPECT_EQ(ds.state(), DatasetState::Edit);
    EXPECT_EQ(ds.fieldByName("WOZ").asText(), "275000");
    EXPECT_EQ(stored("WOZ", 1, 1), "<geen rij>") << "the post did not bring the deleted row back";
}

// Whether the edit or the post finds the row gone, it is the one refusal, so that the window asks
// the same question about it either way.
TEST_P(WorkstationsTest, AnEditOfARowAnotherDeskDeletedIsRefusedAsAPostIs) {
    ASSERT_TRUE(goToRow(ds, 1, 1));
    ASSERT_TRUE(atAnotherDesk([] { deleteRowElsewhere(1, 1); }));
    try {
        ds.edit();
        FAIL() << "an edit of a row that is gone started";
    } catch (const RowChangedError& e) {
        EXPECT_TRUE(e.removed());
        EXPECT_STREQ(e.what(), "Het record is intussen door een ander programma verwijderd (tabel Woning)");
    }
    EXPECT_EQ(ds.state(), DatasetState::Browse);
}

// The dataset still shows the row as it read it when another desk changes it: an edit starts
// from what is stored now, so the other desk's change is kept and this desk's post goes through.
TEST_P(WorkstationsTest, AnEditStartsFromTheRowAsAnotherDeskStoredIt) {
    ASSERT_TRUE(goToRow(ds, 1, 1));
    const std::string shown = ds.fieldByName("OMSCHRIJVING").asText();
    ASSERT_TRUE(atAnotherDesk([] { postDescriptionElsewhere(1, 1, "Dorpsstraat 1a"); }));
    ASSERT_EQ(ds.fieldByName("OMSCHRIJVING").asText(), shown) << "the dataset has not read the row again by itself";

    ds.edit();
    EXPECT_EQ(ds.fieldByName("OMSCHRIJVING").asText(), "Dorpsstraat 1a");
    ds.fieldByName("WOZ").setText("275000");
    ASSERT_NO_THROW(ds.post());
    EXPECT_EQ(stored("OMSCHRIJVING", 1, 1), "Dorpsstraat 1a");
    EXPECT_EQ(stored("WOZ", 1, 1), "275000");
}

// This desk still shows the row as it read it and deletes it after the question; another desk
// changed or deleted it meanwhile. Nothing of the other desk's work is lost, and the dataset
// shows the row as it is stored now, so a second delete is about what would really go.
TEST_P(WorkstationsTest, ADeleteOfARowAnotherDeskChangedOrDeletedIsRefused) {
    const struct {
        const char* name;
        double cat;  // of client 1's row both desks are on
        std::function<void()> otherDesk;
        const char* message;
        const char* woz;  // stored for the row after the refusal
    } cases[] = {
        {"changed", 1, [] { postDescriptionElsewhere(1, 1, "Dorpsstraat 1a"); },
         "intussen door een andere gebruiker of een ander programma gewijzigd (tabel Woning). Het is niet verwijderd",
         "250000"},
        {"deleted", 2, [] { deleteRowElsewhere(1, 2); },
         "intussen door een ander programma verwijderd (tabel Woning)", "<geen rij>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(goToRow(ds, 1, c.cat));
        const int rows = ds.recordCount();
        ASSERT_TRUE(atAnotherDesk(c.otherDesk));
        int deletes = 0;
        ds.afterDelete = [&deletes](Dataset&) { ++deletes; };
        try {
            ds.deleteRecord();
            ADD_FAILURE() << "the delete went over the other desk's work";
        } catch (const RowChangedError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        ds.afterDelete = nullptr;
        EXPECT_EQ(deletes, 0);
        EXPECT_EQ(ds.state(), DatasetState::Browse);
        EXPECT_EQ(stored("WOZ", 1, c.cat), c.woz);
        EXPECT_EQ(stored("WOZ", 2, 1), "180000") << "no other row was deleted in its place";
        if (c.cat == 1) {
            EXPECT_EQ(ds.fieldByName("OMSCHRIJVING").asText(), "Dorpsstraat 1a") << "the row as stored now";
            EXPECT_EQ(ds.recordCount(), rows);
            ds.deleteRecord();
            EXPECT_EQ(stored("WOZ", 1, 1), "<geen rij>") << "a delete of the row as shown now goes through";
        } else {
            EXPECT_EQ(ds.recordCount(), rows - 1);
        }
    }
}

TEST_P(WorkstationsTest, DesksOnDifferentRowsOrClientsKeepBothChanges) {
    const struct {
        const char* name;
        std::int64_t id;
        double cat;
        const char* description;
    } others[] = {{"another row of the same client", 1, 2, "Molen 3a"}, {"another client", 2, 1, "Kade 9a"}};
    for (const auto& other : others) {
        startTypingOnTheFirstRow();
        const std::string description = other.description;
        ASSERT_TRUE(atAnotherDesk([&] { postDescriptionElsewhere(other.id, other.cat, description); })) << other.name;
        ds.post();
        EXPECT_EQ(stored("WOZ", 1, 1), "275000") << other.name;
        EXPECT_EQ(stored("OMSCHRIJVING", other.id, other.cat), description) << other.name;
        ds.edit();
        ds.fieldByName("WOZ").setText("250000");
        ds.post();
    }
}

WONING_ON_BOTH_BACKENDS(WorkstationsTest);

// On a server a desk locks only the rows it writes: while another desk's transaction holds a
// row of client 2, this desk's post of client 1 goes through at once (on SQLite one writer holds
// the whole file, and a post waits for the busy timeout instead).
TEST(ServerWorkstationsTest, ADeskHoldingAnotherClientsRowDoesNotHoldUpAPost) {
    WONING_REQUIRE_BACKEND(Backend::Postgres);
    TempAlias alias(Backend::Postgres);
    testing::createClientTables(alias);
    Dataset ds("Tbl_WoningInkomsten");
    testing::openDwellings(ds);
    auto other = alias.otherProgram();
    other->exec("BEGIN");
    other->exec("UPDATE Woning SET OMSCHRIJVING = 'bezig' WHERE ID = 2");
    ds.edit();
    ds.fieldByName("OMSCHRIJVING").setText("Dorpsstraat 1b");
    EXPECT_NO_THROW(ds.post());
    other->exec("COMMIT");
    EXPECT_EQ(
        std::get<std::string>(testing::sqlValue(*alias.database(), "SELECT OMSCHRIJVING FROM Woning WHERE ID = 2")),
        "bezig");
}

// A server that goes away under an open session: the post fails with a message that says so, the
// typed values stay, and once the server is back the same post succeeds on a new connection.
TEST(ServerWorkstationsTest, AServerThatGoesAwayMidSessionKeepsTheTypedValuesUntilItIsBack) {
    WONING_REQUIRE_BACKEND(Backend::Postgres);
    testing::PrivateCluster cluster;
    ASSERT_TRUE(cluster.running());
    TempAlias alias(Backend::Sqlite);
    {
        std::ofstream ini(alias.aliasesFile());
        ini << "[" << TempAlias::Alias << "]\nDRIVER=postgresql\nDSN=" << cluster.dsn() << "\n";
    }
    Session::instance().reset();
    auto db = Session::instance().database(TempAlias::Alias);
    db->exec(
        "CREATE TABLE Belplichtige (ID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, CORRESP_NAAM varchar(30));"
        "INSERT INTO Belplichtige (CORRESP_NAAM) VALUES ('Jansen')");
    Dataset clients("Tbl_Belastingplichtige");
    testing::openClients(clients);
    clients.edit();
    clients.fieldByName("CORRESP_NAAM").setText("Jansen-Smit");

    cluster.pause();
    try {
        clients.post();
        FAIL() << "a post without a server succeeded";
    } catch (const EngineError& e) {
        EXPECT_NE(std::string(e.what()).find("PostgreSQL-server"), std::string::npos) << e.what();
        // The closed session is found before the post is sent; connecting anew is what fails.
        EXPECT_NE(std::string(e.what()).find("niet bereikbaar"), std::string::npos) << e.what();
        EXPECT_NE(e.sqliteCode(), 0) << "a failure of the database as a whole, not of the row's data";
    }
    EXPECT_EQ(clients.state(), DatasetState::Edit);
    EXPECT_EQ(clients.fieldByName("CORRESP_NAAM").asText(), "Jansen-Smit");

    cluster.resume();
    clients.post();
    EXPECT_EQ(std::get<std::string>(testing::sqlValue(*db, "SELECT CORRESP_NAAM FROM Belplichtige")), "Jansen-Smit");
}

}  // namespace
}  // namespace woning::engine
