#include "FlowFixture.h"
#include "ui/HoofdViewBinding.h"
#include "ui/QtHostPlatform.h"

#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>

namespace woning::testing {
namespace {

// The window's Qt events drive the flows: show opens, a close by the window system runs the
// system-command steps first, every close asks and then closes, a move by the window system runs
// the system-command steps.
class HoofdViewBindingTest : public FlowFixture {
protected:
    HoofdViewBindingTest() {
        // A filled share keeps the share question away both on showing and on closing.
        db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL) VALUES (?, 100)", {key()});
        startCall(client);
        binding = std::make_unique<ui::HoofdViewBinding>(dialog, view, dm(), call);
        focusOn(entry::ControlKind::DataGrid, dm().DtSrc_Woningaftr);
        dialog.resize(300, 200);
    }
    // Runs before the members are destroyed, so the events caused by hiding still find a live
    // binding.
    ~HoofdViewBindingTest() override { dialog.hide(); }

    void showActive() {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // What the window system delivers for a click on the close box: a spontaneous close event.
    // notify() keeps the flag that sendEvent() would clear.
    void clickCloseBox() {
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        QCoreApplication::instance()->notify(&dialog, &close);
    }
    engine::Value key() const { return engine::Value(std::int64_t{client}); }
    // A cost line the user typed into the focused grid and did not post yet.
    void typeCostLine() {
        dm().Tbl_Woningaftr.append();
        dm().Tbl_Woningaftr.fieldByName("OMSCHRIJVING").setText("Hypotheek");
    }
    int costRows() const {
        return static_cast<int>(db.queryInt("SELECT COUNT(*) FROM Woningaftr WHERE ID = ?", {key()}));
    }

    int client = db.addClient("Jansen");
    QDialog dialog;
    std::unique_ptr<ui::HoofdViewBinding> binding;
};

TEST_F(HoofdViewBindingTest, ShowingTheWindowOpensTheClient) {
    showActive();
    EXPECT_EQ(view.caption, " Eigen Woning");
    // Asks the binding for its flow, since the fixture's own opening flow is not the one the show
    // event drives.
    EXPECT_EQ(binding->opening().clientLookup(), entry::OpeningFlow::ClientLookup::Found);
    EXPECT_TRUE(dm().Tbl_Woningalg.isOpen());
}

TEST_F(HoofdViewBindingTest, OnlyTheCloseBoxRunsTheSystemCommandStepsBeforeClosing) {
    struct Case {
        const char* name;
        bool byCloseBox;  // the window system's close, else the window's own close()
        int stepRuns;
    } cases[] = {{"close box", true, 1}, {"close()", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client = db.addClient(c.name);
        db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL) VALUES (?, 100)", {key()});
        binding.reset();
        startCall(client);
        binding = std::make_unique<ui::HoofdViewBinding>(dialog, view, dm(), call);
        focusOn(entry::ControlKind::DataGrid, dm().DtSrc_Woningaftr);
        showActive();
        typeCostLine();

        if (c.byCloseBox)
            clickCloseBox();
        else
            dialog.close();

        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(binding->systemCommandRuns(), c.stepRuns);
        // Whichever close, the typed line is stored; nothing else is added.
        EXPECT_EQ(costRows(), 1);
        EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM B_Totalen WHERE ID = ?", {key()}), 1);
        EXPECT_FALSE(dm().Tbl_Belastingplichtige.isOpen());
    }
}

// The window system may ask to close again while a close waits for the user (its question runs an
// event loop of its own, which delivers the second request): the first close alone runs its steps.
TEST_F(HoofdViewBindingTest, ACloseAskedForAgainWhileOneIsAnsweredRunsOnce) {
    showActive();
    int nested = 0;
    dm().Tbl_B_EindTotaal.afterPost = [&](engine::Dataset&) {
        ++nested;
        clickCloseBox();
    };

    clickCloseBox();

    EXPECT_EQ(nested, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(binding->systemCommandRuns(), 1);
    EXPECT_EQ(std::count(platform.calls.begin(), platform.calls.end(),
                         std::pair<std::string, void*>{"restore", hostWindow}),
              1);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
    EXPECT_TRUE(view.errors.empty()) << view.errors.front();
}

TEST_F(HoofdViewBindingTest, RefusedCloseKeepsTheWindowShown) {
    db.exec("UPDATE Woningalg SET AANDEELBELPL = NULL WHERE ID = ?", {key()});
    // Answers the share prompt on showing. The share stays empty, so closing asks again, and the
    // second answer below refuses the close.
    dialogs.answer(false);  // no share now
    showActive();
    dialogs.answer(false);  // stay

    clickCloseBox();

    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dm().Tbl_Belastingplichtige.isOpen());
    EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM B_Totalen", {}), 0);
}

TEST_F(HoofdViewBindingTest, MovingTheActiveWindowSavesTheFocusedGrid) {
    showActive();
    typeCostLine();
    ASSERT_EQ(costRows(), 0);

    dialog.windowHandle()->setPosition(dialog.windowHandle()->position() + QPoint(40, 30));
    QCoreApplication::processEvents();

    EXPECT_EQ(costRows(), 1);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(HoofdViewBindingTest, ADragRunsTheSystemCommandStepsOnceHoweverManyMovesItMakes) {
    showActive();
    typeCostLine();
    auto drag = [&] {
        for (int step = 1; step <= 6; ++step) {
            dialog.windowHandle()->setPosition(dialog.windowHandle()->position() + QPoint(5, 3));
            QCoreApplication::processEvents();
        }
    };
    drag();
    EXPECT_EQ(binding->systemCommandRuns(), 1);
    EXPECT_EQ(costRows(), 1);

    // The user's next key ends the drag; the next drag is a command of its own.
    QTest::keyClick(&dialog, Qt::Key_Shift);
    drag();
    EXPECT_EQ(binding->systemCommandRuns(), 2);
    QTest::mouseClick(&dialog, Qt::LeftButton);
    drag();
    EXPECT_EQ(binding->systemCommandRuns(), 3);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(HoofdViewBindingTest, OpeningTheMenuBarRunsTheStepsOnceBeforeTheMenuOpens) {
    auto* bar = new QMenuBar(&dialog);
    QMenu* menu = bar->addMenu("Aangifte");
    menu->addAction("Nieuw");
    bar->addAction("Help");
    bar->setGeometry(0, 0, 300, 24);
    auto* field = new QLineEdit(&dialog);
    field->setGeometry(10, 40, 100, 24);
    int runsWhenShown = -1;
    QObject::connect(menu, &QMenu::aboutToShow, [&] { runsWhenShown = binding->systemCommandRuns(); });
    showActive();
    typeCostLine();

    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(runsWhenShown, 1) << "the steps ran before the menu showed";
    EXPECT_EQ(costRows(), 1) << "the control that had the focus was saved";
    menu->hide();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions().at(1)).center());
    EXPECT_EQ(binding->systemCommandRuns(), 2);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(290, 12));
    EXPECT_EQ(binding->systemCommandRuns(), 2) << "a click beside the items opens nothing";

