// A window kept after its modal run costs the calls after it nothing: later modal runs never
// reach it or its controls, and a help window left open goes with the run.
#include "HoofdFixture.h"
#include "support/ScriptedPlatform.h"

#include <QAction>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTimer>

namespace woning::testing {
namespace {

// Counts the modality events a control receives.
class ModalityEvents : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked) ++count;
        return false;
    }
};

// Runs a dialog modally until it closes itself, as a later call's window does.
void runModal(QDialog& dialog) {
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.close(); });
    dialog.exec();
}

TEST(KeptWindowTest, LaterModalRunsNeverReachAWindowKeptAfterItsOwn) {
    NoWindowSettings settings;
    ScriptedDialogs dialogs;
    ui::TFrm_Hoofd kept(&settings);
    kept.setDialogs(&dialogs);
    QTimer::singleShot(0, &kept, [&kept] { kept.close(); });
    kept.showModal();
    ASSERT_FALSE(kept.isVisible());

    ModalityEvents seen;
    QWidget* memo = kept.control<QPlainTextEdit>(QStringLiteral("Memo_Inkomsten"));
    ASSERT_NE(memo, nullptr);
    memo->installEventFilter(&seen);
    QDialog later;
    runModal(later);
    runModal(later);
    EXPECT_EQ(seen.count, 0);
    memo->removeEventFilter(&seen);
}

TEST(KeptWindowTest, AHelpWindowLeftOpenEndsWithTheModalRun) {
    NoWindowSettings settings;
    ScriptedDialogs dialogs;
    ScriptedPlatform platform;  // no help file of the suite: the module's own help opens
    ui::TFrm_Hoofd kept(&settings);
    kept.setDialogs(&dialogs);
    kept.setPlatform(&platform);
    bool helpShown = false;
    QTimer::singleShot(0, &kept, [&] {
        kept.menuAction(QStringLiteral("Help1"))->trigger();
        helpShown = kept.helpWindow() && kept.helpWindow()->isVisible();
        kept.close();
    });
    kept.showModal();
    EXPECT_TRUE(helpShown);
    EXPECT_EQ(kept.helpWindow(), nullptr);
    kept.setPlatform(nullptr);
}

}  // namespace
}  // namespace woning::testing
