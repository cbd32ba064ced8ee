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

}  // namespace
}  // namespace woning::testing
