// The module's window under a real X server, where the window manager frames and places it: what
// only a desktop shows (the frame's size, the place the manager gives it, the task bar, the actions
// it offers). Every test runs under openbox and under metacity with a tint2 task bar; each call is
// GetWoning of the built library, as a host makes it.
#include "DesktopSession.h"
#include "hardening/ModuleHost.h"
#include "qtsupport/ModalCloser.h"
#include "support/SuiteDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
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
// framed it and it keeps still, and the share question, if it came.
struct Seen {
    int result = 0;
    WId id = 0;
    std::optional<FramedWindow> window;
    bool listed = false;  // among the manager's windows (_NET_CLIENT_LIST) while shown
    int menuHeight = 0;
    QStringList nativeChildren;
    QStringList shareButtons;
    std::optional<FramedWindow> share;
    // The module's window as it stood while the share question was asked; null: not on the screen.
    std::optional<FramedWindow> behindShare;
    // Where the window stood before the user dragged it by its title bar, when the call did.
    std::optional<FramedWindow> beforeDrag;
    bool timedOut = false;
};

// Drags a window by its title bar, as a user's mouse does, 200 pixels right and 150 down.
void dragByTitleBar(const FramedWindow& window) {
    const QPoint from = window.outer().topLeft() + QPoint(window.outer().width() / 2, window.frame.top() / 2);
    const auto xdotool = [](const QStringList& args) { QProcess::execute(QStringLiteral("xdotool"), args); };
    xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
    for (const QPoint step : {QPoint(40, 30), QPoint(120, 90), QPoint(200, 150)}) {
        QTest::qWait(50);
        xdotool({"mousemove", QString::number(from.x() + step.x()), QString::number(from.y() + step.y())});
    }
    xdotool({"mouseup", "1"});
}

// What the window manager may not offer on the module's window and its questions: a minimised
// window would leave a blank screen, its host being hidden. Metacity follows the window's hints;
// openbox offers minimise and maximise on every dialog whatever its hints, which the window accepts
// there as the lesser evil.
QStringList refusedActions() {
    if (desktopManager() == Manager::Openbox) return {};
    return {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "FULLSCREEN", "RESIZE"};
}

class ModuleOnDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        WONING_REQUIRE_DESKTOP();
        getWoning = builtGetWoning();
        ASSERT_NE(getWoning, nullptr);
        area = workArea();
        ASSERT_FALSE(area.isEmpty());
        // A panel of an earlier test may still be leaving the screen.
        ASSERT_TRUE(availableAreaBecomes(area));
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
    Seen call(QPoint hostCorner, bool drag = false) { return call(hostCorner, nullptr, drag); }
    // The same from a host window of this process, which the module hides and shows again; the
    // corner is the host window's own, frame included, as the host program passes it.
    Seen call(QWidget& host) { return call(host.frameGeometry().topLeft(), &host); }

    Seen call(QPoint hostCorner, QWidget* host, bool drag = false) {
        Seen seen;
        std::optional<FramedWindow> last;
        int stillPolls = 0;
        bool lastChance = false;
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
                    seen.share = framed;
                    if (QWidget* owner = box->parentWidget()) seen.behindShare = readFromX(owner->window()->winId());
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
            if (drag && !seen.beforeDrag) {
                seen.beforeDrag = now;
                dragByTitleBar(*now);
                stillPolls = 0;
                last.reset();
                return;
            }
            // After a drag, still means back where it stood, or never: a window left where the
            // drag ended is seen there once the hang guard gives up.
            if (seen.beforeDrag && now->outer() != seen.beforeDrag->outer() && !lastChance) return;
            seen.window = now;
            seen.id = modal->winId();
            seen.nativeChildren = nativeChildren(modal->winId());
            seen.listed = managedWindows().contains(modal->winId());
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
            if (drag && seen.beforeDrag && !seen.window && !lastChance) {
                lastChance = true;
                watchdog.start(ModalStallMs);
                return;
            }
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
    QRect area;  // the work area while no test's panel stands on the screen
};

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

// Waits until the window stands framed at expected, or has kept still elsewhere for twenty reads
// in a row (a window put back once it is on the screen again can pause on its way, more so on a
// busy machine); null when it is never framed.
std::optional<FramedWindow> settledAt(QWidget& window, const QRect& expected) {
    std::optional<FramedWindow> last;
    for (int stillPolls = 0, polls = 0; polls < MaxPolls && stillPolls < 20; ++polls) {
        QTest::qWait(PollMs);
        const std::optional<FramedWindow> now = readFromX(window.winId());
        stillPolls = now && last && now->outer() == last->outer() ? stillPolls + 1 : 0;
        last = now;
        if (now && now->outer() == expected) return now;
    }
    return last;
}

