// Storage that fails under the module: the Nth write, sync or lock of an operation fails, for
// N = 1, 2, ... until the operation no longer reaches the Nth. Whatever N hits, the user is told,
// what was typed stays in the row, each operation is in the file whole or not at all, and the
// same action succeeds once the fault is gone.
#include "data/TotalsMarks.h"
#include "engine/Session.h"
#include "host/recalc/Recalc.h"
#include "host/schema/Schema.h"
#include "support/FaultVfs.h"
#include "support/SuiteDatabase.h"
#include "ui/HoofdFixture.h"
#include "ui/PageControl.h"

#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

namespace woning::testing {
namespace {

using engine::Value;
using Op = FaultVfs::Operation;

Value id(int client) { return Value(std::int64_t{client}); }

struct Fault {
    const char* name;
    Op operation;
    int errorCode;
};

constexpr Fault faults[] = {
    {"write", Op::Write, SQLITE_IOERR_WRITE},
    {"disk full", Op::Write, SQLITE_FULL},
    {"sync", Op::Sync, SQLITE_IOERR_FSYNC},
};

// The highest N tried: far more writes than any one user action makes.
constexpr int MaxNth = 60;

class StorageFaultTest : public ::testing::TestWithParam<Fault> {
protected:
    StorageFaultTest() {
        FaultVfs::install();
        data::InkomstenTotalsCurrent = true;
        data::AftrekTotalsCurrent = true;
    }

    // A fresh database and window per N: one client with one dwelling and its shares filled.
    void start() {
        shown.reset();
        // One alias at a time: the old database restores the aliases variable as it found it.
        db.reset();
        db = std::make_unique<SuiteDatabase>();
        client = db->addClient("Jansen, J.P.", "Jansen-de Vries, A.", true);
        other = db->addClient("Pietersen, K.");
        for (int who : {client, other}) {
            db->exec(
                "INSERT INTO Woning (ID, CAT, VAN, TOT, OMSCHRIJVING, WOZ, PERC_GERECHT, FORFAIT) "
                "VALUES (?, 2, '2013-01-01', '2013-12-31', 'Kerkstraat 12', 250000, 100, 1500)",
                {id(who)});
            db->exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 60, 40)", {id(who)});
            db->exec("INSERT INTO TotWoning (ID, WOZ_CAT2) VALUES (?, 250000)", {id(who)});
        }
        shown = std::make_unique<ShownHoofd>(client);
        ASSERT_TRUE(shown->active);
    }

    data::TDataModule1& dm() { return *shown->dataModule; }

    // Runs the user's action with this test's fault armed at operation nth; true when it fired.
    bool underFault(int nth, const std::function<void()>& action) {
        ArmedFault armed(GetParam().operation, nth, GetParam().errorCode);
        action();
        QCoreApplication::processEvents();
        return FaultVfs::install().failed() > 0;
    }
    void closeWindow() {
        shown->window->close();
        QCoreApplication::processEvents();
    }
    void clickTab(int index) {
        QTabBar* bar = shown->window->PageControl1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QCoreApplication::processEvents();
    }
    // What the user was shown other than questions and reminders.
    std::vector<std::string> errorsShown() const {
        std::vector<std::string> texts;
        for (const auto& m : shown->dialogs.messages)
            if (m.kind != ScriptedDialogs::Kind::Confirm && m.kind != ScriptedDialogs::Kind::Information)
                texts.push_back(m.text);
        return texts;
    }
    // The same with the questions: a failed close is told by the question whether to close all the same.
    std::vector<std::string> toldOrAsked() const {
        std::vector<std::string> texts;
        for (const auto& m : shown->dialogs.messages)
            if (m.kind != ScriptedDialogs::Kind::Information) texts.push_back(m.text);
        return texts;
    }
    ScriptedDialogs& dialogs() { return shown->dialogs; }

