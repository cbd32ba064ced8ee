// The client list as a preparer uses it all day: buttons that stay where the mouse expects them,
// and a list that follows what other programs and desks do to the clients.
#include "engine/Database.h"
#include "host/ClientEdit.h"
#include "host/ClientListModel.h"
#include "host/HostWindow.h"
#include "host/ModuleLoader.h"
#include "host/StartFailure.h"
#include "host/StatusLine.h"
#include "host/recalc/Recalc.h"
#include "host/schema/Schema.h"
#include "host/HostCommands.h"
#include "qtsupport/ModalCloser.h"
#include "qtsupport/ProgramRun.h"
#include "support/Backends.h"

#include <QGroupBox>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

namespace woning::host {
namespace {

// How long a change may take to show before the test calls the window stuck: a guard against a
// list that never follows, far above the window's own interval.
constexpr int StuckMs = 60000;

struct HostDesk : ::testing::Test {
    void open(std::shared_ptr<engine::Database> database, std::optional<DatabasePlace> place = {}) {
        window = std::make_unique<HostWindow>(std::move(database), loader, std::move(place));
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        view = window->findChild<QTableView*>("clients");
        model = qobject_cast<ClientListModel*>(view->model());
    }
    std::vector<std::string> names() const {
        std::vector<std::string> listed;
        for (int row = 0; row < model->rowCount(); ++row) listed.push_back(model->clientAt(row)->name);
        return listed;
    }
    bool lists(const std::string& name) const {
        const auto all = names();
        return std::find(all.begin(), all.end(), name) != all.end();
    }
    std::optional<std::int64_t> selected() const {
        const ClientRow* client = model->clientAt(view->selectionModel()->currentIndex().row());
        return client ? std::optional(client->id) : std::nullopt;
    }
    void clickClient(std::int64_t id) {
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->clientAt(row)->id == id) {
                const QRect cell = view->visualRect(model->index(row, ClientListModel::NameColumn));
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
                // The panel follows a click once the list has been painted, as it follows a key.
                for (int turn = 0; turn < 100 && !window->panelUpToDate(); ++turn) QCoreApplication::processEvents();
                return;
            }
        FAIL() << "client " << id << " not listed";
    }
    testing::ProgramOutput zurvHost(const QStringList& args) {
        return testing::runProgram(QStringLiteral(ZURV_HOST_PATH), args);
    }
    QTemporaryDir tmp;
    ModuleLoader loader{QStringLiteral("/nergens/libWoning.so")};
    std::unique_ptr<HostWindow> window;
    QTableView* view = nullptr;
    ClientListModel* model = nullptr;
};

// The checks panel holds none, one or a dozen findings in the same place: every button keeps its
// place whichever client is clicked, and what does not fit scrolls.
TEST_F(HostDesk, TheButtonsStayInPlaceWhateverTheChecksFind) {
    auto db = engine::Database::open(initDatabase(tmp.path().toStdString(), true));
    // Client 4 gets twelve dwellings without a WOZ value whose periods all overlap.
    for (int i = 0; i < 12; ++i)
        db->exec("INSERT INTO Woning (ID, CAT, OMSCHRIJVING, PERC_GERECHT, VAN, TOT) VALUES (4, 1, 'Straat " +
                 std::to_string(i) + "', 100, '2013-01-01', '2013-12-31')");
    // Figures formed, as `init --demo` and a close leave them: only the checks above are found.
    {
        std::ostringstream out, err;
        ASSERT_EQ(recalcCommand(DatabasePlace(tmp.path().toStdString()), {}, out, err), ExitOk) << err.str();
    }
    ASSERT_NO_FATAL_FAILURE(open(db));
    const auto places = [&] {
        std::map<std::string, QRect> at;
        for (const QPushButton* button : window->findChildren<QPushButton*>())
            at[button->objectName().toStdString()] = QRect(button->mapTo(window.get(), QPoint()), button->size());
        for (const QGroupBox* panel : window->findChildren<QGroupBox*>())
            at[panel->title().toStdString()] = QRect(panel->mapTo(window.get(), QPoint()), panel->size());
        return at;
    };
    const auto scrolls = [&] {
        for (const QGroupBox* panel : window->findChildren<QGroupBox*>())
            if (panel->title() == "Controles")
                for (const QScrollArea* area : panel->findChildren<QScrollArea*>())
                    if (area->verticalScrollBar()->maximum() > 0) return true;
        return false;
    };
    const struct {
        std::int64_t client;
        bool scrolls;
    } cases[] = {{2, false}, {1, false}, {4, true}, {3, false}};
    std::optional<std::map<std::string, QRect>> first;
    for (const auto& c : cases) {
        clickClient(c.client);
        QCoreApplication::processEvents();
        ASSERT_EQ(selected(), c.client);
        const auto now = places();
        if (!first) first = now;
        for (const auto& [name, rect] : now)
            EXPECT_EQ(rect, first->at(name)) << "client " << c.client << ": " << name << " moved";
        EXPECT_EQ(scrolls(), c.scrolls) << "client " << c.client;
    }
}

// What `zurv-host client …` does in another process shows in the list without a key typed: a new
// client, a changed name, and a deleted client, whose neighbour takes its place.
TEST_F(HostDesk, TheListFollowsClientCommandsOfAnotherProgram) {
    const QString dir = tmp.path();
    ASSERT_NO_FATAL_FAILURE(open(engine::Database::open(initDatabase(dir.toStdString(), true))));
    clickClient(3);
    const struct {
        const char* step;
        QStringList args;
        std::function<bool()> shown;
    } steps[] = {
        {"add", {"client", "add", dir, "--naam", "Nieuw, N."}, [&] { return lists("Nieuw, N."); }},
        {"set", {"client", "set", dir, "2", "--naam", "Bakker-Smit, P."},
         [&] { return lists("Bakker-Smit, P.") && !lists("Bakker, P."); }},
        {"delete the selected one", {"client", "delete", dir, "3", "--ja"}, [&] { return model->rowCount() == 4; }},
    };
    for (const auto& s : steps) {
        const testing::ProgramOutput run = zurvHost(s.args);
        ASSERT_EQ(run.exitCode, 0) << s.step << ": " << run.err;
        EXPECT_TRUE(QTest::qWaitFor(s.shown, StuckMs)) << s.step;
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"Jansen, J.P.", "Bakker-Smit, P.", "Smit, K.", "Nieuw, N."}));
    // The client that took the deleted one's row, and a word about why the selection moved.
    EXPECT_EQ(selected(), 4);
    const QString status = window->statusBar()->currentMessage();
    EXPECT_TRUE(status.contains("Klant 3")) << status.toStdString();
}

