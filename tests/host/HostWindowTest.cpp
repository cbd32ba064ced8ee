// The host's client list window: which declarant buttons a client offers and which host totals
// it shows. The module itself is not loaded here (see ModuleCallTest.cpp).
#include "engine/Database.h"
#include "host/ClientDialog.h"
#include "host/ClientListModel.h"
#include "host/HostWindow.h"
#include "host/ModuleLoader.h"
#include "host/schema/Schema.h"
#include "qtsupport/UnexpectedBoxes.h"
#include "support/Tracing.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace woning::host {
namespace {

using engine::Value;

struct ClientWindow : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        db = engine::Database::open(initDatabase(tmp.path().toStdString(), true));
    }
    QString label(const char* name) const { return window->findChild<QLabel*>(name)->text(); }
    bool enabled(const char* button) const { return window->findChild<QPushButton*>(button)->isEnabled(); }
    QTemporaryDir tmp;
    std::shared_ptr<engine::Database> db;
    ModuleLoader loader{QStringLiteral("/nergens/libWoning.so")};
    // Every question of these tests is scripted; any box is a fault's.
    testing::UnexpectedBoxes noBox;
    std::unique_ptr<HostWindow> window;
};

TEST_F(ClientWindow, OffersThePartnerOnlyForAClientWithAFiscalPartner) {
    window = std::make_unique<HostWindow>(db, loader);
    const struct {
        std::int64_t client;
        bool partner;
    } cases[] = {{1, true}, {2, false}, {3, true}, {4, false}};  // client 4 names a partner, but not a fiscal one
    // One window goes through all the cases, so the partner button has to switch on, off, on and
    // off again as the selection moves; a state left from the client before would show.
    for (const auto& c : cases) {
        ASSERT_TRUE(window->selectClient(c.client));
        EXPECT_TRUE(enabled("declarantButton")) << c.client;
        EXPECT_EQ(enabled("partnerButton"), c.partner) << c.client;
    }
}

TEST_F(ClientWindow, ShowsTheHostTotalsOfTheSelectedClient) {
    db->exec("UPDATE B_Totalen SET WONING = 2500.5, Aftrek_EWschuld = -1200 WHERE ID = 1");
    window = std::make_unique<HostWindow>(db, loader);
    ASSERT_TRUE(window->selectClient(1));
    // The demo's figures were never formed, so both rows differ from what the client's rows give.
    EXPECT_EQ(label("declarantWoning"), "2.500");
    EXPECT_EQ(label("declarantAftrek"), "-1.200 (verouderd; herbereken)");
    EXPECT_EQ(label("partnerWoning"), "0");
    EXPECT_EQ(label("partnerAftrek"), "0 (verouderd; herbereken)");
    EXPECT_TRUE(label("totalsTitle").contains("Jansen, J.P."));

    ASSERT_TRUE(window->selectClient(2));
    EXPECT_EQ(label("declarantWoning"), "nog niet berekend");
    EXPECT_EQ(label("partnerWoning"), "nog niet berekend");
}

TEST_F(ClientWindow, ReadsAManyClientTableInPages) {
    // Two full pages and 10 more clients, added before the window is built; with the four that
    // were there, 14 rows remain after two pages.
    seedBulkClients(*db, 2 * ClientListModel::PageSize + 10, 0, 0);
    window = std::make_unique<HostWindow>(db, loader);
    auto* model = qobject_cast<ClientListModel*>(window->findChild<QTableView*>("clients")->model());
    ASSERT_NE(model, nullptr);
    const int total = 2 * ClientListModel::PageSize + 14;  // the four demo clients first
    // If the model had read everything at once, the loop below would have nothing to fetch and
    // would prove nothing about paging.
    EXPECT_LT(model->rowCount(), total);
    while (model->canFetchMore({})) model->fetchMore({});
    EXPECT_EQ(model->rowCount(), total);
    // The last row is the last bulk client. The number in its name runs four behind its ID: Klant
    // 2 * PageSize + 10 has ID 2 * PageSize + 14, which is the ID selected below.
    EXPECT_EQ(model->clientAt(model->rowCount() - 1)->name,
              "Klant " + std::to_string(2 * ClientListModel::PageSize + 10));
    EXPECT_TRUE(window->selectClient(total));
}

