// Errors that no handler catches reach the standard error display and never Qt's event loop.
#include "HoofdFixture.h"
#include "engine/Errors.h"
#include "ui/ErrorText.h"
#include "ui/FormEvents.h"
#include "ui/Guard.h"
#include "ui/Memo.h"
#include "ui/SpeedButton.h"

#include <QMenuBar>
#include <QPlainTextEdit>

#include <stdexcept>

namespace woning::testing {
namespace {

// The stop is added when the last character's code lies above 46, the code of '.'. "zijn" ends in
// 'n' (110) and gains one, "Klaar." ends in 46 itself and stays as it is, and an empty message has
// no last character to compare, so it stays empty.
TEST(ErrorTextTest, AFullStopFollowsALastCharacterAboveTheFullStop) {
    struct Case {
        const char* message;
        const char* shown;
    };
    // The euro row guards the comparison itself: in UTF-8 its last byte is 0xAC, which is negative
    // where char is signed and would then seem to lie below '.'.
    const Case cases[] = {
        {"Percentage kan niet groter dan 100 % zijn", "Percentage kan niet groter dan 100 % zijn."},
        {"Waarde ?", "Waarde ?."},  // '?' lies above '.'
        {"Klaar.", "Klaar."},
        {"Fout: ", "Fout: "},    // a blank lies below
        {"Regel -", "Regel -"},  // '-' is 45
        {"tot 2013", "tot 2013."},
        {"bedrag \u20AC", "bedrag \u20AC."},  // a character beyond ASCII counts as one
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::withFullStop(c.message), c.shown) << c.message;
    EXPECT_EQ(ui::standardErrorText(std::make_exception_ptr(std::runtime_error("kapot"))), "kapot.");
    // A thrown int has no what() to read, so a fixed text stands in for the message.
    EXPECT_EQ(ui::standardErrorText(std::make_exception_ptr(42)), "Onbekende fout.");
}

// Qt does not support exceptions that pass through its event delivery, so the error has to be
// caught around the handler. The second click shows that the button still works after the first
// error, and that each throw gives one message.
TEST(ErrorHandlingTest, AnErrorInAClickHandlerIsShownOnceAndTheWindowRunsOn) {
    ShownHoofd shown(0, false);
    auto* button = shown.control<ui::SpeedButton>("SpeedButton1");
    int clicks = 0;
    button->onClick = [&](QWidget*) {
        // Counted before the throw, so the counter records every call although none of them
        // returns normally.
        ++clicks;
        throw engine::ModuleError("Percentage kan niet groter dan 100 % zijn");
    };
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(shown.dialogs.messages.size(), 2u);
    EXPECT_EQ(shown.dialogs.messages[0].kind, ScriptedDialogs::Kind::Error);
    EXPECT_EQ(shown.dialogs.messages[0].text, "Percentage kan niet groter dan 100 % zijn.");
    EXPECT_TRUE(shown.window->isVisible());
}

// The handler throws just as in the test above, but the exception type alone suppresses the
// dialog.
TEST(ErrorHandlingTest, ASilentStopShowsNothing) {
    ShownHoofd shown(0, false);
    auto* button = shown.control<ui::SpeedButton>("SpeedButton2");
    button->onClick = [](QWidget*) { throw engine::SilentStop(); };
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(shown.dialogs.messages.empty());
}

// The form's preview handler sees a key before the focused control does. Its throw on 'x' drops
// that one key: of "axb" the memo receives 'a' and 'b', and the error is reported once.
TEST(ErrorHandlingTest, AnErrorInAKeyPreviewHandlerEndsThatKey) {
    ShownHoofd shown(0, false);
    // Without an active window Qt reports no focus widget, and the focus check below could not
    // hold.
    ASSERT_TRUE(shown.active);
    shown.window->formEvents().events.onKeyPress = [](QChar& key) {
        if (key == u'x') throw std::runtime_error("geweigerd");
    };
    auto* memo = shown.control<ui::Memo>("Memo_Inkomsten");
    // A plain text control here: its own enter event would hand the focus back to its grid.
    memo->onEnter = {};
    memo->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), memo);
    // Moves the cursor behind the text already in the memo, so that the typed letters are appended
    // to it.
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo, "axb");
    EXPECT_EQ(memo->toPlainText(), "Memo_Inkomstenab");
    ASSERT_EQ(shown.dialogs.texts(), std::vector<std::string>{"geweigerd."});
}

TEST(ErrorHandlingTest, AnErrorWhereNothingMayThrowIsShownOnceAfterItAndDroppedWithItsControl) {
    ShownHoofd shown(0, false);
    auto* button = shown.control<ui::SpeedButton>("SpeedButton1");
    // The report is queued for the event loop and tied to the button; the message appears when
    // events are processed.
    ui::reportLater(button, std::make_exception_ptr(engine::ModuleError("Regel niet te lezen")));
    // Nothing in the middle of the notification that failed.
    EXPECT_TRUE(shown.dialogs.messages.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.dialogs.texts(), std::vector<std::string>{"Regel niet te lezen."});

    // The receiver is destroyed while its report is still waiting. The count therefore stays at 1,
    // the message from the first half of the test.
    auto* gone = new QObject(shown.window.get());
    ui::reportLater(gone, std::make_exception_ptr(std::runtime_error("te laat")));
    delete gone;
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.dialogs.messages.size(), 1u);
}

}  // namespace
}  // namespace woning::testing