TEST_F(ModuleOnDesktop, ThreeCallsInARowOpenAtOneGeometryAtTheHostsCornerWithTheCloseBox) {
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
        // As large as the work area allows at the host's corner.
        EXPECT_EQ(outer, QRect(hostBefore->outer().topLeft(), area.bottomRight())) << "call " << i;
        if (first) {
            EXPECT_EQ(outer, *first) << "call " << i;
        }
        first = outer;
        const QStringList& actions = seen.window->actions;
        EXPECT_TRUE(actions.contains("CLOSE")) << actions.join(' ').toStdString();
        for (const QString& refused : refusedActions())
            EXPECT_FALSE(actions.contains(refused)) << "call " << i << ": " << refused.toStdString();
        // The host comes back where it stood, so the next call opens at the same corner.
        const std::optional<FramedWindow> hostAfter = settledAt(host, hostBefore->outer());
        ASSERT_TRUE(hostAfter) << "call " << i;
        EXPECT_EQ(hostAfter->outer(), hostBefore->outer()) << "call " << i;
    }
}

TEST_F(ModuleOnDesktop, AnyHostCornerAndStoredSizeGiveAUsableWindowWhollyInTheWorkArea) {
    giveShares();
    enum class Expect {
        ToTheFarCorner,     // from the host's corner to the work area's far corner
        TheWholeArea,       // the work area itself
        TheDesignInTheFarCorner,
        TheStoredSize,      // 800 x 600 at the host's corner
    };
    struct Case {
        const char* name;
        const char* settings;
        QPoint host;
        Expect expect;
    };
    const Case cases[] = {
        // The desktop entry's host stands centred on the screen.
        {"a centred host", "", {601, 307}, Expect::ToTheFarCorner},
        {"a host near the far corner", "", {1500, 900}, Expect::TheDesignInTheFarCorner},
        {"Width=0, Height=0", "Width=0\nHeight=0\n", {0, 0}, Expect::TheWholeArea},
        {"Width=-5, Height=-5", "Width=-5\nHeight=-5\n", {601, 307}, Expect::ToTheFarCorner},
        {"Width=1, Height=1", "Width=1\nHeight=1\n", {0, 0}, Expect::TheWholeArea},
        {"a stored size that fits", "Width=800\nHeight=600\n", {601, 307}, Expect::TheStoredSize},
    };
    for (const Case& c : cases) {
        storeSettings(c.settings);
        const Seen seen = call(c.host);
        ASSERT_FALSE(seen.timedOut) << c.name;
        EXPECT_EQ(seen.result, 2) << c.name;
        ASSERT_TRUE(seen.window) << c.name;
        QRect expected;
        switch (c.expect) {
        case Expect::ToTheFarCorner: expected = QRect(c.host, area.bottomRight()); break;
        case Expect::TheWholeArea: expected = area; break;
        case Expect::TheStoredSize: expected = QRect(c.host, QSize(800, 600)); break;
        case Expect::TheDesignInTheFarCorner: {
            // The design's client area of 634 x 425 below the menu bar, in the manager's frame,
            // moved left and up just enough.
            const QMargins frame = seen.window->frame;
            const QSize design(634 + frame.left() + frame.right(), 425 + seen.menuHeight + frame.top() + frame.bottom());
            expected = QRect(area.bottomRight() - QPoint(design.width() - 1, design.height() - 1), design);
            break;
        }
        }
        EXPECT_EQ(seen.window->outer(), expected) << c.name;
        EXPECT_TRUE(area.contains(seen.window->outer())) << c.name;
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
    const QRect below = QRect(0, 40, 1920, 1040).intersected(area);
    ASSERT_TRUE(availableAreaBecomes(below));

    const Seen seen = call({0, 0});
    ASSERT_FALSE(seen.timedOut);
    ASSERT_TRUE(seen.window);
    EXPECT_EQ(seen.window->outer(), below) << "the host's corner lies under the panel";
    panel.close();
    EXPECT_TRUE(availableAreaBecomes(area));
}

TEST_F(ModuleOnDesktop, TheShareQuestionStandsOverTheShownWindowAndReadsOkAndAnnulerenWhateverTheLocale) {
    // The tests run under LANG=C (DesktopMain.cpp).
    const Seen seen = call({0, 0});
    ASSERT_FALSE(seen.timedOut);
    ASSERT_TRUE(seen.share);
    QStringList buttons = seen.shareButtons;
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"Annuleren", "OK"}));
    // Asked with the host hidden and the window not yet shown, the question would stand alone on
    // an empty screen.
    ASSERT_TRUE(seen.behindShare) << "the window is not on the screen behind the question";
    EXPECT_TRUE(seen.behindShare->outer().contains(seen.share->outer().center()));
    const QStringList& actions = seen.share->actions;
    EXPECT_TRUE(actions.contains("CLOSE")) << actions.join(' ').toStdString();
    for (const QString& refused : refusedActions())
        EXPECT_FALSE(actions.contains(refused)) << refused.toStdString();
    EXPECT_TRUE(db.isNull("SELECT MAX(AANDEELBELPL) FROM Woningalg WHERE ID = ?", {engine::Value(std::int64_t{client})}))
        << "Annuleren leaves the share empty";
}