// A client far down a large list (run --open N, a client just added) is shown after two reads,
// not after paging to it; scrolling up from there reads the rows before it, none lost or twice,
// and Ctrl+Home goes to the list's first client.
TEST_F(ClientWindow, AClientFarDownALargeListIsShownWithoutPagingToIt) {
    seedBulkClients(*db, 8 * ClientListModel::PageSize, 0, 0);
    const std::int64_t total = 8 * ClientListModel::PageSize + 4;  // the four demo clients first
    const std::int64_t farDown = total - 20;
    window = std::make_unique<HostWindow>(db, loader);
    window->resize(900, 700);
    window->show();
    auto* view = window->findChild<QTableView*>("clients");
    auto* model = qobject_cast<ClientListModel*>(view->model());
    ASSERT_NE(model, nullptr);

    // The list's pages are read with a LIMIT; the checks of the selected client read its rows without.
    const auto reads = testing::statementsRunBy(
        *db, [&] { ASSERT_TRUE(window->selectClient(farDown)); }, {" LIMIT "});
    EXPECT_LE(reads.size(), 2u) << ::testing::PrintToString(reads);
    EXPECT_TRUE(label("totalsTitle").contains(QString::number(farDown)));
    ASSERT_TRUE(model->canFetchEarlier());

    for (int guard = 0; model->canFetchEarlier() && guard < 100; ++guard) {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum() + 1);
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
        QCoreApplication::processEvents();
    }
    while (model->canFetchMore({})) model->fetchMore({});
    ASSERT_EQ(model->rowCount(), total);
    for (int row = 0; row < model->rowCount(); ++row) ASSERT_EQ(model->clientAt(row)->id, row + 1) << row;
    EXPECT_EQ(model->clientAt(view->selectionModel()->currentIndex().row())->id, farDown)
        << "the rows read in front keep the client selected";

    ASSERT_TRUE(window->selectClient(farDown - 3));
    model->showAround(farDown);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_FALSE(model->canFetchEarlier());
    EXPECT_EQ(model->clientAt(view->selectionModel()->currentIndex().row())->id, 1);
}

// A window opened for a client far down (run --open N) reads the list around that client and
// the totals of that client only: not the list's first page and first client's figures as well,
// which the last client of a large list then paid for on top. The client need not be there.
TEST_F(ClientWindow, AWindowOpenedForAClientFarDownReadsOnlyAroundIt) {
    seedBulkClients(*db, 4 * ClientListModel::PageSize, 0, 0);
    const std::int64_t last = 4 * ClientListModel::PageSize + 4;  // the four demo clients first
    struct Case {
        std::int64_t shown;
        std::int64_t selected;
        bool earlier;
    };
    for (const Case c :
         {Case{last, last, true}, Case{1, 1, false}, Case{last + 50, last - ClientListModel::PageSize / 2 + 1, true}}) {
        SCOPED_TRACE(c.shown);
        std::vector<std::string> pages;
        const auto totals = testing::statementsRunBy(
            *db,
            [&] {
                pages = testing::statementsRunBy(
                    *db, [&] { window = std::make_unique<HostWindow>(db, loader, std::nullopt, nullptr, c.shown); },
                    {" LIMIT "});
            },
            {"B_Totalen"});
        EXPECT_LE(pages.size(), 2u) << ::testing::PrintToString(pages);
        EXPECT_LE(totals.size(), 2u) << "one client's totals, " << ::testing::PrintToString(totals);
        auto* view = window->findChild<QTableView*>("clients");
        auto* model = qobject_cast<ClientListModel*>(view->model());
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(view->selectionModel()->currentIndex().isValid());
        EXPECT_EQ(model->clientAt(view->selectionModel()->currentIndex().row())->id, c.selected);
        EXPECT_TRUE(label("totalsTitle").contains(QString::number(c.selected)));
        EXPECT_EQ(model->canFetchEarlier(), c.earlier);
    }
}

