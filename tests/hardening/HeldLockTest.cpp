// Another program of the suite holds a write transaction on the module's database while the user
// works. Held past the engine's busy wait, every action that must write tells the user and keeps
// what was typed, and the same actions succeed once the lock is gone; released within the wait,
// the user notices nothing.
#include "data/TotalsMarks.h"
#include "support/FaultVfs.h"
#include "support/SuiteDatabase.h"
#include "ui/HoofdFixture.h"
#include "ui/PageControl.h"

#include <QProcess>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace woning::testing {
namespace {

using engine::Value;

Value id(int client) { return Value(std::int64_t{client}); }

// The other program, started on the database; holds its lock until release().
class HeldLock {
public:
    explicit HeldLock(const std::filesystem::path& database) {
        process_.start(QStringLiteral(LOCK_HOLDER_PATH), {QString::fromStdString(database.string())});
        locked_ = process_.waitForStarted(5000) && process_.waitForReadyRead(10000) &&
                  process_.readLine().trimmed() == "locked";
    }
    ~HeldLock() { release(); }
    bool locked() const { return locked_; }
    void release() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(15000)) process_.kill();
        process_.waitForFinished(5000);
    }

private:
    QProcess process_;
    bool locked_ = false;
};

// Before the suite database: the connection the module shares with it must go through the VFS
// whose sleeps a test can wait for.
struct SleepsObserved {
    SleepsObserved() { FaultVfs::install(); }
};

class HeldLockTest : public ::testing::Test, private SleepsObserved {
protected:
    HeldLockTest() {
        data::InkomstenTotalsCurrent = true;
        data::AftrekTotalsCurrent = true;
        client = db.addClient("Jansen, J.P.", "Jansen-de Vries, A.", true);
        db.exec(
            "INSERT INTO Woning (ID, CAT, VAN, TOT, OMSCHRIJVING, WOZ, PERC_GERECHT, FORFAIT) "
            "VALUES (?, 1, '2013-01-01', '2013-12-31', 'Kerkstraat 12', 250000, 100, 1500)",
            {id(client)});
        db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 60, 40)", {id(client)});
        shown = std::make_unique<ShownHoofd>(client);
    }

    data::TDataModule1& dm() { return *shown->dataModule; }
    ui::DataGrid* grid() { return shown->control<ui::DataGrid>("DBGrid_Inkomsten"); }

    // A new dwelling row, typed into the grid and not yet posted.
    void typeNewRow() {
        grid()->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        dm().Tbl_WoningInkomsten.append();
        dm().Tbl_WoningInkomstenCAT->setInteger(1);
        dm().Tbl_WoningInkomstenOMSCHRIJVING->setText("Laan 7");
        dm().Tbl_WoningInkomstenWOZ->setCurrency(engine::Currency::fromDouble(180000));
        dm().Tbl_WoningInkomstenVAN->setText("01-03-13");
        dm().Tbl_WoningInkomstenTOT->setText("31-12-13");
        shown->dialogs.clear();
    }

    std::int64_t storedNewRows() {
        return db.queryInt("SELECT COUNT(*) FROM Woning WHERE ID = ? AND OMSCHRIJVING = 'Laan 7'", {id(client)});
    }
    void expectTypedRowKept(const char* after) {
        EXPECT_EQ(storedNewRows(), 0) << after;
        EXPECT_TRUE(dm().Tbl_WoningInkomsten.isEditing()) << after << ": the typed row was dropped";
        EXPECT_EQ(dm().Tbl_WoningInkomstenOMSCHRIJVING->asText(), "Laan 7") << after;
        EXPECT_EQ(dm().Tbl_WoningInkomstenWOZ->asCurrency(), engine::Currency::fromDouble(180000)) << after;
    }
    // What the user was told or asked other than reminders; clears the record.
    std::vector<std::string> takeErrorsShown() {
        std::vector<std::string> texts;
        for (const auto& m : shown->dialogs.messages)
            if (m.kind != ScriptedDialogs::Kind::Information) texts.push_back(m.text);
        shown->dialogs.clear();
        return texts;
    }
    void clickTab(int index) {
        QTabBar* bar = shown->window->PageControl1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QCoreApplication::processEvents();
    }
    void closeWindow() {
        shown->window->close();
        QCoreApplication::processEvents();
    }

    SuiteDatabase db;
    int client = 0;
    std::unique_ptr<ShownHoofd> shown;
};

TEST_F(HeldLockTest, HeldPastTheBusyWaitEveryWriteIsReportedAndTheTypedRowKeptUntilItIsReleased) {
    ASSERT_TRUE(shown->active);
    typeNewRow();
    HeldLock lock(db.alias().databaseFile());
    ASSERT_TRUE(lock.locked());

    // Down on the new row posts it before it moves on.
    QTest::keyClick(grid(), Qt::Key_Down);
    QCoreApplication::processEvents();
    auto shownAfterPost = takeErrorsShown();
    ASSERT_FALSE(shownAfterPost.empty()) << "a post that could not write went unreported";
    RecordProperty("message_after_post", shownAfterPost.front());
    expectTypedRowKept("the post");

    // Leaving the page posts the row: the user is told, and the row stays typed in its dataset (the
    // page itself changes; the failed save is shown and the change goes on).
    grid()->setFocus(Qt::TabFocusReason);
    clickTab(1);
    const auto shownAtTabChange = takeErrorsShown();
    ASSERT_FALSE(shownAtTabChange.empty()) << "a tab change that could not write went unreported";
    RecordProperty("message_at_tab_change", shownAtTabChange.front());
    expectTypedRowKept("the tab change");

    shown->dialogs.answer(false);  // stay, rather than close without the row
    closeWindow();
    const auto shownAtClose = takeErrorsShown();
    ASSERT_FALSE(shownAtClose.empty()) << "a close that could not write went unreported";
    RecordProperty("message_at_close", shownAtClose.front());
    EXPECT_TRUE(shown->window->isVisible()) << "the window closed over a row it could not store";
    expectTypedRowKept("the close");
    EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM B_Totalen WHERE ID = ?", {id(client)}), 0);

    lock.release();
    closeWindow();
    const auto shownAfterRelease = takeErrorsShown();
    EXPECT_TRUE(shownAfterRelease.empty()) << shownAfterRelease.front();
    EXPECT_FALSE(shown->window->isVisible());
    EXPECT_EQ(storedNewRows(), 1);
    EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM B_Totalen WHERE ID = ?", {id(client)}), 1);
    EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM P_Totalen WHERE ID = ?", {id(client)}), 1);
}

// Released while the post waits for it (at the first pause of the engine's busy wait, however long
// the machine took to get there): the post goes through and the user sees nothing.
TEST_F(HeldLockTest, ReleasedWithinTheBusyWaitTheUserSeesNothing) {
    ASSERT_TRUE(shown->active);
    typeNewRow();
    HeldLock lock(db.alias().databaseFile());
    ASSERT_TRUE(lock.locked());
    bool waited = false;
    FaultVfs::install().onNextSleep([&] {
        waited = true;
        lock.release();
    });
    QTest::keyClick(grid(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_TRUE(waited) << "the post did not wait for the lock";
    closeWindow();
    const auto texts = takeErrorsShown();
    EXPECT_TRUE(texts.empty()) << texts.front();
    EXPECT_FALSE(shown->window->isVisible());
    EXPECT_EQ(storedNewRows(), 1);
    EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM B_Totalen WHERE ID = ?", {id(client)}), 1);
}

}  // namespace
}  // namespace woning::testing
