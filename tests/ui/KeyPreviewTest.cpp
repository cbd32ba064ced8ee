// The window sees every key before the focused control; menu shortcuts come first of all.
#include "HoofdFixture.h"
#include "ui/FormEvents.h"
#include "ui/Memo.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>

namespace woning::testing {
namespace {

// Hooks handlers into the window's form events and checks what they see, what the focused memo
// receives afterwards and how often they are called. The fixture uses an unbound window, with the
// memo focused and its caret at the end, and typed returns what was added to it. Handlers get keys
// by reference, so they can change or clear them. The later tests follow the preview through
// hiding, showing and closing the window.
class KeyPreviewTest : public ::testing::Test {
protected:
    KeyPreviewTest() {
        memo = shown.control<ui::Memo>("Memo_Inkomsten");
        // A plain text control here: its own enter event would hand the focus back to its grid.
        memo->onEnter = {};
        memo->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        memo->moveCursor(QTextCursor::End);
    }

    // The memo starts out holding its own name as text, so everything after those 14 characters
    // was typed. This relies on the caret having been moved to the end.
    QString typed() const { return memo->toPlainText().mid(QStringLiteral("Memo_Inkomsten").size()); }

    ShownHoofd shown{0, false};
    ui::Memo* memo = nullptr;
};

TEST_F(KeyPreviewTest, ThePreviewMayReplaceOrDiscardACharacterBeforeTheControlSeesIt) {
    ASSERT_TRUE(shown.active);
    std::string seen;
    // The handler records each character before changing it, so seen holds "aqc" while the memo
    // gets "bc": a became b and q was dropped.
    shown.window->formEvents().events.onKeyPress = [&](QChar& key) {
        seen += static_cast<char>(key.unicode());
        if (key == u'a') key = u'b';
        if (key == u'q') key = QChar(0);
    };
    QTest::keyClicks(QApplication::focusWidget(), "aqc");
    EXPECT_EQ(seen, "aqc");
    EXPECT_EQ(typed(), "bc");
}

TEST_F(KeyPreviewTest, AKeyDownHandlerThatClearsTheKeyStopsIt) {
    int downs = 0;
    shown.window->formEvents().events.onKeyDown = [&](int& key, Qt::KeyboardModifiers) {
        ++downs;
        if (key == Qt::Key_Z) key = 0;
    };
    QTest::keyClicks(QApplication::focusWidget(), "zy");
    // The cleared z still counts as seen, but no character follows from it.
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(typed(), "y");
}

TEST_F(KeyPreviewTest, InsertAndF12ChooseTheirMenuItemsWhereverTheFocusIsAndNeverReachThePreview) {
    QSignalSpy nieuw(shown.window->menuAction("Nieuw1"), &QAction::triggered);
    QSignalSpy afsluiten(shown.window->menuAction("Afsluiten1"), &QAction::triggered);
    std::vector<int> previewed;
    shown.window->formEvents().events.onKeyDown = [&](int& key, Qt::KeyboardModifiers) { previewed.push_back(key); };
    // Sent to the window and not to a widget, so the key takes the route of real input, on which
    // shortcuts are looked up first.
    QTest::keyClick(shown.window->windowHandle(), Qt::Key_Insert);
    EXPECT_EQ(nieuw.count(), 1);
    shown.window->setActivePage(2);
    shown.control("DBEdit4")->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QTest::keyClick(shown.window->windowHandle(), Qt::Key_Insert);
    EXPECT_EQ(nieuw.count(), 2);
    QTest::keyClick(shown.window->windowHandle(), Qt::Key_F12);
    EXPECT_EQ(afsluiten.count(), 1);
    EXPECT_TRUE(previewed.empty());
}

TEST_F(KeyPreviewTest, AHiddenWindowStopsWatchingTheApplicationUntilItIsShownAgain) {
    ui::FormEvents& kit = shown.window->formEvents();
    int downs = 0;
    kit.events.onKeyDown = [&](int&, Qt::KeyboardModifiers) { ++downs; };
    EXPECT_TRUE(kit.keyPreviewInstalled());
    shown.window->hide();
    EXPECT_FALSE(kit.keyPreviewInstalled()) << "a kept window must cost other windows nothing per event";

    // Another window meanwhile; it also takes the activation, which the window gets back below.
    QLineEdit other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // The handler must not see this key: if it did, downs would be 2 at the end instead of 1.
    QTest::keyClicks(&other, "x");
    EXPECT_EQ(other.text(), "x");
    other.close();

    shown.window->show();
    shown.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown.window.get()));
    EXPECT_TRUE(kit.keyPreviewInstalled());
    memo->setFocus(Qt::MouseFocusReason);
    // Being active does not yet mean that the memo has the focus, so the test waits for that
    // before typing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == memo; }));
    QTest::keyClicks(memo, "k");
    EXPECT_EQ(downs, 1) << "previewed once, after the window came back";
    EXPECT_EQ(typed(), "k");
}

TEST_F(KeyPreviewTest, AClosingWindowAsksAndTellsOnceWhileThePreviewWatchesTheApplication) {
    ui::FormEvents& kit = shown.window->formEvents();
    ASSERT_TRUE(kit.keyPreviewInstalled());
    int queries = 0;
    int closes = 0;
    // The handler leaves its argument alone, so the closing goes ahead.
    kit.events.onCloseQuery = [&](bool&) { ++queries; };
    kit.events.onClose = [&] { ++closes; };
    shown.window->close();
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(shown.window->isVisible());
    // Both handlers refer to local counters, and the fixture closes the window once more after
    // this test's locals are gone, so they are removed here.
    kit.events.onCloseQuery = {};
    kit.events.onClose = {};
}

}  // namespace
}  // namespace woning::testing