// The panel names the figures as the return does, never by the table or column they come from.
TEST_F(ClientWindow, NamesTheFiguresInDutchAndShowsTheChecks) {
    window = std::make_unique<HostWindow>(db, loader);
    QStringList texts;
    for (const QLabel* label : window->findChildren<QLabel*>()) texts << label->text();
    // The deduction by its statutory name, as the report and `zurv-host totals` call it.
    for (const char* name :
         {"Eigen woning", "Aftrek wegens geen of geringe eigenwoningschuld", "Belastingplichtige", "Partner"})
        EXPECT_TRUE(texts.contains(name)) << name;
    QStringList titles;
    for (const QGroupBox* box : window->findChildren<QGroupBox*>()) titles << box->title();
    EXPECT_EQ(titles, (QStringList{"Cijfers voor de aangifte", "Controles"}));
    for (const QString& text : texts)
        for (const char* table : {"B_Totalen", "P_Totalen", "WONING", "Aftrek_EWschuld"})
            EXPECT_FALSE(text.contains(table)) << text.toStdString();
    ASSERT_TRUE(window->selectClient(1));
    EXPECT_TRUE(label("checks").contains("58.500 van de nieuwe schuld in box 3")) << label("checks").toStdString();
    ASSERT_TRUE(window->selectClient(2));
    EXPECT_EQ(label("checks"), "Geen bijzonderheden gevonden.");
}

// The first client is selected at once; typing in the search field filters by name, partner or
// ID; with nothing listed nothing is selected and the buttons that need a client are off.
TEST_F(ClientWindow, TheSearchFieldFiltersAsOneTypes) {
    window = std::make_unique<HostWindow>(db, loader);
    auto* view = window->findChild<QTableView*>("clients");
    auto* search = window->findChild<QLineEdit*>("search");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(view->selectionModel()->currentIndex().row(), 0);
    EXPECT_TRUE(label("totalsTitle").contains("Jansen, J.P."));
    const struct {
        const char* typed;
        std::vector<std::int64_t> listed;
    } cases[] = {
        {"", {1, 2, 3, 4}}, {"jansen", {1}},   {"GROOT", {3}}, {"mulder", {4}},  // a partner's name
        {"3", {3}},         {" bakker ", {2}}, {"%", {}},      {"_", {}},       {"geen zo'n klant", {}},
        {"de", {1, 3, 4}},
    };
    for (const auto& c : cases) {
        search->clear();
        QTest::keyClicks(search, QString::fromUtf8(c.typed));
        // The list is read once the keys already typed have come in, from the event loop.
        QCoreApplication::processEvents();
        auto* model = qobject_cast<ClientListModel*>(view->model());
        std::vector<std::int64_t> listed;
        for (int row = 0; row < model->rowCount(); ++row) listed.push_back(model->clientAt(row)->id);
        EXPECT_EQ(listed, c.listed) << c.typed;
        const bool any = !c.listed.empty();
        EXPECT_EQ(view->selectionModel()->currentIndex().row(), any ? 0 : -1) << c.typed;
        for (const char* button : {"declarantButton", "editButton", "deleteButton", "reportButton"})
            EXPECT_EQ(enabled(button), any) << c.typed << " " << button;
        EXPECT_TRUE(enabled("addButton"));
        if (any) {
            EXPECT_TRUE(label("totalsTitle").contains(QString::number(c.listed[0])));
        }
    }
}

// Keys that come in faster than the list is read give one reading of the list, for the text
// as it stands at the end: a query for a text already typed past would only delay the answer.
TEST_F(ClientWindow, KeysTypedInABurstReadTheListOnce) {
    window = std::make_unique<HostWindow>(db, loader);
    auto* search = window->findChild<QLineEdit*>("search");
    ASSERT_NE(search, nullptr);
    const auto reads = testing::statementsRunBy(
        *db,
        [&] {
            QTest::keyClicks(search, QStringLiteral("bakker"));
            QCoreApplication::processEvents();
        },
        {"ORDER BY ID LIMIT"});
    EXPECT_EQ(reads.size(), 1u) << ::testing::PrintToString(reads);
    auto* model = qobject_cast<ClientListModel*>(window->findChild<QTableView*>("clients")->model());
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->clientAt(0)->id, 2);
}