// A server cannot tell a desk that another one changed a client: F5 reads the list again at once,
// and so does coming back to the window.
TEST_F(HostDesk, OnAServerF5AndActivationReadTheListAgain) {
    WONING_REQUIRE_BACKEND(testing::Backend::Postgres);
    testing::ServerSchema schema;
    const DatabasePlace place = DatabasePlace::server(schema.dsn());
    initDatabase(place, true);
    ASSERT_NO_FATAL_FAILURE(open(engine::Database::connect(schema.dsn()), place));
    auto otherDesk = engine::Database::connect(schema.dsn());
    QCoreApplication::processEvents();  // the read that the window's first activation asks for

    addClient(*otherDesk, {"Tweede, T.", "", false});
    QCoreApplication::processEvents();
    EXPECT_FALSE(lists("Tweede, T."));
    QTest::keyClick(window->windowHandle(), Qt::Key_F5);
    EXPECT_TRUE(lists("Tweede, T."));

    addClient(*otherDesk, {"Derde, D.", "", false});
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EXPECT_FALSE(lists("Derde, D."));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return lists("Derde, D."); }, StuckMs));
}

// The status line wraps instead of cutting: at the window's narrowest and at its usual widths a
// message as long as the one after a module call is whole, and the line's height never changes.
TEST_F(HostDesk, TheStatusLineKeepsEveryFigure) {
    ASSERT_NO_FATAL_FAILURE(open(engine::Database::open(initDatabase(tmp.path().toStdString(), true))));
    auto* line = qobject_cast<StatusLine*>(window->statusBar());
    ASSERT_NE(line, nullptr);
    const QString message = QStringLiteral(
        "Module gesloten voor klant 2147483647 (belastingplichtige). Belastingplichtige / partner: eigen woning "
        "-999.999.999 / -999.999.999, aftrek wegens geen of geringe eigenwoningschuld -999.999.999 / -999.999.999");
    const int height = line->height();
    for (const int width : {window->minimumWidth(), 960, 1280}) {
        window->resize(width, 640);
        QCoreApplication::processEvents();
        window->statusBar()->showMessage(message);
        EXPECT_TRUE(line->fits(message)) << "at " << width << " pixels";
        EXPECT_EQ(line->height(), height) << "at " << width << " pixels";
    }
}

// Started from the desktop entry there is no terminal to read stderr: a list that cannot open
// says why in a window as well; started from a terminal, on stderr only.
TEST(StartFailure, FromTheDesktopTheReasonIsShownInAWindowToo) {
    const std::string reason =
        "zurv-host: geen database in /nergens (zurv.sqlite ontbreekt); maak er een met: zurv-host init /nergens\n";
    const struct {
        StartFailures failures;
        std::vector<std::string> windows;
    } cases[] = {
        {StartFailures::AlsoInWindow,
         {"De klantenlijst kon niet worden geopend.\n\nGeen database in /nergens (zurv.sqlite ontbreekt); maak er "
          "een met: zurv-host init /nergens"}},
        {StartFailures::StandardError, {}},
    };
    for (const auto& c : cases) {
        std::ostringstream err;
        int argc = 1;
        char name[] = "zurv-host";
        char* argv[] = {name, nullptr};
        testing::ModalCloser closer;
        EXPECT_EQ(reportStartFailure(reason, c.failures, argc, argv, err), ExitFailure);
        EXPECT_FALSE(closer.timedOut());
        EXPECT_EQ(err.str(), reason);
        EXPECT_EQ(closer.messageBoxes(), c.windows);
    }
}

// The desktop's option changes nothing else: without a display the program still ends with its
// one line instead of waiting for a window no one can see, for run and start alike.
TEST(StartFailure, TheDesktopOptionWithoutADisplayEndsWithTheLine) {
    QTemporaryDir tmp;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(name);
    env.insert("XDG_DATA_HOME", tmp.path());
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{"run", tmp.path() + "/leeg", "--bureaublad"}, "geen database in"},
        {{"run", "--bureaublad", tmp.path() + "/leeg", "--open", "1"}, "geen database in"},
        {{"run", "--server", "host=/nergens/zurv-pg dbname=zurv user=niemand", "--bureaublad"}, "zurv-host: "},
        {{"start", "--bureaublad"}, "heeft een grafische sessie nodig"},
    };
    for (const auto& c : cases) {
        const testing::ProgramOutput run = testing::runProgram(QStringLiteral(ZURV_HOST_PATH), c.args, env);
        EXPECT_EQ(run.exitCode, 1) << c.args.join(' ').toStdString() << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args.join(' ').toStdString() << ": " << run.err;
    }
}

}  // namespace
}  // namespace woning::host
