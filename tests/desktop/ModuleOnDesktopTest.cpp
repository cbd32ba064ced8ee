// The module's window under a real X server with openbox, where the window manager frames and
// places it: what only a desktop shows (the frame's size, the place the manager gives it, the
// actions it offers). Each call is GetWoning of the built library, as a host makes it.
#include "DesktopSession.h"
#include "hardening/ModuleHost.h"
#include "qtsupport/ModalCloser.h"
#include "support/SuiteDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace woning::testing {
namespace {

namespace fs = std::filesystem;

// Waits until the window manager's available area of the screen is this one.
// The waits below poll every 50 ms and give up only after the hang guard's generous while: a slow
// or busy machine takes longer to frame a window, it does not fail the test.
constexpr int PollMs = 50;
constexpr int MaxPolls = ModalStallMs / PollMs;

bool availableAreaBecomes(const QRect& area) {
    for (int polls = 0; polls < MaxPolls && QGuiApplication::primaryScreen()->availableGeometry() != area; ++polls)
        QTest::qWait(PollMs);
    return QGuiApplication::primaryScreen()->availableGeometry() == area;
}

// What a user saw in one call: the module's window as the X server has it, once the manager has
// framed it and it keeps still, and the buttons of the share question, if it came.
struct Seen {
    int result = 0;
    std::optional<FramedWindow> window;
    int menuHeight = 0;
    QStringList shareButtons;
    QStringList shareActions;
    bool timedOut = false;
};

class ModuleOnDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        WONING_REQUIRE_DESKTOP();
        getWoning = builtGetWoning();
        ASSERT_NE(getWoning, nullptr);
        // A panel of an earlier test may still be leaving the screen.
        ASSERT_TRUE(availableAreaBecomes(QRect(0, 0, 1920, 1080)));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString((db.dir() / "config").string()));
        client = db.addClient("Jansen");
    }

    void storeSettings(const std::string& windowInfo) {
        fs::create_directories(db.dir() / "config" / "Zurv");
        std::ofstream(db.dir() / "config" / "Zurv" / "Z2013.conf") << "[WindowInfo]\n" << windowInfo;
    }

    void giveShares() {
        db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL) VALUES (?, 100)", {engine::Value(std::int64_t{client})});
    }

    // Calls the module for the client from a host whose window's corner is hostCorner; answers
    // the share question with Annuleren, looks at the window, closes it.
    Seen call(QPoint hostCorner) { return call(hostCorner, nullptr); }
    // The same from a host window of this process, which the module hides and shows again; the
    // corner is the host window's own, frame included, as the host program passes it.
    Seen call(QWidget& host) { return call(host.frameGeometry().topLeft(), &host); }

    Seen call(QPoint hostCorner, QWidget* host) {
        Seen seen;
        std::optional<FramedWindow> last;
        int stillPolls = 0;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // Annuleren to the share question; OK to any other (leaving without a share).
                const bool share = box->text().contains(QLatin1String("automatisch"));
                if (share) {
                    // Looked at once the manager has framed it.
                    const std::optional<FramedWindow> framed = readFromX(box->winId());
                    if (!framed) return;
                    seen.shareActions = framed->actions;
                    for (QAbstractButton* button : box->buttons()) seen.shareButtons << button->text();
                }
                if (QAbstractButton* answer = box->button(share ? QMessageBox::Cancel : QMessageBox::Ok))
                    answer->click();
                else
                    box->accept();
                return;
            }
            if (seen.window) return;
            // The manager frames the window, and the window fits itself to the frame once; what
            // the user is left with is the geometry that no longer changes.
            const std::optional<FramedWindow> now = readFromX(modal->winId());
            stillPolls = now && last && now->outer() == last->outer() ? stillPolls + 1 : 0;
            last = now;
            if (stillPolls < 4) return;
            seen.window = now;
            if (auto* menu = modal->findChild<QMenuBar*>()) seen.menuHeight = menu->height();
            // Queued: the close question runs a modal loop of its own, in which this timer must
            // fire again to answer it.
            QTimer::singleShot(0, modal, [modal] { modal->close(); });
        });
        poll.start();
        // Against a hang only, per call: a window that never settles or never closes fails the test.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            seen.timedOut = true;
            if (QWidget* modal = QApplication::activeModalWidget()) modal->hide();
        });
        watchdog.start(ModalStallMs);
        const HostRect rect{hostCorner.x(), hostCorner.y(), hostCorner.x() + 720, hostCorner.y() + 520};
        seen.result = getWoning(1, client, host ? reinterpret_cast<void*>(host->winId()) : nullptr, &rect, 0);
        return seen;
    }

    SuiteDatabase db;
    GetWoningFunction getWoning = nullptr;
    int client = 0;
};

const QRect screen(0, 0, 1920, 1080);

// Waits until the window manager has framed the window and it keeps still; null when it never does.
std::optional<FramedWindow> settled(QWidget& window) {
    std::optional<FramedWindow> last;
    for (int stillPolls = 0, polls = 0; polls < MaxPolls; ++polls) {
        QTest::qWait(PollMs);
        const std::optional<FramedWindow> now = readFromX(window.winId());
        stillPolls = now && last && now->outer() == last->outer() ? stillPolls + 1 : 0;
        last = now;
        if (stillPolls >= 4) return now;
    }
    return std::nullopt;
}