// What the panel showed whenever the list was painted.
struct PanelAtPaint : QObject {
    struct Seen {
        QString title;
        QString woning;
        QString checks;
        bool upToDate;
    };
    explicit PanelAtPaint(const HostWindow& window) : window(window) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            seen.push_back({text("totalsTitle"), text("declarantWoning"), text("checks"), window.panelUpToDate()});
        return false;
    }
    QString text(const char* name) const { return window.findChild<QLabel*>(name)->text(); }
    const HostWindow& window;
    std::vector<Seen> seen;
};

// A key typed in the search paints the list before the panel's reads: meanwhile the panel names
// the newly selected client and shows none of the former one's figures. Keys typed in a burst
// read the panel once, for the client finally selected; a key that leaves the same client
// selected reads nothing for it, and F5 reads it again all the same.
TEST_F(ClientWindow, ThePanelFollowsTheSearchAfterTheList) {
    db->exec("UPDATE B_Totalen SET WONING = 2500.5 WHERE ID = 1");
    window = std::make_unique<HostWindow>(db, loader);
    window->resize(900, 700);
    window->show();
    auto* search = window->findChild<QLineEdit*>("search");
    auto* view = window->findChild<QTableView*>("clients");
    auto* model = qobject_cast<ClientListModel*>(view->model());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(label("declarantWoning"), "2.500");
    ASSERT_TRUE(label("checks").contains("58.500"));
    const auto settle = [&] {
        for (int turn = 0; turn < 100 && (!window->panelUpToDate() || turn < 2); ++turn)
            QCoreApplication::processEvents();
        ASSERT_TRUE(window->panelUpToDate());
    };
    settle();
    const std::size_t oneClient =
        testing::statementsRunBy(*db, [&] { ASSERT_TRUE(window->selectClient(3)); }, {"B_Totalen"}).size();
    ASSERT_GT(oneClient, 0u);
    ASSERT_TRUE(window->selectClient(1));

    PanelAtPaint atPaint(*window);
    view->viewport()->installEventFilter(&atPaint);
    const auto burst = testing::statementsRunBy(
        *db,
        [&] {
            QTest::keyClicks(search, QStringLiteral("bakker"));
            settle();
        },
        {"B_Totalen"});
    view->viewport()->removeEventFilter(&atPaint);
    EXPECT_EQ(burst.size(), oneClient) << ::testing::PrintToString(burst);
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_TRUE(label("totalsTitle").contains("Klant 2: Bakker, P."));
    EXPECT_EQ(label("declarantWoning"), "nog niet berekend");
    EXPECT_EQ(label("checks"), "Geen bijzonderheden gevonden.");
    bool listBeforePanel = false;
    for (const auto& seen : atPaint.seen) {
        if (!seen.title.contains("Klant 2")) continue;
        EXPECT_NE(seen.woning, "2.500") << "client 1's figure beside client 2";
        EXPECT_FALSE(seen.checks.contains("58.500")) << "client 1's checks beside client 2";
        listBeforePanel = listBeforePanel || !seen.upToDate;
    }
    EXPECT_TRUE(listBeforePanel) << "the list painted only after the panel's reads";

    const auto sameClient = testing::statementsRunBy(
        *db,
        [&] {
            QTest::keyClick(search, Qt::Key_Backspace);
            settle();
        },
        {"B_Totalen"});
    EXPECT_TRUE(sameClient.empty()) << ::testing::PrintToString(sameClient);
    EXPECT_EQ(label("checks"), "Geen bijzonderheden gevonden.");

    search->clear();
    settle();
    ASSERT_EQ(label("declarantWoning"), "2.500");
    db->exec("UPDATE B_Totalen SET WONING = 3000 WHERE ID = 1");
    window->refreshClients();
    EXPECT_EQ(label("declarantWoning"), "3.000") << "another program's figures for the same client";
}

