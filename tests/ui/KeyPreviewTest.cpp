// The window sees every key before the focused control; menu shortcuts come first of all.
#include "HoofdFixture.h"

#include "ui/FormScaler.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QSignalSpy>

namespace woning::testing {
namespace {

class KeyPreviewTest : public ::testing::Test {
protected:
    KeyPreviewTest() {
        memo = shown.control<QPlainTextEdit>("Memo_Inkomsten");
        memo->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        memo->moveCursor(QTextCursor::End);
    }

    QString typed() const { return memo->toPlainText().mid(QStringLiteral("Memo_Inkomsten").size()); }

    ShownHoofd shown{0, false};
    QPlainTextEdit* memo = nullptr;
};

TEST_F(KeyPreviewTest, ThePreviewMayReplaceOrDiscardACharacterBeforeTheControlSeesIt) {
    ASSERT_TRUE(shown.active);
    std::string seen;
    shown.window->scaler().events.onKeyPress = [&](QChar& key) {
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
    shown.window->scaler().events.onKeyDown = [&](int& key, Qt::KeyboardModifiers) {
        ++downs;
        if (key == Qt::Key_Z) key = 0;
    };
    QTest::keyClicks(QApplication::focusWidget(), "zy");
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(typed(), "y");
}

TEST_F(KeyPreviewTest, InsertAndF12ChooseTheirMenuItemsWhereverTheFocusIsAndNeverReachThePreview) {
    QSignalSpy nieuw(shown.window->menuAction("Nieuw1"), &QAction::triggered);
    QSignalSpy afsluiten(shown.window->menuAction("Afsluiten1"), &QAction::triggered);
    std::vector<int> previewed;
    shown.window->scaler().events.onKeyDown = [&](int& key, Qt::KeyboardModifiers) { previewed.push_back(key); };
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

}  // namespace
}  // namespace woning::testing
