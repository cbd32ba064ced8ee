// The client list under a real X server with openbox, clicked with the X server's own pointer as
// a preparer clicks it: the manager frames and sizes the window, and the buttons must still be
// where the mouse found them whichever client the click selected.
#include "DesktopSession.h"
#include "engine/Database.h"
#include "host/ClientListModel.h"
#include "host/HostWindow.h"
#include "host/ModuleLoader.h"
#include "host/schema/Schema.h"
#include "qtsupport/ModalCloser.h"

#include <QGroupBox>
#include <QProcess>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace woning::testing {
namespace {

// Polled every 50 ms for the hang guard's generous while: a busy machine is slower, not wrong.
constexpr int PollMs = 50;
constexpr int MaxPolls = ModalStallMs / PollMs;

TEST(HostOnDesktop, TheButtonsStayWhereTheyWereWhicheverClientIsClicked) {
    WONING_REQUIRE_DESKTOP();
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty()) GTEST_SKIP() << "xdotool not installed (package xdotool)";
    QTemporaryDir tmp;
    auto db = engine::Database::open(host::initDatabase(tmp.path().toStdString(), true));
    // Client 4 gets a dozen findings (dwellings without a WOZ value whose periods overlap).
    for (int i = 0; i < 12; ++i)
        db->exec("INSERT INTO Woning (ID, CAT, OMSCHRIJVING, PERC_GERECHT, VAN, TOT) VALUES (4, 1, 'Straat " +
                 std::to_string(i) + "', 100, '2013-01-01', '2013-12-31')");
    host::ModuleLoader loader{QStringLiteral("/nergens/libWoning.so")};
    host::HostWindow window(db, loader);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* view = window.findChild<QTableView*>("clients");
    auto* model = qobject_cast<host::ClientListModel*>(view->model());
    const auto selected = [&] {
        const host::ClientRow* client = model->clientAt(view->selectionModel()->currentIndex().row());
        return client ? client->id : 0;
    };
    const auto places = [&] {
        std::map<std::string, QRect> at;
        for (const QPushButton* button : window.findChildren<QPushButton*>())
            at[button->objectName().toStdString()] = QRect(button->mapToGlobal(QPoint()), button->size());
        for (const QGroupBox* panel : window.findChildren<QGroupBox*>())
            at[panel->title().toStdString()] = QRect(panel->mapToGlobal(QPoint()), panel->size());
        return at;
    };
    std::optional<std::map<std::string, QRect>> first;
    for (const std::int64_t client : {2, 1, 4, 3, 2}) {
        const QRect cell = view->visualRect(model->index(static_cast<int>(client) - 1, host::ClientListModel::NameColumn));
        const QPoint at = view->viewport()->mapToGlobal(cell.center());
        // A layout that pushed the row off the screen is a fault in itself; the pointer cannot go there.
        ASSERT_TRUE(window.screen()->geometry().contains(at)) << "client " << client << "'s row is off the screen";
        QProcess click;
        click.start(xdotool, {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
        ASSERT_TRUE(click.waitForFinished(ModalStallMs)) << "xdotool did not end";
        ASSERT_EQ(click.exitCode(), 0) << click.readAllStandardError().toStdString();
        for (int polls = 0; polls < MaxPolls && selected() != client; ++polls) QTest::qWait(PollMs);
        ASSERT_EQ(selected(), client);
        QTest::qWait(PollMs);  // the panels' new text laid out
        const auto now = places();
        if (!first) first = now;
        for (const auto& [name, rect] : now)
            EXPECT_EQ(rect, first->at(name)) << "client " << client << ": " << name << " moved";
    }
}

// The top-level X windows whose name is exactly name, as xdotool finds them.
QList<WId> windowsNamed(const QString& name, bool visibleOnly) {
    QProcess search;
    QStringList args{QStringLiteral("search")};
    if (visibleOnly) args << QStringLiteral("--onlyvisible");
    args << QStringLiteral("--name") << QStringLiteral("^") + QRegularExpression::escape(name) + QStringLiteral("$");
    search.start(QStringLiteral("xdotool"), args);
    search.waitForFinished(ModalStallMs);
    QList<WId> ids;
    for (const QByteArray& line : search.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty()) ids << static_cast<WId>(line.trimmed().toULongLong());
    return ids;
}

// The module window's caption as it opens, with its leading blank.
const QString ModuleCaption = QStringLiteral(" Eigen Woning");

// zurv-host run DIR --open N as the desktop entry starts it: the module opens at the host's
// corner once the manager has placed and framed the host, and after F12 the host stands where it
// stood, its title bar on the screen. Opened before the host was framed, the module took the
// screen's corner for the host's and put the host back with its title bar above the screen.
TEST(HostOnDesktop, RunWithOpenOpensTheModuleAtTheHostsCornerAndPutsTheHostBackOnTheScreen) {
    WONING_REQUIRE_DESKTOP();
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool not installed (package xdotool)";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString dir = tmp.path() + QStringLiteral("/klanten");
    // Client 1 has its shares, so no question stands between the opening and F12.
    host::initDatabase(dir.toStdString(), true);
    QProcess hostProgram;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(*desktopDisplay()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), tmp.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), tmp.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp.path() + QStringLiteral("/config"));
    hostProgram.setProcessEnvironment(env);
    hostProgram.start(QStringLiteral(ZURV_HOST_PATH), {QStringLiteral("run"), dir, QStringLiteral("--open"), QStringLiteral("1")});
    ASSERT_TRUE(hostProgram.waitForStarted(ModalStallMs));
    const auto stop = qScopeGuard([&] {
        hostProgram.kill();
        hostProgram.waitForFinished(ModalStallMs);
    });

    std::optional<FramedWindow> module;
    WId moduleId = 0;
    for (int polls = 0; polls < MaxPolls && !module; ++polls) {
        QTest::qWait(PollMs);
        const QList<WId> found = windowsNamed(ModuleCaption, true);
        if (found.isEmpty()) continue;
        moduleId = found.front();
        module = readFromX(moduleId);
    }
    ASSERT_TRUE(module) << "the module did not open: " << hostProgram.readAllStandardError().toStdString();
    const QList<WId> hosts = windowsNamed(QStringLiteral("Zurv 2013 - ") + dir + QStringLiteral("/zurv.sqlite"), false);
    ASSERT_FALSE(hosts.isEmpty());

    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                                            QString::number(moduleId), QStringLiteral("key"),
                                                            QStringLiteral("F12")}),
              0);
    std::optional<FramedWindow> host;
    // The host is put back once it is on the screen again: read until it stands where it should,
    // or until it has stood still elsewhere for twenty reads in a row.
    int still = 0;
    for (int polls = 0; polls < MaxPolls && still < 20; ++polls) {
        QTest::qWait(PollMs);
        if (!windowsNamed(ModuleCaption, true).isEmpty()) continue;
        if (windowsNamed(QStringLiteral("Zurv 2013 - ") + dir + QStringLiteral("/zurv.sqlite"), true).isEmpty()) continue;
        const std::optional<FramedWindow> now = readFromX(hosts.front());
        if (!now) continue;
        still = host && host->outer() == now->outer() ? still + 1 : 0;
        host = now;
        if (workArea().contains(host->outer()) && host->outer().topLeft() == module->outer().topLeft()) break;
    }
    ASSERT_TRUE(host) << "the host did not come back";
    EXPECT_TRUE(workArea().contains(host->outer())) << "the host's frame lies outside the work area";
    EXPECT_EQ(module->outer().topLeft(), host->outer().topLeft()) << "the module did not open at the host's corner";
}

}  // namespace
}  // namespace woning::testing