// The module opened from a button of its host, which the call hides: the window is the one way
// back to the program, so it has a title bar and an entry of its own in the task bar (and Alt+Tab),
// and lies inside the work area, at the host's corner.
TEST_F(ModuleOnDesktop, OpenedFromTheHostsButtonTheWindowHasATitleBarATaskBarEntryAndFitsTheWorkArea) {
    giveShares();
    QWidget host;
    host.setWindowTitle(QStringLiteral("Zurv 2013"));
    host.resize(720, 520);
    auto* open = new QPushButton(QStringLiteral("Belastingplichtige"), &host);
    open->setGeometry(20, 20, 160, 30);
    host.show();
    const std::optional<FramedWindow> hostFramed = settled(host);
    ASSERT_TRUE(hostFramed);
    std::optional<Seen> seen;
    QObject::connect(open, &QPushButton::clicked, [&] { seen = call(host); });
    const QPoint button = open->mapToGlobal(open->rect().center());
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("mousemove"), QString::number(button.x()), QString::number(button.y()),
                                 QStringLiteral("click"), QStringLiteral("1")}),
              0);
    for (int polls = 0; polls < MaxPolls && !seen; ++polls) QTest::qWait(PollMs);
    ASSERT_TRUE(seen) << "the click did not open the module";
    ASSERT_FALSE(seen->timedOut);
    ASSERT_TRUE(seen->window);
    const FramedWindow& window = *seen->window;
    EXPECT_GT(window.frame.top(), window.frame.bottom()) << "a title bar above the window";
    EXPECT_TRUE(seen->listed) << "not among the windows the manager lists for its task bar";
    EXPECT_FALSE(window.states.contains("SKIP_TASKBAR")) << window.states.join(' ').toStdString();
    EXPECT_FALSE(window.states.contains("SKIP_PAGER")) << window.states.join(' ').toStdString();
    EXPECT_TRUE(area.contains(window.outer())) << "outside the work area: the task bar would cover it";
    EXPECT_EQ(window.outer().topLeft(), hostFramed->outer().topLeft());
    EXPECT_TRUE(window.actions.contains("CLOSE")) << window.actions.join(' ').toStdString();
    for (const QString& refused : refusedActions())
        EXPECT_FALSE(window.actions.contains(refused)) << refused.toStdString();
}

// A message at opening (here a stored amount that is no number) is shown before the window: the
// window keeps its controls inside its own native window, as without the message. Native child
// windows would take the key and focus routing away from the window's key preview.
TEST_F(ModuleOnDesktop, AMessageAtOpeningLeavesTheWindowWithoutNativeChildWindows) {
    giveShares();
    db.exec("INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ) VALUES (?, 1, 'Kerkstraat 12', 'abc')",
            {engine::Value(std::int64_t{client})});
    const Seen seen = call({0, 0});
    ASSERT_FALSE(seen.timedOut);
    ASSERT_TRUE(seen.window);
    EXPECT_TRUE(seen.nativeChildren.isEmpty()) << seen.nativeChildren.join('\n').toStdString();
}

// The window stays at the corner it was placed at: a drag by the title bar, which the manager
// offers, ends with the window back where it stood.
TEST_F(ModuleOnDesktop, ADragByTheTitleBarEndsWithTheWindowWhereItStood) {
    giveShares();
    storeSettings("Width=800\nHeight=600\n");
    const Seen seen = call({300, 200}, true);
    ASSERT_FALSE(seen.timedOut);
    ASSERT_TRUE(seen.beforeDrag);
    ASSERT_TRUE(seen.window);
    EXPECT_EQ(seen.beforeDrag->outer(), QRect(300, 200, 800, 600));
    EXPECT_EQ(seen.window->outer(), seen.beforeDrag->outer());
}

}  // namespace
}  // namespace woning::testing