    void expectIntact() {
        EXPECT_EQ(db->queryText("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(db->queryInt("SELECT COUNT(*) FROM Woning WHERE ID = ?", {id(other)}), 1);
        EXPECT_DOUBLE_EQ(db->queryDouble("SELECT WOZ_CAT2 FROM TotWoning WHERE ID = ?", {id(other)}), 250000);
    }

    // The client's category 2 WOZ total is the sum of its rows, or, when its run did not get
    // through, the total from before the action; never anything in between.
    void expectTotalsWholeOrOld(double before) {
        const double total = db->queryDouble("SELECT WOZ_CAT2 FROM TotWoning WHERE ID = ?", {id(client)});
        const double sum = db->queryDouble("SELECT SUM(WOZ) FROM Woning WHERE ID = ? AND CAT = 2", {id(client)});
        EXPECT_TRUE(total == sum || total == before) << "total " << total << ", rows " << sum << ", before " << before;
    }

    std::unique_ptr<SuiteDatabase> db;
    std::unique_ptr<ShownHoofd> shown;
    int client = 0;
    int other = 0;
};

// A new dwelling typed into the grid, then the user closes the window (the row is posted, the
// dwelling totals run and the host totals are written) or clicks the next tab (the row is posted
// and the dwelling totals run).
TEST_P(StorageFaultTest, ANewDwellingPostedByClosingOrByLeavingItsPage) {
    const Fault fault = GetParam();
    struct WayOut {
        const char* name;
        bool closes;
    };
    for (const WayOut way : {WayOut{"close", true}, WayOut{"tab change", false}}) {
        bool done = false;
        for (int nth = 1; nth <= MaxNth && !done && !HasFailure(); ++nth) {
            SCOPED_TRACE(std::string(fault.name) + " fault at operation " + std::to_string(nth) + " of the " +
                         way.name);
            start();
            auto* grid = shown->control<ui::DataGrid>("DBGrid_Inkomsten");
            grid->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            engine::Dataset& rows = dm().Tbl_WoningInkomsten;
            rows.append();
            dm().Tbl_WoningInkomstenCAT->setInteger(2);
            dm().Tbl_WoningInkomstenOMSCHRIJVING->setText("Laan 7");
            dm().Tbl_WoningInkomstenWOZ->setCurrency(engine::Currency::fromDouble(180000));
            dm().Tbl_WoningInkomstenVAN->setText("01-03-13");
            dm().Tbl_WoningInkomstenTOT->setText("31-12-13");
            dm().Tbl_WoningInkomstenPERC_GERECHT->setInteger(100);
            dialogs().clear();
            // Asked whether to close without what could not be saved, the user stays.
            dialogs().answer(false);

            const bool fired = underFault(nth, [&] { way.closes ? closeWindow() : clickTab(1); });
            const auto stored =
                db->queryInt("SELECT COUNT(*) FROM Woning WHERE ID = ? AND OMSCHRIJVING = 'Laan 7'", {id(client)});
            expectIntact();
            expectTotalsWholeOrOld(250000);
            if (!fired) {
                EXPECT_TRUE(errorsShown().empty()) << errorsShown().front();
                EXPECT_EQ(stored, 1);
                EXPECT_DOUBLE_EQ(db->queryDouble("SELECT WOZ_CAT2 FROM TotWoning WHERE ID = ?", {id(client)}), 430000);
                done = true;
                continue;
            }
            ASSERT_FALSE(toldOrAsked().empty()) << "a failed write went unreported";
            if (stored == 0) {
                EXPECT_TRUE(shown->window->isVisible()) << "the window closed over a row it could not store";
                EXPECT_TRUE(rows.isEditing()) << "the typed row was dropped";
                EXPECT_EQ(dm().Tbl_WoningInkomstenOMSCHRIJVING->asText(), "Laan 7");
                EXPECT_EQ(dm().Tbl_WoningInkomstenWOZ->asCurrency(), engine::Currency::fromDouble(180000));
            } else {
                EXPECT_EQ(stored, 1);
                EXPECT_DOUBLE_EQ(
                    db->queryDouble("SELECT WOZ FROM Woning WHERE ID = ? AND OMSCHRIJVING = 'Laan 7'", {id(client)}),
                    180000);
            }

            // The fault is gone: closing (in a new call, when the window did close) gets it all through.
            if (!shown->window->isVisible()) {
                shown.reset();
                shown = std::make_unique<ShownHoofd>(client);
            }
            dialogs().clear();
            closeWindow();
            EXPECT_TRUE(errorsShown().empty()) << errorsShown().front();
            EXPECT_FALSE(shown->window->isVisible());
            EXPECT_EQ(
                db->queryInt("SELECT COUNT(*) FROM Woning WHERE ID = ? AND OMSCHRIJVING = 'Laan 7'", {id(client)}), 1);
            EXPECT_DOUBLE_EQ(db->queryDouble("SELECT WOZ_CAT2 FROM TotWoning WHERE ID = ?", {id(client)}), 430000);
        }
        if (!HasFailure()) {
            EXPECT_TRUE(done) << "the " << way.name << " still reached operation " << MaxNth;
        }
    }
}

// The user deletes the dwelling with Ctrl+Delete in the grid and confirms.
TEST_P(StorageFaultTest, ADwellingDeletedInTheGrid) {
    const Fault fault = GetParam();
    for (int nth = 1; nth <= MaxNth; ++nth) {
        SCOPED_TRACE(std::string(fault.name) + " fault at operation " + std::to_string(nth));
        start();
        auto* grid = shown->control<ui::DataGrid>("DBGrid_Inkomsten");
        grid->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const bool fired = underFault(nth, [grid] { QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier); });
        const auto stored = db->queryInt("SELECT COUNT(*) FROM Woning WHERE ID = ?", {id(client)});
        expectIntact();
        if (!fired) {
            EXPECT_EQ(stored, 0);
            EXPECT_EQ(dm().Tbl_WoningInkomsten.recordCount(), 0);
            return;
        }
        ASSERT_FALSE(errorsShown().empty()) << "a failed delete went unreported";
        EXPECT_EQ(stored, 1) << "reported as failed, yet gone from the file";
        EXPECT_EQ(dm().Tbl_WoningInkomsten.recordCount(), 1) << "the grid lost a row that is still stored";

        dialogs().clear();
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_TRUE(errorsShown().empty()) << errorsShown().front();
        EXPECT_EQ(db->queryInt("SELECT COUNT(*) FROM Woning WHERE ID = ?", {id(client)}), 0);
        if (HasFailure()) return;
    }
    ADD_FAILURE() << "the action still reached operation " << MaxNth;
}

// The user closes the window with the dwelling totals out of date: the close's totals run and
// both host rows are one transaction, so TotWoning and the host totals are both old or both new.
// Asked after a failure, the user closes all the same or stays; a window stayed in closes whole
// once the fault is gone, as does the next call of the module.
TEST_P(StorageFaultTest, TheTotalsAndHostTotalsWrittenAtClose) {
    const Fault fault = GetParam();
    for (const bool stay : {false, true}) {
        for (int nth = 1; nth <= MaxNth; ++nth) {
            SCOPED_TRACE(std::string(fault.name) + " fault at operation " + std::to_string(nth) +
                         (stay ? ", the user stays" : ", closed all the same"));
            start();
            db->exec("UPDATE TotWoning SET WOZ_CAT2 = 1 WHERE ID = ?", {id(client)});
            db->exec("INSERT INTO B_Totalen (ID, WONING) VALUES (?, 11)", {id(client)});
            db->exec("INSERT INTO P_Totalen (ID, WONING) VALUES (?, 22)", {id(client)});
            data::InkomstenTotalsCurrent = false;
            dialogs().answer(!stay);
            const bool fired = underFault(nth, [this] { closeWindow(); });
            expectIntact();
            const double total = db->queryDouble("SELECT WOZ_CAT2 FROM TotWoning WHERE ID = ?", {id(client)});
            const double declarant = db->queryDouble("SELECT WONING FROM B_Totalen WHERE ID = ?", {id(client)});
            const double partner = db->queryDouble("SELECT WONING FROM P_Totalen WHERE ID = ?", {id(client)});
            const bool before = total == 1 && declarant == 11 && partner == 22;
            const bool after = total == 250000 && declarant != 11 && partner != 22;
            EXPECT_TRUE(before || after) << "close half written: TotWoning " << total << ", host totals " << declarant
                                         << " and " << partner;
            if (!fired) {
                EXPECT_TRUE(after);
                break;
            }
            ASSERT_FALSE(toldOrAsked().empty()) << "a failed close went unreported";
            EXPECT_EQ(shown->window->isVisible(), stay && before);

            if (!shown->window->isVisible()) {
                shown.reset();
                shown = std::make_unique<ShownHoofd>(client);
            } else {
                EXPECT_FALSE(data::InkomstenTotalsCurrent) << "the stayed window runs the totals again";
            }
            dialogs().clear();
            closeWindow();
            EXPECT_TRUE(toldOrAsked().empty()) << toldOrAsked().front();
            EXPECT_FALSE(shown->window->isVisible());
            EXPECT_EQ(db->queryDouble("SELECT WOZ_CAT2 FROM TotWoning WHERE ID = ?", {id(client)}), 250000);
            EXPECT_NE(db->queryDouble("SELECT WONING FROM B_Totalen WHERE ID = ?", {id(client)}), 11);
            EXPECT_NE(db->queryDouble("SELECT WONING FROM P_Totalen WHERE ID = ?", {id(client)}), 22);
            if (HasFailure()) return;
            if (nth == MaxNth) ADD_FAILURE() << "the action still reached operation " << MaxNth;
        }
    }
}

// zurv-host recalc over two groups of three clients: each client is recomputed whole or left as
// it was, a failure is reported, and a second run without the fault completes every client.
TEST_P(StorageFaultTest, ARecalcGroup) {
    const Fault fault = GetParam();
    constexpr int Clients = 6;
    setenv("ZURV_RECALC_GROUP_SIZE", "3", 1);
    setenv("ZURV_RECALC_PROGRESS_SECONDS", "0", 1);
    for (int nth = 1; nth <= 400; ++nth) {
        SCOPED_TRACE(std::string(fault.name) + " fault at operation " + std::to_string(nth));
        shown.reset();
        db.reset();
        db = std::make_unique<SuiteDatabase>();
        host::seedBulkClients(*db->database(), Clients, 2, 2);
        db->exec("UPDATE Woning SET FORFAIT = 0; UPDATE TotWoning SET WONINGFF_CAT1 = -1");
        engine::Session::instance().reset();

        std::ostringstream out, err;
        int exit = 0;
        bool fired = false;
        {
            ArmedFault armed(fault.operation, nth, fault.errorCode);
            exit = host::recalcCommand(db->dir(), {}, out, err);
            fired = FaultVfs::install().failed() > 0;
        }
        EXPECT_EQ(db->queryText("PRAGMA integrity_check"), "ok");
        int done = 0;
        for (int client = 1; client <= Clients; ++client) {
            const auto zero = db->queryInt("SELECT COUNT(*) FROM Woning WHERE ID = ? AND FORFAIT = 0", {id(client)});
            const double total = db->queryDouble("SELECT WONINGFF_CAT1 FROM TotWoning WHERE ID = ?", {id(client)});
            const double sum =
                db->queryDouble("SELECT SUM(FORFAIT) FROM Woning WHERE ID = ? AND CAT = 1", {id(client)});
            const bool old = zero == 2 && total == -1;
            const bool recomputed = zero == 0 && total == sum;
            EXPECT_TRUE(old || recomputed) << "client " << client << " half recomputed: " << zero
                                           << " rows untouched, total " << total << " of " << sum;
            done += recomputed;
        }
        if (!fired) {
            EXPECT_EQ(exit, 0) << err.str();
            EXPECT_EQ(done, Clients);
            engine::Session::instance().reset();
            unsetenv("ZURV_RECALC_GROUP_SIZE");
            unsetenv("ZURV_RECALC_PROGRESS_SECONDS");
            return;
        }
        if (done < Clients) {
            EXPECT_NE(exit, 0) << "clients left undone, yet the run reported success";
            EXPECT_NE(err.str().find("zurv-host recalc"), std::string::npos) << err.str();
        }
        engine::Session::instance().reset();
        std::ostringstream againOut, againErr;
        EXPECT_EQ(host::recalcCommand(db->dir(), {}, againOut, againErr), 0) << againErr.str();
        EXPECT_EQ(db->queryInt("SELECT COUNT(*) FROM Woning WHERE FORFAIT = 0"), 0);
        engine::Session::instance().reset();
        if (HasFailure()) break;
    }
    unsetenv("ZURV_RECALC_GROUP_SIZE");
    unsetenv("ZURV_RECALC_PROGRESS_SECONDS");
    if (!HasFailure()) ADD_FAILURE() << "the run still reached the last operation tried";
}

INSTANTIATE_TEST_SUITE_P(Storage, StorageFaultTest, ::testing::ValuesIn(faults),
                         [](const ::testing::TestParamInfo<Fault>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace woning::testing

namespace woning::testing {
namespace {

// A lock that is refused once is taken again after the engine's busy wait: the user sees nothing,
// and the close gets the typed row and the host totals through.
TEST(StorageLockFaultTest, ALockRefusedOnceIsRetriedWithoutAWord) {
    FaultVfs::install();
    // In WAL mode a connection keeps its lock on the database file from its first read on; every
    // transaction after that locks through the shared-memory index.
    {
        const auto operation = FaultVfs::Operation::ShmLock;
        int refused = 0;
        for (int nth = 1; nth <= 12; ++nth) {
            SCOPED_TRACE("lock refused at operation " + std::to_string(nth));
            SuiteDatabase db;
            const int client = db.addClient("Jansen, J.P.");
            db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL) VALUES (?, 100)", {id(client)});
            ShownHoofd shown(client);
            shown.dataModule->Tbl_WoningInkomsten.append();
            shown.dataModule->Tbl_WoningInkomstenCAT->setValue(engine::Value(1.0));
            shown.dataModule->Tbl_WoningInkomstenOMSCHRIJVING->setText("Laan 7");
            shown.dataModule->Tbl_WoningInkomstenWOZ->setCurrency(engine::Currency::fromDouble(180000));
            {
                ArmedFault armed(operation, nth, SQLITE_BUSY);
                shown.window->close();
                QCoreApplication::processEvents();
                refused += FaultVfs::install().failed();
            }
            for (const auto& m : shown.dialogs.messages)
                EXPECT_TRUE(m.kind == ScriptedDialogs::Kind::Confirm || m.kind == ScriptedDialogs::Kind::Information)
                    << m.text;
            EXPECT_FALSE(shown.window->isVisible());
            EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM Woning WHERE ID = ? AND OMSCHRIJVING = 'Laan 7'", {id(client)}),
                      1);
            EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM B_Totalen WHERE ID = ?", {id(client)}), 1);
            if (HasFailure()) return;
        }
        EXPECT_GT(refused, 0) << "the close took no lock";
    }
}

}  // namespace
}  // namespace woning::testing
