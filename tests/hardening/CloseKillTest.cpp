// A desk killed at any step of the window's close: at the nth write or sync to the database, for
// every n the close reaches, in a process of its own. TotWoning and the host totals are then both
// as they were or both what the rows give, never the one new beside the other old.
#include "data/TotalsMarks.h"
#include "engine/Currency.h"
#include "engine/Session.h"
#include "qtsupport/ProgramRun.h"
#include "support/FaultVfs.h"
#include "support/SuiteDatabase.h"
#include "ui/HoofdFixture.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace woning::testing {
namespace {

using Op = FaultVfs::Operation;

// What the child is to do: "<client> <write|sync> <n>".
constexpr const char* ChildOrder = "WONING_CLOSE_KILL";

// The desk: opens the client, changes the dwelling's WOZ to 300,000 and closes, killed at the
// operation its order names. Run only by the test below, in a process of its own.
TEST(CloseKillDesk, DISABLED_ClosesAfterATypedChange) {
    const char* order = std::getenv(ChildOrder);
    ASSERT_NE(order, nullptr);
    int client = 0;
    char kind[8] = {};
    int nth = 0;
    ASSERT_EQ(std::sscanf(order, "%d %7s %d", &client, kind, &nth), 3) << order;
    FaultVfs::install();
    engine::Session::instance().reset();
    data::InkomstenTotalsCurrent = true;
    data::AftrekTotalsCurrent = true;
    ShownHoofd shown(client);
    ASSERT_TRUE(shown.active);
    shown.dataModule->Tbl_WoningInkomsten.edit();
    shown.dataModule->Tbl_WoningInkomstenWOZ->setCurrency(engine::Currency::fromWhole(300000));

    FaultVfs::install().arm(std::string(kind) == "sync" ? Op::Sync : Op::Write, nth, 0, FaultVfs::Repeat::Kill);
    shown.window->close();
    QCoreApplication::processEvents();
    FaultVfs::install().disarm();
    EXPECT_FALSE(shown.window->isVisible());
    EXPECT_TRUE(shown.dialogs.messages.empty()) << shown.dialogs.messages.front().text;
}

TEST(CloseKillTest, AKillAtAnyStepOfTheCloseLeavesTotWoningAndTheHostTotalsBothOldOrBothNew) {
    const QString self = QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string());
    for (const char* kind : {"write", "sync"}) {
        bool completed = false;
        for (int nth = 1; nth <= 60 && !completed; ++nth) {
            SCOPED_TRACE(std::string("killed at ") + kind + " " + std::to_string(nth));
            SuiteDatabase db;
            const int client = db.addClient("Jansen, J.P.", "Jansen-de Vries, A.", true);
            const engine::Value id{std::int64_t{client}};
            db.exec(
                "INSERT INTO Woning (ID, CAT, VAN, TOT, OMSCHRIJVING, WOZ, PERC_GERECHT, FORFAIT) "
                "VALUES (?, 1, '2013-01-01', '2013-12-31', 'Kerkstraat 12', 250000, 100, 1500)",
                {id});
            db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 60, 40)", {id});
            db.exec("INSERT INTO TotWoning (ID, WONINGFF_CAT1) VALUES (?, 1500)", {id});
            db.exec("INSERT INTO B_Totalen (ID, WONING) VALUES (?, 11)", {id});
            db.exec("INSERT INTO P_Totalen (ID, WONING) VALUES (?, 22)", {id});

            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(ChildOrder, QString("%1 %2 %3").arg(client).arg(kind).arg(nth));
            env.insert("QT_QPA_PLATFORM", "offscreen");
            const ProgramOutput run = runProgram(
                self, {"--gtest_filter=CloseKillDesk.*", "--gtest_also_run_disabled_tests"}, env);
            const bool killed = run.exitCode == FaultVfs::KilledExitCode;
            ASSERT_TRUE(killed || run.exitCode == 0) << run.out << run.err;

            EXPECT_EQ(db.queryText("PRAGMA integrity_check"), "ok");
            const double total = db.queryDouble("SELECT WONINGFF_CAT1 FROM TotWoning WHERE ID = ?", {id});
            const double declarant = db.queryDouble("SELECT WONING FROM B_Totalen WHERE ID = ?", {id});
            const double partner = db.queryDouble("SELECT WONING FROM P_Totalen WHERE ID = ?", {id});
            const bool before = total == 1500 && declarant == 11 && partner == 22;
            // 1,800 of 300,000, split 60 / 40.
            const bool after = total == 1800 && declarant == 1080 && partner == 720;
            EXPECT_TRUE(before || after) << "TotWoning " << total << ", host totals " << declarant << " and "
                                         << partner;
            if (!killed) {
                EXPECT_TRUE(after);
                completed = true;
            }
            if (HasFailure()) return;
        }
        EXPECT_TRUE(completed) << "the close still reached the last " << kind << " tried";
    }
}

}  // namespace
}  // namespace woning::testing