TEST_F(ClientWindow, AddsChangesAndDeletesAClient) {
    window = std::make_unique<HostWindow>(db, loader);
    // What the replaced client dialog gives back; empty stands for a cancelled dialog, which is
    // how the test begins.
    std::optional<ClientFields> answer;
    // What the window handed to the dialog at each call: empty when adding, the client's present
    // fields when changing.
    std::vector<std::optional<ClientFields>> shown;
    std::vector<std::int64_t> askedToDelete;
    bool deleteAnswer = false;
    // Both questions are answered by functions here, so no modal dialog waits for a user. They
    // hold references to locals of this test, so nothing may click these buttons once the body has
    // ended.
    window->questions().editClient = [&](const std::optional<ClientFields>& current) {
        shown.push_back(current);
        return answer;
    };
    window->questions().confirmDelete = [&](const ClientRow& client) {
        askedToDelete.push_back(client.id);
        return deleteAnswer;
    };
    const auto click = [&](const char* name) { window->findChild<QPushButton*>(name)->click(); };
    // The statement must step to its row before the column is read. A COUNT always gives one row,
    // and it comes as an integer, which std::get requires.
    const auto count = [&](const char* sql) {
        auto q = db->prepare(sql);
        q.step();
        return std::get<std::int64_t>(q.column(0));
    };

    // Cancelled: nothing added. Then a new client, listed and selected even while a search hid it.
    click("addButton");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Belplichtige"), 4);
    QTest::keyClicks(window->findChild<QLineEdit*>("search"), "bakker");
    answer = ClientFields{"Vries, A. de", "Vries-Bos, B.", true};
    click("addButton");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_FALSE(shown[1].has_value());
    EXPECT_TRUE(label("totalsTitle").contains("Klant 5: Vries, A. de")) << label("totalsTitle").toStdString();
    EXPECT_TRUE(enabled("partnerButton"));

    // Changing takes the partner away as well, so the partner button must go off for a client that
    // stays selected.
    answer = ClientFields{"Vries, A.C. de", "", false};
    click("editButton");
    ASSERT_TRUE(shown.back().has_value());
    EXPECT_EQ(shown.back()->name, "Vries, A. de");
    EXPECT_EQ(shown.back()->partnerName, "Vries-Bos, B.");
    EXPECT_TRUE(label("totalsTitle").contains("Vries, A.C. de"));
    EXPECT_FALSE(enabled("partnerButton"));

    // The question names the client; "no" keeps it, "yes" removes it with every row.
    ASSERT_TRUE(window->selectClient(1));
    click("deleteButton");
    // Checked between the two clicks, because the second click adds the same ID to the list again.
    EXPECT_EQ(askedToDelete, std::vector<std::int64_t>{1});
    EXPECT_EQ(count("SELECT COUNT(*) FROM Woning WHERE ID = 1"), 2);
    deleteAnswer = true;
    click("deleteButton");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Belplichtige WHERE ID = 1"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Woning WHERE ID = 1"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Woningaftr WHERE ID = 1"), 0);
    EXPECT_TRUE(label("totalsTitle").contains("Klant 2: Bakker, P.")) << "the next client takes its place";
    EXPECT_FALSE(window->selectClient(1));
}

// Another desk deletes the client while this desk's question about it is open: the buttons say
// that the client no longer exists, not that it was changed or deleted.
TEST_F(ClientWindow, AClientDeletedWhileItsQuestionIsOpenIsSaidToBeGone) {
    window = std::make_unique<HostWindow>(db, loader);
    auto otherDesk = engine::Database::open(db->file());
    std::int64_t asked = 0;
    const auto deletedElsewhere = [&] {
        auto remove = otherDesk->prepare("DELETE FROM Belplichtige WHERE ID = ?");
        remove.bind(1, Value(asked));
        remove.exec();
    };
    window->questions().editClient = [&](const std::optional<ClientFields>&) {
        deletedElsewhere();
        return std::optional<ClientFields>(ClientFields{"Ander, A.", "", false});
    };
    window->questions().confirmDelete = [&](const ClientRow&) {
        deletedElsewhere();
        return true;
    };
    const struct {
        const char* button;
        std::int64_t client;
    } cases[] = {{"editButton", 2}, {"deleteButton", 3}};
    for (const auto& c : cases) {
        asked = c.client;
        ASSERT_TRUE(window->selectClient(c.client)) << c.button;
        window->findChild<QPushButton*>(c.button)->click();
        EXPECT_EQ(window->statusBar()->currentMessage().toStdString(),
                  "Klant " + std::to_string(c.client) + " bestaat niet meer")
            << c.button;
    }
}

