// The host totals as another program or an old version may have stored them, run through the
// client list window, totals, check and report: a value that is no amount is one named finding
// everywhere, and never keeps the other clients from being reached.
#include "engine/Database.h"
#include "host/HostCommands.h"
#include "host/HostWindow.h"
#include "host/ModuleLoader.h"
#include "host/schema/Schema.h"
#include "qtsupport/ProgramRun.h"

#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

namespace woning::host {
namespace {

using engine::Value;
using testing::ProgramOutput;
namespace fs = std::filesystem;

struct StoredHostTotals : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        db = engine::Database::open(initDatabase(dir(), true));
    }
    fs::path dir() const { return fs::path(tmp.path().toStdString()) / "klanten"; }
    ProgramOutput host(QStringList args) {
        args.insert(1, QString::fromStdString(dir().string()));
        return testing::runProgram(ZURV_HOST_PATH, args);
    }
    void bindAndRun(const char* sql, const Value& value) {
        auto statement = db->prepare(sql);
        statement.bind(1, value);
        statement.exec();
    }
    QString label(const char* name) const { return window->findChild<QLabel*>(name)->text(); }

    QTemporaryDir tmp;
    std::shared_ptr<engine::Database> db;
    ModuleLoader loader{QStringLiteral("/nergens/libWoning.so")};
    std::unique_ptr<HostWindow> window;
};

// Client 1 is the demo couple with figures; its B_Totalen.WONING gets the stored value, which
// every reader names, recalc included.
TEST_F(StoredHostTotals, AValueThatIsNoAmountIsNamedEverywhereAndTheOtherClientsStayReachable) {
    const struct {
        const char* name;
        const char* sql;  // the value's SQL form: text, a blob or a number SQLite keeps as it is
        Value bound;      // or a bound value where SQL has no literal for it
        const char* quoted;
    } cases[] = {
        {"decimal comma", "'1,5'", {}, "'1,5'"},
        {"empty text", "''", {}, "''"},
        {"word", "'veel'", {}, "'veel'"},
        {"blob with a zero byte", "x'00313233'", {}, "'?123'"},
        {"infinity", nullptr, Value(std::numeric_limits<double>::infinity()), "kolom WONING"},
        {"beyond the range of an amount", "1e300", {}, "kolom WONING"},
        {"just beyond the range", "922337203685478", {}, "'922337203685478'"},
        // A number column keeps it as the double 2^63: quoted by the digits a double has.
        {"the largest integer", "9223372036854775807", {}, "'9.223372036854776e+18'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->exec("UPDATE P_Totalen SET WONING = -6188 WHERE ID = 1");
        if (c.sql)
            db->exec(std::string("UPDATE B_Totalen SET WONING = ") + c.sql + " WHERE ID = 1");
        else
            bindAndRun("UPDATE B_Totalen SET WONING = ?1 WHERE ID = 1", c.bound);
        const std::string named = "in tabel B_Totalen, kolom WONING, cli\u00ebnt 1";

        window = std::make_unique<HostWindow>(db, loader);
        ASSERT_TRUE(window->selectClient(1));
        EXPECT_EQ(label("declarantWoning"), "onleesbaar");
        EXPECT_EQ(label("declarantAftrek"), "");
        EXPECT_TRUE(window->findChild<QLabel*>("declarantWoning")->toolTip().toStdString().find(named) !=
                    std::string::npos);
        const std::string status = window->statusBar()->currentMessage().toStdString();
        EXPECT_NE(status.find(named), std::string::npos) << status;
        EXPECT_NE(status.find(c.quoted), std::string::npos) << status;
        EXPECT_EQ(label("partnerWoning"), "-6.188");
        ASSERT_TRUE(window->selectClient(3));
        EXPECT_EQ(label("declarantWoning"), "nog niet berekend");

        const ProgramOutput totals = host({"totals", "1"});
        EXPECT_EQ(totals.exitCode, 1);
        EXPECT_NE(totals.out.find("Belastingplichtige: onleesbaar: Ongeldige opgeslagen waarde"), std::string::npos)
            << totals.out;
        EXPECT_NE(totals.out.find(named), std::string::npos) << totals.out;
        EXPECT_NE(totals.out.find("Partner: eigen woning -6.188"), std::string::npos) << totals.out;

        const ProgramOutput check = host({"check", "1"});
        EXPECT_EQ(check.exitCode, ExitNotChecked);
        EXPECT_NE(check.err.find(named), std::string::npos) << check.err;
        EXPECT_EQ(check.err.find('\0'), std::string::npos);

        const ProgramOutput report =
            host({"report", "1", "-o", QString::fromStdString((dir().parent_path() / "r.pdf").string())});
        EXPECT_EQ(report.exitCode, 1);
        EXPECT_NE(report.err.find(named), std::string::npos) << report.err;
        EXPECT_FALSE(fs::exists(dir().parent_path() / "r.pdf"));

        // Recalc leaves the client as it is and names the same value.
        window.reset();
        const ProgramOutput recalc = host({"recalc", "1"});
        EXPECT_EQ(recalc.exitCode, 1) << recalc.err;
        EXPECT_NE(recalc.err.find(named), std::string::npos) << recalc.err;
    }
}

// The edges of an amount that are amounts: read as they are, in the window as by totals.
TEST_F(StoredHostTotals, TheEdgesOfTheRangeAndEmptyAreAmounts) {
    const struct {
        const char* sql;
        const char* shown;
    } cases[] = {
        {"NULL", "0"},
        {"0", "0"},
        {"-0.0", "0"},
        {"922337203685477", "922.337.203.685.477"},
        {"-922337203685477", "-922.337.203.685.477"},
        {"2500.5", "2.500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        db->exec(std::string("UPDATE B_Totalen SET WONING = ") + c.sql + " WHERE ID = 1");
        window = std::make_unique<HostWindow>(db, loader);
        ASSERT_TRUE(window->selectClient(1));
        EXPECT_EQ(label("declarantWoning"), c.shown);
        const ProgramOutput totals = host({"totals", "1"});
        EXPECT_EQ(totals.exitCode, 0) << totals.err;
        EXPECT_NE(totals.out.find(std::string("Belastingplichtige: eigen woning ") + c.shown + ";"), std::string::npos)
            << totals.out;
    }
}

// A name another program stored with markup is shown as the characters it holds: no image is
// loaded, no large figures drawn over the panel.
TEST_F(StoredHostTotals, AClientNameWithMarkupIsShownAsPlainText) {
    const std::string name = "<font size=7>9.999.999</font><img src=\"/nergens/beeld.png\">";
    bindAndRun("UPDATE Belplichtige SET CORRESP_NAAM = ?1 WHERE ID = 1", Value(name));
    window = std::make_unique<HostWindow>(db, loader);
    ASSERT_TRUE(window->selectClient(1));
    auto* title = window->findChild<QLabel*>("totalsTitle");
    EXPECT_EQ(title->text().toStdString(), "Klant 1: " + name);
    EXPECT_LT(title->sizeHint().height(), 2 * title->fontMetrics().height());
    EXPECT_GT(title->sizeHint().width(), title->fontMetrics().horizontalAdvance(QString::fromStdString(name)));
}

}  // namespace
}  // namespace woning::host
