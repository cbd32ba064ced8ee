// The host's client search: the statement each database answers it with finds exactly the clients
// a plain reading of every row finds, and the trigram index stays in step with the client table.
#include "engine/Database.h"
#include "engine/Transaction.h"
#include "host/ClientList.h"
#include "host/ClientSearch.h"
#include "host/schema/Schema.h"
#include "support/Backends.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace woning::host {
namespace {

namespace fs = std::filesystem;
using engine::Value;
using testing::Backend;

constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Min = std::numeric_limits<std::int64_t>::min();

// Whether the decimal text of id starts with prefix, as SQLite's CAST(ID AS TEXT) writes it.
bool textStartsWith(std::int64_t id, const std::string& prefix) { return std::to_string(id).rfind(prefix, 0) == 0; }

bool inRanges(std::int64_t id, const std::vector<std::pair<std::int64_t, std::int64_t>>& ranges) {
    for (const auto& [low, high] : ranges)
        if (low <= id && id <= high) return true;
    return false;
}

TEST(ClientSearch, IdRangesHoldExactlyTheIdsWhoseTextStartsWithTheDigits) {
    const std::int64_t ids[] = {0,    1,     5,   9,   10,  50,   59,    60,  123, 1234, 12'345'678'901'234,
                                Max,  Max - 1, 922'337'203'685'477'580, 922'337'203'685'477'581, -1, -5, -50, -59,
                                -60,  Min,   Min + 1, -922'337'203'685'477'580, 99, 100, 999'999'999'999'999'999};
    const char* prefixes[] = {"0",   "5",   "9",  "92", "922337203685477580", "9223372036854775807",
                              "9223372036854775808", "-",  "-5", "-9223372036854775808", "-9223372036854775809",
                              "-0",  "007", "1a", "12", "99", "999999999999999999", "1234567890123456789012", "+5"};
    for (const std::string prefix : prefixes) {
        const auto ranges = idPrefixRanges(prefix);
        for (const std::int64_t id : ids)
            EXPECT_EQ(inRanges(id, ranges), textStartsWith(id, prefix)) << "ID " << id << ", begin '" << prefix << "'";
    }
}

// Every client as a plain reading of the table sees it, the names folded both ways once.
struct ScannedClient {
    std::int64_t id;
    std::vector<QString> asciiFolded;
    std::vector<QString> caseFolded;
};

QString asciiFold(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return out;
}

std::vector<ScannedClient> scanEveryClient(engine::Database& db) {
    std::vector<ScannedClient> clients;
    auto all = db.prepare("SELECT ID, CORRESP_NAAM, P_NAAM FROM Belplichtige ORDER BY ID");
    while (all.step()) {
        ScannedClient client{std::get<std::int64_t>(all.column(0)), {}, {}};
        for (int column = 1; column <= 2; ++column) {
            const Value name = all.column(column);
            if (const auto* text = std::get_if<std::string>(&name)) {
                client.asciiFolded.push_back(asciiFold(QString::fromStdString(*text)));
                client.caseFolded.push_back(QString::fromStdString(*text).toCaseFolded());
            }
        }
        clients.push_back(std::move(client));
    }
    return clients;
}

// The clients whose name or partner's name holds search (folded as the index folds case, or A to
// Z only), or whose ID starts with it: what readClients must find.
std::vector<std::int64_t> plainScan(const std::vector<ScannedClient>& clients, const std::string& search,
                                    bool foldBeyondAscii) {
    const QString needle =
        foldBeyondAscii ? QString::fromStdString(search).toCaseFolded() : asciiFold(QString::fromStdString(search));
    std::vector<std::int64_t> ids;
    for (const ScannedClient& client : clients) {
        bool match = search.empty() || textStartsWith(client.id, search);
        for (const QString& name : foldBeyondAscii ? client.caseFolded : client.asciiFolded)
            match = match || name.contains(needle);
        if (match) ids.push_back(client.id);
    }
    return ids;
}

// Every match, page by page as the list reads them.
std::vector<std::int64_t> everyPage(engine::Database& db, const std::string& search, int pageSize) {
    std::vector<std::int64_t> ids;
    std::int64_t after = Min;
    for (;;) {
        const auto page = readClients(db, after, pageSize, search);
        for (const ClientRow& row : page) ids.push_back(row.id);
        if (static_cast<int>(page.size()) < pageSize) return ids;
        after = page.back().id;
    }
}

// The same read upward from the end, as a list shown from a client further down reads the rows
// before it.
std::vector<std::int64_t> everyPageBackward(engine::Database& db, const std::string& search, int pageSize) {
    std::vector<std::int64_t> ids;
    std::int64_t before = Max;
    for (;;) {
        const auto page = readClientsBefore(db, before, pageSize, search);
        for (auto row = page.rbegin(); row != page.rend(); ++row) ids.insert(ids.begin(), row->id);
        if (static_cast<int>(page.size()) < pageSize) return ids;
        before = page.front().id;
    }
}

struct ClientSearchOnBackends : ::testing::TestWithParam<Backend> {
    void SetUp() override {
        WONING_REQUIRE_BACKEND(GetParam());
        if (GetParam() == Backend::Postgres) {
            schema.emplace();
            initServerDatabase(schema->dsn(), false);
            db = engine::Database::connect(schema->dsn());
        } else {
            ASSERT_TRUE(tmp.isValid());
            db = engine::Database::open(initDatabase(fs::path(tmp.path().toStdString()), false));
        }
    }
    // Clients named by a pattern that repeats every 7 IDs, with accented names among them; every
    // third has a partner.
    void addClients(int count) {
        const char* names[] = {"Jansen, A.", "Ébert, Ç.", "Müller-Lüdenscheidt", "van der Berg", "100% Zeker_BV",
                               "ÉBERHARD \"Ebbe\"", "Ørsted"};
        engine::Transaction transaction(*db);
        auto add = db->prepare("INSERT INTO Belplichtige (CORRESP_NAAM, P_NAAM, FISCAAL_PARTNER) VALUES (?, ?, 'N')");
        for (int i = 0; i < count; ++i) {
            add.bind(1, Value(std::string(names[i % 7]) + " " + std::to_string(i)));
            add.bind(2, i % 3 == 0 ? Value("Partner Ébène " + std::to_string(i)) : Value());
            add.step();
            add.reset();
        }
        transaction.commit();
    }
    QTemporaryDir tmp;
    std::optional<testing::ServerSchema> schema;
    std::shared_ptr<engine::Database> db;
};

// On SQLite at the size of a large office; the server's folding of letters beyond A to Z follows
// its locale, so there only searches of plain letters, digits and signs are compared.
TEST_P(ClientSearchOnBackends, FindsWhatAPlainScanFinds) {
    const bool sqlite = GetParam() == Backend::Sqlite;
    addClients(sqlite ? 300'000 : 3'000);
    ASSERT_TRUE(hasClientSearchIndex(*db));
    struct Case {
        const char* search;
        bool plainLetters;
    };
    const Case cases[] = {{"", true},          {"jansen", true},   {"JANSEN, a", true}, {"0% z", true},
                          {"_b", true},        {"%", true},        {"x%", true},        {"\"ebbe\"", true},
                          {"12", true},        {"299999", true},   {"7", true},         {"berg 2999", true},
                          {"n", true},         {"ébert", false},   {"ÉBER", false},     {"MÜLLER", false},
                          {"ÉBÈNE", false},    {"ü", false},       {"ørs", false},      {"ÇÇ", false},
                          // One or two characters few names hold, or none: answered by the pieces.
                          {"ø", false},        {"Ø", false},       {"q", true},         {"zq", true},
                          {"\"", true},        {"h\"", true},      {"É", false},        {"%z", true}};
    const auto clients = scanEveryClient(*db);
    for (const Case& c : cases) {
        if (!sqlite && !c.plainLetters) continue;
        const std::string search = c.search;
        const bool folds = sqlite && QString::fromStdString(search).size() >= 3;
        const auto expected = plainScan(clients, search, folds);
        EXPECT_EQ(everyPage(*db, search, 256), expected) << "'" << search << "'";
        if (expected.size() < 5'000) EXPECT_EQ(everyPageBackward(*db, search, 97), expected) << "'" << search << "'";
    }
}

TEST_P(ClientSearchOnBackends, FollowsClientsAddedChangedAndDeleted) {
    addClients(20);
    db->exec("UPDATE Belplichtige SET CORRESP_NAAM = 'Smit, K.' WHERE ID = 3");
    db->exec("UPDATE Belplichtige SET P_NAAM = 'Ébert, Z.' WHERE ID = 4");
    db->exec("DELETE FROM Belplichtige WHERE ID = 9");
    db->exec("UPDATE Belplichtige SET ID = 40 WHERE ID = 16");
    db->exec("UPDATE Belplichtige SET CORRESP_NAAM = NULL WHERE ID = 11");
    const bool sqlite = GetParam() == Backend::Sqlite;
    if (sqlite) {
        // A name longer than any that is cut into pieces (a server's column holds 30 characters),
        // with what is searched for at its end.
        auto add = db->prepare("INSERT INTO Belplichtige (CORRESP_NAAM) VALUES (?)");
        add.bind(1, Value(std::string(5'000, 'a') + "Qx"));
        add.step();
        // Rows replaced, whose delete triggers SQLite leaves out: the old names' pieces stay behind.
        db->exec("INSERT OR REPLACE INTO Belplichtige (ID, CORRESP_NAAM) VALUES (5, 'Wit')");
        db->exec("UPDATE OR REPLACE Belplichtige SET ID = 6 WHERE ID = 7");
    }
    const char* searches[] = {"Smit", "jansen", "Berg 1", "Müller", "ébert, z", "Ørsted", "Lüdenscheidt 16",
                              "k.",   "z",      "qx",     "Ø",      "ü",        "wi",     "%",
                              "6",    "1",      "Eb",     "a"};
    for (const std::string search : searches) {
        if (!sqlite && QString::fromStdString(search).toLatin1() != QString::fromStdString(search).toUtf8()) continue;
        const bool folds = sqlite && QString::fromStdString(search).size() >= 3;
        EXPECT_EQ(everyPage(*db, search, 3), plainScan(scanEveryClient(*db), search, folds)) << search;
        EXPECT_EQ(everyPageBackward(*db, search, 2), plainScan(scanEveryClient(*db), search, folds)) << search;
    }
}

WONING_ON_BOTH_BACKENDS(ClientSearchOnBackends);

// A database made before the search had an index, or before searches of one or two characters
// had theirs, gets what it lacks, filled from its rows, finds what it found without, and keeps it
// in step from then on.
TEST(ClientSearch, AnOlderDatabaseGetsWhatItLacksFilledFromItsRows) {
    const char* const dropPieces =
        "DROP TRIGGER Belplichtige_Zoek_Kort_Toevoegen; DROP TRIGGER Belplichtige_Zoek_Kort_Wijzigen; "
        "DROP TRIGGER Belplichtige_Zoek_Kort_Verwijderen; DROP TABLE Belplichtige_Zoek_Kort; "
        "DROP TABLE Belplichtige_Zoek_Plaats;";
    const char* const dropTrigrams =
        "DROP TRIGGER Belplichtige_Zoek_Toevoegen; DROP TRIGGER Belplichtige_Zoek_Wijzigen; "
        "DROP TRIGGER Belplichtige_Zoek_Verwijderen; DROP TABLE Belplichtige_Zoek;";
    struct Case {
        const char* made;
        std::string drop;
        bool trigrams;  // whether it kept the trigram index
    };
    const Case cases[] = {{"before either", std::string(dropPieces) + dropTrigrams, false},
                          {"before the pieces", dropPieces, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        auto db = engine::Database::open(initDatabase(fs::path(tmp.path().toStdString()), true));
        db->exec(c.drop);
        ASSERT_FALSE(hasShortSearchIndex(*db));
        ASSERT_EQ(hasClientSearchIndex(*db), c.trigrams);
        const auto clients = scanEveryClient(*db);
        ASSERT_FALSE(clients.empty());
        const std::vector<std::string> searches = {"jansen", "e", "an", "J", ", "};
        std::vector<std::vector<std::int64_t>> before;
        for (const std::string& search : searches) before.push_back(everyPage(*db, search, 2));

        ASSERT_TRUE(ensureClientSearchIndex(*db));
        EXPECT_TRUE(hasClientSearchIndex(*db));
        EXPECT_TRUE(hasShortSearchIndex(*db));
        for (std::size_t i = 0; i < searches.size(); ++i) {
            EXPECT_EQ(everyPage(*db, searches[i], 2), before[i]) << searches[i];
            EXPECT_EQ(before[i], plainScan(clients, searches[i], false)) << searches[i];
        }
        db->exec("INSERT INTO Belplichtige (CORRESP_NAAM) VALUES ('Jansen-Vos')");
        EXPECT_EQ(everyPage(*db, "jansen", 2).size(), before[0].size() + 1);
        EXPECT_EQ(everyPage(*db, "-v", 2), plainScan(scanEveryClient(*db), "-v", false));
        EXPECT_TRUE(ensureClientSearchIndex(*db)) << "a second time changes nothing";
    }
}

// A server database made before the pieces index gets it, built from its rows, and finds what it
// found without.
TEST(ClientSearch, AServerDatabaseWithoutThePiecesGetsThem) {
    WONING_REQUIRE_BACKEND(Backend::Postgres);
    testing::ServerSchema schema;
    initServerDatabase(schema.dsn(), true);
    auto db = engine::Database::connect(schema.dsn());
    db->exec("DROP INDEX Belplichtige__Zoek_Kort; DROP FUNCTION Belplichtige_Zoek_Delen(text, text)");
    ASSERT_FALSE(hasShortSearchIndex(*db));
    const std::vector<std::string> searches = {"e", "Ja", ".", "-", "zq", "_"};
    std::vector<std::vector<std::int64_t>> before;
    for (const std::string& search : searches) before.push_back(everyPage(*db, search, 2));
    ASSERT_TRUE(ensureClientSearchIndex(*db));
    ASSERT_TRUE(hasShortSearchIndex(*db));
    for (std::size_t i = 0; i < searches.size(); ++i) {
        EXPECT_EQ(everyPage(*db, searches[i], 2), before[i]) << searches[i];
        EXPECT_EQ(before[i], plainScan(scanEveryClient(*db), searches[i], false)) << searches[i];
    }
}

}  // namespace
}  // namespace woning::host