// The client dialog offers OK only for what the client rules accept: a name, and a partner's name
// with a fiscal partner; what it gives back is what was typed, without blanks around it.
TEST(ClientDialogTest, OffersOkOnlyForFieldsTheRulesAccept) {
    // Blanks alone count as empty for both names. A partner's name may be missing as long as the
    // fiscal partner box is off, but it never makes up for a missing client name.
    const struct {
        const char* name;
        const char* partner;
        bool fiscalPartner;
        bool ok;
    } cases[] = {
        {"Vries, A. de", "", false, true}, {"Vries, A. de", "Bos, B.", true, true}, {"", "Bos, B.", false, false},
        {"   ", "", false, false},         {"Vries, A. de", "", true, false},       {"Vries, A. de", " ", true, false},
    };
    for (const auto& c : cases) {
        ClientDialog dialog(QStringLiteral("Nieuwe klant"), {});
        QTest::keyClicks(dialog.findChild<QLineEdit*>("clientName"), QString::fromUtf8(c.name));
        QTest::keyClicks(dialog.findChild<QLineEdit*>("partnerName"), QString::fromUtf8(c.partner));
        dialog.findChild<QCheckBox*>("fiscalPartner")->setChecked(c.fiscalPartner);
        const auto* buttons = dialog.findChild<QDialogButtonBox*>();
        // Read after all three inputs, so the button has to follow the check box too: a client
        // name without a partner's name is accepted until the box is ticked.
        EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->isEnabled(), c.ok) << c.name << "|" << c.partner;
        if (c.ok) {
            EXPECT_EQ(dialog.fields().name, std::string(c.name));
            EXPECT_EQ(dialog.fields().fiscalPartner, c.fiscalPartner);
        }
    }
    // The accepted cases above have no blanks around the name. This one starts with them in the
    // given fields, so the trimming is tested without any typing.
    ClientDialog filled(QStringLiteral("Klant wijzigen"), {" Jansen, J.P. ", "Jansen-de Vries, M.", true});
    EXPECT_EQ(filled.fields().name, "Jansen, J.P.");
    EXPECT_EQ(filled.fields().partnerName, "Jansen-de Vries, M.");
    EXPECT_TRUE(filled.fields().fiscalPartner);
}

TEST(ModuleLoader, ResolvesGetWoningOfTheModuleAndNamesWhatFailed) {
    ModuleLoader module{QStringLiteral(WONING_LIBRARY_PATH)};
    EXPECT_TRUE(module.load()) << module.errorString().toStdString();
    EXPECT_TRUE(module.isLoaded());

    // A library that cannot be loaded is reported by the return value and the error text, and the
    // loader stays unloaded.
    ModuleLoader missing{QStringLiteral("/nergens/libWoning.so")};
    EXPECT_FALSE(missing.load());
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_TRUE(missing.errorString().contains("/nergens/libWoning.so")) << missing.errorString().toStdString();
}

// The variable belongs to the whole process, so it is removed at the end. The checks are EXPECT
// and not ASSERT, so that a failure still gets to that line. An empty value counts as not set and
// gives the default path.
TEST(ModuleLoader, TakesTheLibraryFromTheEnvironmentWhenSet) {
    qputenv("ZURV_WONING_LIBRARY", "/elders/libWoning.so");
    EXPECT_EQ(ModuleLoader::defaultLibraryPath(), "/elders/libWoning.so");
    qputenv("ZURV_WONING_LIBRARY", "");
    EXPECT_TRUE(ModuleLoader::defaultLibraryPath().endsWith("Woning.so"));
    qunsetenv("ZURV_WONING_LIBRARY");
}

}  // namespace
}  // namespace woning::host
