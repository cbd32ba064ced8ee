// zurv-host recalc: what opening and closing the module does after every dwelling row was entered
// again, for all or the given clients, without the window; failures per client, idempotence and
// what a crash in the middle of a run leaves.
#include "support/SuiteDatabase.h"

#include "data/engine/Database.h"
#include "host/HostCommands.h"
#include "host/Recalc.h"
#include "host/schema/Schema.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace woning::host {
namespace {

using engine::Value;

Value whole(std::int64_t v) { return Value(v); }
Value real(double v) { return Value(v); }
Value text(const char* s) { return Value(std::string(s)); }
const Value empty;

// Every row of every table, each value with its storage class, so that a REAL rewritten as an
// INTEGER (or a value written again in another form) shows as a change. With a condition on ID,
// only the per-client tables, restricted to the rows it selects.
std::string dump(engine::Database& db, const char* idCondition = nullptr, std::optional<std::int64_t> id = {}) {
    std::vector<std::string> tables;
    {
        auto names = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        while (names.step()) tables.push_back(std::get<std::string>(names.column(0)));
    }
    std::string out;
    for (const std::string& table : tables) {
        bool perClient = false;
        for (const auto& column : db.tableColumns(table)) perClient = perClient || column.name == "ID";
        if (idCondition && !perClient) continue;
        std::string sql = "SELECT * FROM " + engine::quoteIdentifier(table);
        if (idCondition) sql += std::string(" WHERE ") + idCondition;
        auto rows = db.prepare(sql + " ORDER BY rowid");
        if (idCondition) rows.bind(1, Value(*id));
        out += table + "\n";
        while (rows.step()) {
            for (int c = 0; c < rows.columnCount(); ++c) {
                const Value v = rows.column(c);
                if (const auto* i = std::get_if<std::int64_t>(&v)) {
                    out += "i" + std::to_string(*i);
                } else if (const auto* d = std::get_if<double>(&v)) {
                    char number[40];
                    std::snprintf(number, sizeof number, "r%.17g", *d);
                    out += number;
                } else if (const auto* s = std::get_if<std::string>(&v)) {
                    out += "t'" + *s + "'";
                } else {
                    out += "NULL";
                }
                out += '|';
            }
            out += '\n';
        }
    }
    return out;
}

struct Output {
    int exitCode = -1;
    std::string out;
    std::string err;
};

struct Recalc : ::testing::Test {
    int client(const char* name) { return suite.addClient(name); }
    void dwelling(int id, const char* label, double cat, const Value& woz, const Value& perc, const Value& van,
                  const Value& tot, const Value& forfait) {
        suite.exec("INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   {whole(id), real(cat), text(label), woz, perc, van, tot, forfait});
    }
    // A full year at 100 % of 1,500,000, stored as the earlier rule had it: 6,360 + 1.55 % of the
    // excess = 13,490; the current rule gives 6,240 + 7,130 = 13,370.
    void oldRuleDwelling(int id) {
        dwelling(id, "oud", 1, real(1'500'000), real(100), text("2013-01-01"), text("2013-12-31"), real(13'490));
    }
    void cost(int id, double cat, double saldo, double kosten) {
        suite.exec("INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, ?, 'lening', ?, ?)",
                   {whole(id), real(cat), real(saldo), real(kosten)});
    }
    double number(const char* sql, int id) { return suite.queryDouble(sql, {whole(id)}); }
    bool isNull(const char* sql, int id) { return suite.isNull(sql, {whole(id)}); }

    // The command in this process, with the output it gives.
    Output recalc(std::vector<std::int64_t> ids) {
        std::ostringstream out;
        std::ostringstream err;
        const int exitCode = recalcCommand(suite.dir(), ids, out, err);
        return {exitCode, out.str(), err.str()};
    }
    std::string dumpAll() { return dump(*suite.database()); }

    testing::SuiteDatabase suite;
};

TEST_F(Recalc, RecomputesForfaitByTheCurrentRuleAndEveryFigureThatFollowsIt) {
    const int a = client("Jansen");
    oldRuleDwelling(a);
    dwelling(a, "monument zonder periode", 2, real(300'000), real(50), empty, empty, empty);  // 900
    dwelling(a, "half jaar", 1, real(300'000), real(100), text("2013-01-01"), text("2013-06-30"), real(0));  // 892
    cost(a, 1, 200'000, 9'000);
    cost(a, 2, 10'000, 300);
    cost(a, 3, 0, 400);
    cost(a, 4, 50'000, 250);
    cost(a, 5, 999, 999);  // counts in no total
    suite.exec("INSERT INTO Woningalg (ID, KAPITAALVERZ, VERHUUR, AANDEELBELPL, AANDEELPARTNER, EW_RESERVE_EINDJAAR, "
               "BOX1_SCHULD, BOX3_SCHULD, AANKOOPPRIJS_EW_NIEUW, EW_SCHULD_NIEUW) "
               "VALUES (?, 1000, 500, 60, 40, 12345, 111, 222, 300000, 250000)",
               {whole(a)});
    suite.exec("INSERT INTO TotWoning (ID, WONINGFF_CAT1, WONINGFF, VERHUUR, ERFPACHT, AANGEVER) "
               "VALUES (?, 13490, 777, 88, 55, 'B')",
               {whole(a)});
    suite.exec("INSERT INTO B_Totalen (ID, WONING, Aftrek_EWschuld, LOON, PENSIOEN, RENTE_BOX3, GIFTEN) "
               "VALUES (?, 1, 2, 40000, 1234.56, 7, 50)",
               {whole(a)});
    // Another client, with a figure of the old rule and no totals row: left alone when not named.
    const int other = client("Pietersen");
    oldRuleDwelling(other);
    suite.exec("INSERT INTO B_Totalen (ID, LOON) VALUES (?, 30000)", {whole(other)});
    const std::string othersBefore = dump(*suite.database(), "ID IS NOT ?", a);

    const Output result = recalc({a});
    ASSERT_EQ(result.exitCode, ExitOk) << result.err;

    EXPECT_EQ(number("SELECT FORFAIT FROM Woning WHERE ID = ? AND OMSCHRIJVING = 'oud'", a), 13'370);
    const struct {
        const char* field;
        double value;
    } totals[] = {
        {"WONINGFF_CAT1", 13'370 + 892}, {"WONINGFF_CAT2", 900},        {"WOZ_CAT2", 300'000},
        {"WONINGSALDO_CAT1", 200'000},   {"WONINGSALDO_CAT2", 10'000},  {"WONINGKOSTEN_CAT1", 9'000 + 400 + 250},
        {"WONINGKOSTEN_CAT2", 300},      {"WONINGSALDO", 50'000},       {"KOSTEN", 400},
        {"KAPITAALVERZ", 250},
        // Not the module's to write.
        {"WONINGFF", 777},               {"VERHUUR", 88},               {"ERFPACHT", 55},
    };
    for (const auto& total : totals)
        EXPECT_EQ(suite.queryDouble(std::string("SELECT ") + total.field + " FROM TotWoning WHERE ID = ?", {whole(a)}),
                  total.value)
            << total.field;
    EXPECT_EQ(suite.queryText("SELECT AANGEVER FROM TotWoning WHERE ID = ?", {whole(a)}), "B");

    // Balance 14,262 + 900 + 1,000 + 500 - 9,950 = 6,712; deduction base 14,262 + 900 - 9,950 = 5,212.
    const struct {
        const char* sql;
        double value;
    } host[] = {
        {"SELECT WONING FROM B_Totalen WHERE ID = ?", 4'027},          // 60 % of 6,712 = 4,027.2
        {"SELECT Aftrek_EWschuld FROM B_Totalen WHERE ID = ?", 3'127},  // 60 % of 5,212 = 3,127.2
        {"SELECT WONING FROM P_Totalen WHERE ID = ?", 2'684},          // 40 % of 6,712 = 2,684.8
        {"SELECT Aftrek_EWschuld FROM P_Totalen WHERE ID = ?", 2'084},  // 40 % of 5,212 = 2,084.8
        {"SELECT LOON FROM B_Totalen WHERE ID = ?", 40'000},
        {"SELECT PENSIOEN FROM B_Totalen WHERE ID = ?", 1'234.56},
        {"SELECT RENTE_BOX3 FROM B_Totalen WHERE ID = ?", 7},
        {"SELECT GIFTEN FROM B_Totalen WHERE ID = ?", 50},
        // The borrowing rule is not run: a reserve the user typed survives.
        {"SELECT EW_RESERVE_EINDJAAR FROM Woningalg WHERE ID = ?", 12'345},
        {"SELECT BOX1_SCHULD FROM Woningalg WHERE ID = ?", 111},
        {"SELECT BOX3_SCHULD FROM Woningalg WHERE ID = ?", 222},
    };
    for (const auto& figure : host) EXPECT_EQ(number(figure.sql, a), figure.value) << figure.sql;
    // The missing partner row is created with only the module's two fields.
    EXPECT_EQ(number("SELECT COUNT(*) FROM P_Totalen WHERE ID = ?", a), 1);
    EXPECT_TRUE(isNull("SELECT COALESCE(LOON, PENSIOEN, RENTE_BOX3, GIFTEN) FROM P_Totalen WHERE ID = ?", a));

    EXPECT_EQ(dump(*suite.database(), "ID IS NOT ?", a), othersBefore);
    EXPECT_NE(result.out.find("Herberekend: 1 van 1 klanten"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("recalc: 1 van 1 klanten (100%)"), std::string::npos) << result.err;
}

// FORFAIT as the post of the dwelling grid stores it, from each form a stored value can have.
TEST_F(Recalc, ReadsEveryStoredFormOfADwellingRowAsTheModuleDoes) {
    const int id = client("Vormen");
    const struct {
        const char* label;
        Value woz;
        Value perc;
        Value van;
        Value tot;
        double forfait;
    } rows[] = {
        {"bovenste schijf", real(1'040'001), real(100), text("2013-01-01"), text("2013-12-31"), 6'240},
        {"geen periode", real(300'000), real(100), empty, empty, 1'800},
        {"lege teksten als periode", real(300'000), real(100), text(""), text(""), 1'800},
        {"geen einddatum", real(300'000), real(100), text("2013-07-01"), empty, 907},
        {"geen begindatum", real(300'000), real(100), empty, text("2013-06-30"), 892},
        {"219 dagen precies 1.080", real(300'000), real(100), text("2013-01-01"), text("2013-08-07"), 1'080},
        {"gehele getallen", whole(300'000), whole(50), text("2013-01-01"), text("2013-12-31"), 900},
        {"WOZ met een halve euro", real(12'500.5), real(100), text("2013-01-01"), text("2013-12-31"), 0},
        {"geen WOZ", empty, real(100), text("2013-01-01"), text("2013-12-31"), 0},
        {"geen percentage", real(300'000), empty, text("2013-01-01"), text("2013-12-31"), 0},
        {"omgekeerde periode", real(300'000), real(100), text("2013-12-31"), text("2013-01-01"), -1'790},
    };
    for (const auto& row : rows) dwelling(id, row.label, 1, row.woz, row.perc, row.van, row.tot, real(1));

    const Output result = recalc({id});
    ASSERT_EQ(result.exitCode, ExitOk) << result.err;
    double sum = 0;
    for (const auto& row : rows) {
        const double stored = suite.queryDouble("SELECT FORFAIT FROM Woning WHERE OMSCHRIJVING = ?", {text(row.label)});
        EXPECT_EQ(stored, row.forfait) << row.label;
        sum += row.forfait;
    }
    EXPECT_EQ(number("SELECT WONINGFF_CAT1 FROM TotWoning WHERE ID = ?", id), sum);
}

TEST_F(Recalc, ASecondRunChangesNothing) {
    const int a = client("Jansen");
    oldRuleDwelling(a);
    cost(a, 1, 100'000, 4'000);
    suite.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 50, 50)", {whole(a)});
    const int bare = client("Zonder rijen");  // no totals, general or host rows at all
    const int partial = client("Half");
    dwelling(partial, "fractie", 2, real(250'000.75), real(33.3333), text("2013-02-01"), text("2013-09-30"), empty);
    suite.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 33.3333, 66.6667)",
               {whole(partial)});
    suite.exec("INSERT INTO P_Totalen (ID, WONING, LOON) VALUES (?, 5, 20000)", {whole(partial)});
    const std::string before = dumpAll();

    const Output first = recalc({});
    ASSERT_EQ(first.exitCode, ExitOk) << first.err;
    const std::string afterFirst = dumpAll();
    ASSERT_NE(afterFirst, before);
    EXPECT_EQ(number("SELECT COUNT(*) FROM TotWoning WHERE ID = ?", bare), 1);
    EXPECT_EQ(number("SELECT WONING FROM B_Totalen WHERE ID = ?", bare), 0);

    const Output second = recalc({});
    ASSERT_EQ(second.exitCode, ExitOk) << second.err;
    EXPECT_EQ(dumpAll(), afterFirst);
    EXPECT_NE(second.out.find("Herberekend: 3 van 3 klanten"), std::string::npos) << second.out;
}

// The real program, as a user runs it.
Output runProgram(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZURV_HOST_PATH), args);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

QString arg(std::int64_t id) { return QString::number(id); }

TEST_F(Recalc, AFailingClientIsRolledBackAloneAndReportedWhileTheOthersAreDone) {
    const int first = client("Eerste");
    const int failing = client("Geblokkeerd");
    const int last = client("Laatste");
    for (int id : {first, failing, last}) {
        oldRuleDwelling(id);
        suite.exec("INSERT INTO Woningalg (ID, AANDEELBELPL) VALUES (?, 100)", {whole(id)});
    }
    // The host totals are the last step, so the failing client's FORFAIT and totals were written
    // by then and must be undone with it.
    suite.exec("CREATE TRIGGER blokkeer BEFORE INSERT ON B_Totalen "
               "WHEN NEW.ID = (SELECT ID FROM Belplichtige WHERE CORRESP_NAAM = 'Geblokkeerd') "
               "BEGIN SELECT RAISE(ABORT, 'B_Totalen is op slot'); END");
    const std::string failingBefore = dump(*suite.database(), "ID = ?", failing);
    const QString dir = QString::fromStdString(suite.dir().string());

    const struct {
        const char* name;
        QStringList args;
        bool unknownNamed;
    } cases[] = {
        {"met ID's", {"recalc", dir, arg(first), arg(failing), "999", arg(last)}, true},
        {"alle klanten", {"recalc", dir}, false},
    };
    for (const auto& c : cases) {
        const Output result = runProgram(c.args);
        EXPECT_EQ(result.exitCode, ExitFailure) << c.name << ": " << result.err;
        const std::string reason = "klant " + std::to_string(failing) + ": B_Totalen: B_Totalen is op slot\n";
        EXPECT_NE(result.err.find("zurv-host recalc: " + reason), std::string::npos)
            << c.name << ": " << result.err;
        EXPECT_EQ(result.err.find("klant 999 bestaat niet\n") != std::string::npos, c.unknownNamed)
            << c.name << ": " << result.err;
        for (int done : {first, last}) {
            EXPECT_EQ(number("SELECT FORFAIT FROM Woning WHERE ID = ?", done), 13'370) << c.name;
            EXPECT_EQ(number("SELECT WONING FROM B_Totalen WHERE ID = ?", done), 13'370) << c.name;
        }
        EXPECT_EQ(dump(*suite.database(), "ID = ?", failing), failingBefore) << c.name;
        EXPECT_NE(result.out.find("Herberekend: 2 van "), std::string::npos) << c.name << ": " << result.out;
    }
}

// An error that takes the whole transaction with it (here a trigger's RAISE(ROLLBACK); disk full or
// an I/O error can do the same) cannot be undone for one client alone: the run stops, keeps what
// it had committed and says so.
TEST_F(Recalc, StopsWhenSQLiteRollsTheGroupBackAndKeepsTheGroupsBefore) {
    const int first = client("Eerste");
    const int failing = client("Terugdraaien");
    const int last = client("Laatste");
    for (int id : {first, failing, last}) oldRuleDwelling(id);
    suite.exec("CREATE TRIGGER terugdraaien BEFORE INSERT ON B_Totalen "
               "WHEN NEW.ID = (SELECT ID FROM Belplichtige WHERE CORRESP_NAAM = 'Terugdraaien') "
               "BEGIN SELECT RAISE(ROLLBACK, 'alles terug'); END");
    const std::string untouched = dump(*suite.database(), "ID <> ?", first);
    setenv("ZURV_RECALC_GROUP_SIZE", "1", 1);
    const Output result = recalc({});
    unsetenv("ZURV_RECALC_GROUP_SIZE");

    EXPECT_EQ(result.exitCode, ExitFailure);
    EXPECT_NE(result.err.find("afgebroken: klant " + std::to_string(failing) + ": B_Totalen: alles terug"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("1 van 3 klanten waren al vastgelegd"), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_EQ(number("SELECT FORFAIT FROM Woning WHERE ID = ?", first), 13'370);
    EXPECT_EQ(dump(*suite.database(), "ID <> ?", first), untouched);
}

// A count from a progress line "recalc: 1.250 van 20.000 klanten ...".
std::optional<long> doneIn(const std::string& line) {
    const std::string prefix = "recalc: ";
    if (line.rfind(prefix, 0) != 0) return std::nullopt;
    std::string digits;
    for (std::size_t i = prefix.size(); i < line.size() && line[i] != ' '; ++i)
        if (line[i] != '.') digits += line[i];
    return std::stol(digits);
}

TEST_F(Recalc, AKilledRunLosesAtMostTheGroupInProgressAndNeverHalfAClient) {
    constexpr int clients = 20'000;
    constexpr int groupSize = 50;
    seedBulkClients(*suite.database(), clients, 2, 2);
    // Stale figures everywhere, so a done client differs from one left alone in every table.
    suite.exec("UPDATE Woning SET FORFAIT = 1");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZURV_RECALC_GROUP_SIZE", QString::number(groupSize));
    env.insert("ZURV_RECALC_PROGRESS_SECONDS", "0");
    QProcess process;
    process.setProcessEnvironment(env);
    process.setReadChannel(QProcess::StandardError);
    process.start(QStringLiteral(ZURV_HOST_PATH), {"recalc", QString::fromStdString(suite.dir().string())});
    long reported = 0;
    int groupsReported = 0;
    std::string pending;
    while (groupsReported < 3 && process.waitForReadyRead(30000)) {
        pending += process.readAllStandardError().toStdString();
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            if (const auto done = doneIn(pending.substr(0, end))) {
                reported = *done;
                ++groupsReported;
            }
        }
    }
    // Somewhere in the run after those groups, not at a group's edge: SIGKILL, so no handler, no
    // flush and no rollback of its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    process.kill();
    process.waitForFinished();
    ASSERT_EQ(groupsReported, 3);

    const auto count = [&](const char* sql) { return suite.queryInt(sql); };
    EXPECT_EQ(suite.queryText("PRAGMA integrity_check"), "ok");
    const std::int64_t done = count("SELECT COUNT(*) FROM B_Totalen WHERE WONING IS NOT NULL");
    EXPECT_GE(done, reported);
    EXPECT_LT(done, clients) << "the run ended before it was killed";
    EXPECT_EQ(done % groupSize, 0) << done;
    // The clients done are the first ones, each with every table written; the rest is untouched.
    for (const char* mismatch : {
             "SELECT COUNT(*) FROM B_Totalen WHERE (WONING IS NOT NULL) <> (ID <= ?)",
             "SELECT COUNT(*) FROM P_Totalen WHERE (WONING IS NOT NULL) <> (ID <= ?)",
             "SELECT COUNT(*) FROM TotWoning WHERE (WONINGFF_CAT1 IS NOT NULL) <> (ID <= ?)",
             "SELECT COUNT(*) FROM Woning WHERE (FORFAIT <> 1) <> (ID <= ?)",
         })
        EXPECT_EQ(suite.queryInt(mismatch, {whole(done)}), 0) << mismatch << " with " << done;

    // Running again finishes the work.
    const Output rerun = runProgram({"recalc", QString::fromStdString(suite.dir().string())});
    EXPECT_EQ(rerun.exitCode, ExitOk) << rerun.err;
    EXPECT_EQ(count("SELECT COUNT(*) FROM B_Totalen WHERE WONING IS NULL"), 0);
}

TEST_F(Recalc, ShowsALineAfterEachGroupWhenAskedAndRefusesABadSetting) {
    for (int i = 0; i < 3; ++i) client("Klant");
    setenv("ZURV_RECALC_GROUP_SIZE", "1", 1);
    setenv("ZURV_RECALC_PROGRESS_SECONDS", "0", 1);
    const Output lines = recalc({});
    EXPECT_EQ(lines.exitCode, ExitOk) << lines.err;
    std::string shown;
    for (std::size_t at = 0; (at = lines.err.find("recalc: ", at)) != std::string::npos; at += 8)
        shown += lines.err.substr(at + 8, lines.err.find(" klanten", at) - at - 8) + ";";
    EXPECT_EQ(shown, "1 van 3;2 van 3;3 van 3;") << lines.err;

    setenv("ZURV_RECALC_GROUP_SIZE", "0", 1);
    const Output refused = recalc({});
    EXPECT_EQ(refused.exitCode, ExitUsage);
    EXPECT_NE(refused.err.find("ZURV_RECALC_GROUP_SIZE"), std::string::npos) << refused.err;
    unsetenv("ZURV_RECALC_GROUP_SIZE");
    unsetenv("ZURV_RECALC_PROGRESS_SECONDS");
}

}  // namespace
}  // namespace woning::host