TEST_F(ModuleOnDesktop, ThreeCallsInARowOpenAtOneGeometryOnTheScreenWithOnlyTheCloseBox) {
    giveShares();
    // A host window where the window manager puts it, as the desktop entry's host stands (openbox
    // centres it; shown again without a place of its own it would put it elsewhere).
    QWidget host;
    host.resize(720, 520);
    host.show();
    const std::optional<FramedWindow> hostBefore = settled(host);
    ASSERT_TRUE(hostBefore);
    std::optional<QRect> first;
    for (int i = 1; i <= 3; ++i) {
        const Seen seen = call(host);
        ASSERT_FALSE(seen.timedOut) << "call " << i;
        ASSERT_EQ(seen.result, 2) << "call " << i;
        ASSERT_TRUE(seen.window) << "call " << i;
        const QRect outer = seen.window->outer();
        // As large as the screen allows at the host's corner.
        EXPECT_EQ(outer, QRect(hostBefore->outer().topLeft(), screen.bottomRight())) << "call " << i;
        if (first) {
            EXPECT_EQ(outer, *first) << "call " << i;
        }
        first = outer;
        // A minimised module would leave a blank screen, its host being hidden.
        const QStringList& actions = seen.window->actions;
        EXPECT_TRUE(actions.contains("CLOSE")) << actions.join(' ').toStdString();
        for (const char* refused : {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "FULLSCREEN", "MOVE", "RESIZE"})
            EXPECT_FALSE(actions.contains(QLatin1String(refused))) << "call " << i << ": " << refused;
        // The host comes back where it stood, so the next call opens at the same corner.
        const std::optional<FramedWindow> hostAfter = settled(host);
        ASSERT_TRUE(hostAfter) << "call " << i;
        EXPECT_EQ(hostAfter->outer(), hostBefore->outer()) << "call " << i;
    }
}

TEST_F(ModuleOnDesktop, AnyHostCornerAndStoredSizeGiveAUsableWindowWhollyOnTheScreen) {
    giveShares();
    struct Case {
        const char* name;
        const char* settings;
        QPoint host;
        QRect outer;  // null: the design's size in the screen's far corner
    };
    const Case cases[] = {
        // The desktop entry's host stands centred on the screen.
        {"a centred host", "", {601, 307}, {601, 307, 1319, 773}},
        {"a host near the far corner", "", {1500, 900}, QRect()},
        {"Width=0, Height=0", "Width=0\nHeight=0\n", {0, 0}, screen},
        {"Width=-5, Height=-5", "Width=-5\nHeight=-5\n", {601, 307}, {601, 307, 1319, 773}},
        {"Width=1, Height=1", "Width=1\nHeight=1\n", {0, 0}, screen},
        {"a stored size that fits", "Width=800\nHeight=600\n", {601, 307}, {601, 307, 800, 600}},
    };
    for (const Case& c : cases) {
        storeSettings(c.settings);
        const Seen seen = call(c.host);
        ASSERT_FALSE(seen.timedOut) << c.name;
        EXPECT_EQ(seen.result, 2) << c.name;
        ASSERT_TRUE(seen.window) << c.name;
        QRect expected = c.outer;
        if (expected.isNull()) {
            // The design's client area of 634 x 425 below the menu bar, in the manager's frame,
            // moved left and up just enough.
            const QMargins frame = seen.window->frame;
            const QSize design(634 + frame.left() + frame.right(), 425 + seen.menuHeight + frame.top() + frame.bottom());
            expected = QRect(QPoint(1920 - design.width(), 1080 - design.height()), design);
        }
        EXPECT_EQ(seen.window->outer(), expected) << c.name;
        EXPECT_TRUE(screen.contains(seen.window->outer())) << c.name;
    }
}

TEST_F(ModuleOnDesktop, APanelAtTheTopKeepsTheWindowBelowItWithoutAMoveBack) {
    giveShares();
    // A panel 40 pixels high along the top: the window manager takes it off the available area.
    QWidget panel;
    panel.resize(1920, 40);
    panel.show();
    ASSERT_TRUE(settled(panel));
    QProcess::execute(QStringLiteral("xprop"),
                      {QStringLiteral("-id"), QString::number(panel.winId()), QStringLiteral("-f"),
                       QStringLiteral("_NET_WM_STRUT_PARTIAL"), QStringLiteral("32c"), QStringLiteral("-set"),
                       QStringLiteral("_NET_WM_STRUT_PARTIAL"), QStringLiteral("0, 0, 40, 0, 0, 0, 0, 0, 0, 1919, 0, 0")});
    const QRect below(0, 40, 1920, 1040);
    ASSERT_TRUE(availableAreaBecomes(below));

    const Seen seen = call({0, 0});
    ASSERT_FALSE(seen.timedOut);
    ASSERT_TRUE(seen.window);
    EXPECT_EQ(seen.window->outer(), below) << "the host's corner lies under the panel";
    panel.close();
    EXPECT_TRUE(availableAreaBecomes(screen));
}

TEST_F(ModuleOnDesktop, TheShareQuestionReadsOkAndAnnulerenWhateverTheLocaleAndCannotBeMinimised) {
    // The tests run under LANG=C (DesktopMain.cpp).
    const Seen seen = call({0, 0});
    ASSERT_FALSE(seen.timedOut);
    QStringList buttons = seen.shareButtons;
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"Annuleren", "OK"}));
    // Minimised, the question would leave the window it blocks without a way on.
    EXPECT_TRUE(seen.shareActions.contains("CLOSE")) << seen.shareActions.join(' ').toStdString();
    EXPECT_FALSE(seen.shareActions.contains("MINIMIZE")) << seen.shareActions.join(' ').toStdString();
    EXPECT_TRUE(db.isNull("SELECT MAX(AANDEELBELPL) FROM Woningalg WHERE ID = ?", {engine::Value(std::int64_t{client})}))
        << "Annuleren leaves the share empty";
}

}  // namespace
}  // namespace woning::testing
