#include "data/CallState.h"
#include "qtsupport/ModalCloser.h"
#include "data/DataModule.h"
#include "data/TotalsMarks.h"
#include "engine/Session.h"
#include "entry/ModuleCallState.h"
#include "support/ScriptedDialogs.h"
#include "support/SuiteDatabase.h"
#include "ui/Hoofd.h"
#include "engine/Database.h"
#include "engine/Dataset.h"
#include "ui/DataEdit.h"
#include "ui/PageControl.h"

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace woning::testing {
namespace {

namespace fs = std::filesystem;

// The flows on the real window: one call as GetWoning makes it, run modally, with a host window of
// this process and the per-user settings in the test's own folder.
class HoofdWindowFlowTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override { WONING_REQUIRE_BACKEND(GetParam()); }

    HoofdWindowFlowTest() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString((db.dir() / "config").string()));
        data::InkomstenTotalsCurrent = true;
        data::AftrekTotalsCurrent = true;
        host.resize(200, 100);
        host.show();
    }

    void storeSettings(const std::string& windowInfo) {
        fs::create_directories(db.dir() / "config" / "Zurv");
        std::ofstream(db.dir() / "config" / "Zurv" / "Z2013.conf") << "[WindowInfo]\n" << windowInfo;
    }

    void startCall(int client) {
        dataModule.reset();
        window = std::make_unique<ui::TFrm_Hoofd>();
        window->setDialogs(&dialogs);
        data::CallState& call = entry::callState();
        call.ClientID = client;
        call.Aangever = 1;
        call.HostWindow = reinterpret_cast<void*>(host.winId());
        dataModule = std::make_unique<data::TDataModule1>(call, dialogs, window->notifications());
        dataModule->DataModuleCreate();
        window->attachDataModule(*dataModule);
    }

    // Runs the window modally; `whileShown` runs once the modal run is under way. A watchdog ends
    // a run that has not ended by itself after a long while, so a failing test cannot hang.
    int runModal(std::function<void()> whileShown) {
        QTimer::singleShot(0, window.get(), [&] { whileShown(); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, window.get(), [this] {
            timedOut = true;
            window->done(0);
        });
        watchdog.start(testing::ModalStallMs);
        return window->showModal();
    }

    void chooseAfsluiten() {
        QAction* afsluiten = window->menuAction("Afsluiten1");
        ASSERT_NE(afsluiten, nullptr);
        afsluiten->trigger();
    }

    int rowsOf(const char* table, int client) const {
        return static_cast<int>(db.queryInt(std::string("SELECT COUNT(*) FROM ") + table + " WHERE ID = ?",
                                            {engine::Value(std::int64_t{client})}));
    }

    SuiteDatabase db{GetParam()};
    ScriptedDialogs dialogs;
    QWidget host;
    std::unique_ptr<ui::TFrm_Hoofd> window;
    std::unique_ptr<data::TDataModule1> dataModule;
    bool timedOut = false;
};

// Flows over what only a file can hold (an empty file, text in a number column): SQLite only.
class HoofdWindowFlowOnFileTest : public HoofdWindowFlowTest {};

TEST_P(HoofdWindowFlowTest, CreationTakesTheStoredPlacementOrTheWholeScreen) {
    startCall(db.addClient("Jansen"));
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    EXPECT_EQ(window->frameGeometry().width(), window->screenWidth());
    EXPECT_EQ(window->frameGeometry().height(), window->screenHeight());
    EXPECT_EQ(window->control<ui::PageControl>("PageControl1")->tabHeight(), 30);

    storeSettings("Left=15\nTop=25\nWidth=800\nHeight=600\nTabHeight=24\n");
    startCall(db.addClient("De Vries"));
    EXPECT_EQ(window->pos(), QPoint(15, 25));
    EXPECT_EQ(window->frameGeometry().width(), 800);
    EXPECT_EQ(window->frameGeometry().height(), 600);
    EXPECT_EQ(window->control<ui::PageControl>("PageControl1")->tabHeight(), 24);
}