    runsWhenShown = -1;
    QTest::keyClick(field, Qt::Key_F10);
    EXPECT_EQ(runsWhenShown, 3) << "F10 opens the first menu after the steps";
    menu->hide();
    field->setFocus();
    QCoreApplication::processEvents();
    const bool altOpensTheBar = bar->style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, bar);
    QTest::keyPress(field, Qt::Key_Alt);
    QTest::keyRelease(field, Qt::Key_Alt);
    EXPECT_EQ(binding->systemCommandRuns(), altOpensTheBar ? 4 : 3);
    field->setFocus();
    QCoreApplication::processEvents();
    QTest::keyPress(field, Qt::Key_Alt);
    QTest::keyClick(field, Qt::Key_X, Qt::AltModifier);
    QTest::keyRelease(field, Qt::Key_Alt);
    EXPECT_EQ(binding->systemCommandRuns(), altOpensTheBar ? 4 : 3) << "Alt with another key opens nothing";
}

TEST(QtHostPlatformTest, HidesAndRestoresAHostWindowOfThisProcess) {
    QWidget host;
    host.resize(200, 100);
    host.show();
    // Starts minimised, so the restore has to undo both the hiding and the minimised state.
    host.showMinimized();
    void* id = reinterpret_cast<void*>(host.winId());
    ui::QtHostPlatform platform;

    platform.hideHostWindow(id);
    EXPECT_FALSE(host.isVisible());
    platform.restoreHostWindow(id);
    EXPECT_TRUE(host.isVisible());
    EXPECT_FALSE(host.isMinimized());

    // Ids that name no window of this process are passed over.
    platform.hideHostWindow(nullptr);
    platform.restoreHostWindow(reinterpret_cast<void*>(0x7fff0001));
    EXPECT_TRUE(host.isVisible());
}

}  // namespace
}  // namespace woning::testing