TEST_P(HoofdWindowFlowTest, ACallHidesTheHostAndClosingHandsItTheTotals) {
    const int client = db.addClient("Jansen");
    db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 60, 40)",
            {engine::Value(std::int64_t{client})});
    db.exec("INSERT INTO TotWoning (ID, WONINGFF_CAT1, WONINGKOSTEN_CAT1) VALUES (?, 6240, 2000)",
            {engine::Value(std::int64_t{client})});
    startCall(client);

    bool hostHidden = false;
    QString caption;
    const int result = runModal([&] {
        hostHidden = !host.isVisible();
        caption = window->windowTitle();
        chooseAfsluiten();
    });

    EXPECT_FALSE(timedOut);
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(hostHidden);
    EXPECT_EQ(caption, " Eigen Woning");
    EXPECT_TRUE(host.isVisible());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
    EXPECT_EQ(db.queryDouble("SELECT WONING FROM B_Totalen WHERE ID = ?", {engine::Value(std::int64_t{client})}),
              2544.0);
    EXPECT_EQ(db.queryDouble("SELECT WONING FROM P_Totalen WHERE ID = ?", {engine::Value(std::int64_t{client})}),
              1696.0);

    // A second call opens the tables again, for its own client.
    const int second = db.addClient("De Vries");
    db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL) VALUES (?, 100)", {engine::Value(std::int64_t{second})});
    auto firstWindow = std::move(window);
    auto firstModule = std::move(dataModule);
    startCall(second);
    std::string shownClient;
    EXPECT_EQ(runModal([&] {
                  shownClient = dataModule->Tbl_Belastingplichtige.fieldByName("CORRESP_NAAM").asText();
                  chooseAfsluiten();
              }),
              2);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(shownClient, "De Vries");
    EXPECT_EQ(rowsOf("TotWoning", second), 1);
    EXPECT_EQ(rowsOf("B_Totalen", second), 1);
    EXPECT_TRUE(firstModule->Tbl_Woningalg.isOpen());
}

TEST_P(HoofdWindowFlowTest, AMissingClientClosesTheWindowAtOnceWithNothingWritten) {
    const int other = db.addClient("Jansen");
    startCall(other + 1000);

    const int result = runModal([] {});

    EXPECT_FALSE(timedOut);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Fout: Opzoeken record"});
    EXPECT_TRUE(host.isVisible());
    for (const char* table : {"TotWoning", "Woningalg", "B_Totalen", "P_Totalen"})
        EXPECT_EQ(db.queryInt(std::string("SELECT COUNT(*) FROM ") + table, {}), 0) << table;
}

// While the declarant's share is typed and not yet posted, another desk changes or deletes the
// client's general record. Every close posts first and is refused; the question lets the user
// take over what is stored now (the typed share is dropped, the window closes with the other
// desk's values) or stay with the typed share on screen, and the next close asks again. With
// nothing typed there is nothing to lose or take over: the close posts nothing and only asks
// about the shares, which are gone.
TEST_P(HoofdWindowFlowTest, AGeneralRecordAnotherDeskChangedIsTakenOverAfterTheQuestionAndTheWindowCloses) {
    const struct {
        const char* name;
        const char* otherDesk;  // ?: the client
        std::vector<bool> answers;
        const char* question;
        bool rowKept;
        bool typed = true;
    } cases[] = {
        {"changed, taken over", "UPDATE Woningalg SET AANDEELBELPL = 60, AANDEELPARTNER = 40 WHERE ID = ?", {true},
         "gewijzigd (tabel Woningalg).\nOK: de gegevens van de andere gebruiker overnemen; wat u in dit record "
         "invoerde en nog niet is opgeslagen, gaat verloren.",
         true},
        {"changed, stayed once", "UPDATE Woningalg SET AANDEELBELPL = 60, AANDEELPARTNER = 40 WHERE ID = ?",
         {false, true}, "gewijzigd (tabel Woningalg)", true},
        // Then no share is entered any more, and the close asks about that too.
        {"deleted", "DELETE FROM Woningalg WHERE ID = ?", {true, true}, "verwijderd (tabel Woningalg)", false},
        {"deleted, nothing typed", "DELETE FROM Woningalg WHERE ID = ?", {true}, "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int client = db.addClient("Jansen");
        const engine::Value id{std::int64_t{client}};
        db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL) VALUES (?, 50)", {id});
        db.exec("INSERT INTO TotWoning (ID, WONINGFF_CAT1) VALUES (?, 1000)", {id});
        auto otherDesk = db.onServer() ? engine::Database::connect(db.alias().dsn())
                                       : engine::Database::open(db.alias().databaseFile());
        dialogs.clear();
        for (bool ok : c.answers) dialogs.answer(ok);
        startCall(client);

        bool stayed = false;
        QString typedAfterStaying;
        const int result = runModal([&] {
            window->setActivePage(2);
            auto* share = window->control<ui::DataEdit>("DBEdit2");
            ASSERT_NE(share, nullptr);
            share->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            if (c.typed) {
                QTest::keyClick(share, Qt::Key_End);
                QTest::keyClick(share, Qt::Key_Backspace);
                QTest::keyClick(share, Qt::Key_Backspace);
                QTest::keyClicks(share, "70");
            }
            engine::Statement change = otherDesk->prepare(c.otherDesk);
            change.bind(1, id);
            change.exec();
            chooseAfsluiten();
            if (c.answers.front()) return;
            QApplication::processEvents();
            stayed = window->isVisible() && dataModule->Tbl_Woningalg.isEditing();
            typedAfterStaying = share->text();
            chooseAfsluiten();
        });

        EXPECT_FALSE(timedOut);
        timedOut = false;
        EXPECT_EQ(result, 2);
        if (!c.answers.front()) {
            EXPECT_TRUE(stayed) << "Cancel keeps the window open with the share being edited";
            EXPECT_EQ(typedAfterStaying, "70");
        }
        const std::vector<std::string> texts = dialogs.texts();
        ASSERT_EQ(texts.size(), c.answers.size()) << texts.back();
        for (std::size_t i = 0; i + (c.rowKept ? 0 : 1) < texts.size(); ++i) {
            EXPECT_EQ(dialogs.messages[i].kind, ScriptedDialogs::Kind::Confirm);
            EXPECT_NE(texts[i].find(c.question), std::string::npos) << texts[i];
        }
        if (c.rowKept) {
            EXPECT_EQ(db.queryDouble("SELECT AANDEELBELPL FROM Woningalg WHERE ID = ?", {id}), 60) << "the other desk's share";
            EXPECT_EQ(db.queryDouble("SELECT AANDEELPARTNER FROM Woningalg WHERE ID = ?", {id}), 40);
            EXPECT_EQ(db.queryDouble("SELECT WONING FROM B_Totalen WHERE ID = ?", {id}), 600) << "60 % of 1,000";
        } else {
            EXPECT_EQ(texts.back().rfind("Er is nog geen aandeel woning ingevuld.", 0), 0u) << texts.back();
            // Saving the focused share edit starts the client's record afresh, as on a client
            // that never had one; neither the typed share nor the deleted one is in it.
            EXPECT_TRUE(db.isNull("SELECT MAX(AANDEELBELPL) FROM Woningalg WHERE ID = ?", {id}));
        }
    }
}

// A file that is no database with the suite's tables ends the call as a missing client does: one
// message naming the alias and the file, the window closes at once, the file stays as it was.
TEST_P(HoofdWindowFlowOnFileTest, AnEmptyDatabaseFileClosesTheWindowAtOnceAndStaysEmpty) {
    const int client = db.addClient("Jansen");
    engine::Session::instance().reset();
    const fs::path file = db.dir() / "zurv.sqlite";
    fs::remove(db.dir() / "zurv.sqlite-wal");
    fs::remove(db.dir() / "zurv.sqlite-shm");
    std::ofstream(file, std::ios::trunc).close();
    startCall(client);

    const int result = runModal([] {});

    EXPECT_FALSE(timedOut);
    EXPECT_EQ(result, 2);
    ASSERT_EQ(dialogs.texts().size(), 1u);
    EXPECT_EQ(dialogs.texts()[0], "Fout: Tabellen openen\nAlias ZURV13: " + file.string() + "\nDatabasebestand " +
                                      file.string() + " is leeg");
    EXPECT_TRUE(host.isVisible());
    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_FALSE(fs::exists(db.dir() / "zurv.sqlite-wal"));
}

// A share another program stored as text: the overview says so once, and closing leaves the host
// totals as they were, saying why.
TEST_P(HoofdWindowFlowOnFileTest, AnUnreadableShareKeepsTheHostTotals) {
    const int client = db.addClient("Jansen");
    const engine::Value id{std::int64_t{client}};
    db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL) VALUES (?, 'half')", {id});
    db.exec("INSERT INTO TotWoning (ID, WONINGFF_CAT1) VALUES (?, 1350)", {id});
    db.exec("INSERT INTO B_Totalen (ID, WONING, Aftrek_EWschuld) VALUES (?, -6188, -6188)", {id});
    db.exec("INSERT INTO P_Totalen (ID, WONING, Aftrek_EWschuld) VALUES (?, -6188, -6188)", {id});
    startCall(client);

    const int result = runModal([&] {
        window->findChild<ui::PageControl*>("PageControl1")->setActivePage(3);
        QApplication::processEvents();
        chooseAfsluiten();
    });

    EXPECT_FALSE(timedOut);
    EXPECT_EQ(result, 2);
    const std::vector<std::string> texts = dialogs.texts();
    ASSERT_EQ(texts.size(), 2u) << texts.back();
    const std::string cause =
        "Ongeldige opgeslagen waarde 'half' in tabel Woningalg, kolom AANDEELBELPL, cliënt " + std::to_string(client);
    EXPECT_EQ(texts[0], "Fout: Berekening in calcfield\n" + cause);
    EXPECT_EQ(texts[1], "Fout: Woning Edit\n" + cause);
    for (const char* table : {"B_Totalen", "P_Totalen"}) {
        EXPECT_EQ(db.queryDouble(std::string("SELECT WONING FROM ") + table + " WHERE ID = ?", {id}), -6188) << table;
        EXPECT_EQ(db.queryDouble(std::string("SELECT Aftrek_EWschuld FROM ") + table + " WHERE ID = ?", {id}), -6188)
            << table;
    }
}

WONING_ON_BOTH_BACKENDS(HoofdWindowFlowTest);
INSTANTIATE_TEST_SUITE_P(File, HoofdWindowFlowOnFileTest, ::testing::Values(Backend::Sqlite), backendName);

}  // namespace
}  // namespace woning::testing
