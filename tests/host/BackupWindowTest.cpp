// The host window's backups: the two menu items with their questions, and the automatic copy.
#include "BackupFixture.h"
#include "engine/Database.h"
#include "host/ClientListModel.h"
#include "host/HostWindow.h"
#include "host/ModuleLoader.h"
#include "host/backup/AutomaticBackup.h"
#include "host/backup/BackupActions.h"
#include "host/schema/Schema.h"
#include "qtsupport/UnexpectedBoxes.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>

namespace woning::testing {
namespace {

namespace fs = std::filesystem;
using host::HostWindow;

// Runs a real HostWindow on a fresh database under root() and answers its questions from lambdas,
// so that triggering a menu item carries a backup or restore through without a dialog. A test
// installs the answers it needs through questions() before it triggers the item. It then compares
// the status bar and the client list with what listBackups finds in the automatic folder and with
// the rows in the database. Error messages collect in errors_, which tells a refused action from a
// completed one.
class BackupWindow : public BackupFixture {
protected:
    void SetUp() override {
        BackupFixture::SetUp();
        place_ = host::DatabasePlace(root() / "kantoor");
        // The first test deletes client 1 and expects a restore to bring it back, so the database
        // made here has to contain that client.
        db_ = engine::Database::open(host::initDatabase(place_->dir, true));
        window_ = std::make_unique<HostWindow>(db_, loader_, *place_);
        auto& questions = window_->backups().questions();
        questions.showError = [this](const QString& message) { errors_.push_back(message.toStdString()); };
    }
    QAction* item(const char* name) const { return window_->findChild<QAction*>(name); }
    QString lastBackupText() const { return window_->statusBar()->findChild<QLabel*>("lastBackup")->text(); }
    QString message() const { return window_->statusBar()->currentMessage(); }

    // Empty until SetUp fills it, because its path comes from root(); the tests dereference it
    // without checking.
    std::optional<host::DatabasePlace> place_;
    std::shared_ptr<engine::Database> db_;
    host::ModuleLoader loader_{QStringLiteral("/nergens/libWoning.so")};
    UnexpectedBoxes noBox;
    // Members are destroyed in reverse order, so the window goes while db_, loader_ and noBox
    // still exist.
    std::unique_ptr<HostWindow> window_;
    std::vector<std::string> errors_;
};

TEST_F(BackupWindow, TheMenuMakesABackupAndRestoresItAfterTheQuestion) {
    // Position matters here: the first menu of the bar is taken, and the size check guards the two
    // indexed reads.
    const QList<QAction*> menu = window_->menuBar()->actions().first()->menu()->actions();
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(menu[0]->text(), QStringLiteral("Reservekopie maken…"));
    EXPECT_EQ(menu[1]->text(), QStringLiteral("Reservekopie terugzetten…"));
    EXPECT_EQ(lastBackupText(), QStringLiteral("Nog geen reservekopie"));

    // The automatic folder is offered; the copy there is the one the status line names.
    QString offered;
    // Returning the folder unchanged accepts the proposal; keeping it in offered lets the test
    // compare it with automaticBackupFolder.
    window_->backups().questions().chooseFolder = [&](const QString& folder) -> std::optional<QString> {
        offered = folder;
        return folder;
    };
    item("makeBackup")->trigger();
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    ASSERT_TRUE(errors_.empty()) << errors_.front();
    const fs::path automatic = *host::backup::automaticBackupFolder(*place_);
    EXPECT_EQ(offered.toStdString(), automatic.string());
    const auto made = host::backup::listBackups(automatic);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(message().toStdString(), "Reservekopie gemaakt: " + made[0].file.string());
    EXPECT_EQ(lastBackupText().toStdString(),
              "Laatste reservekopie: " + host::backup::shownTime(made[0].made));

    // This delete goes past the window, so its list has to be refreshed by hand. Seeing that
    // client 1 can no longer be selected proves that a later success comes from the restore.
    db_->exec("DELETE FROM Belplichtige WHERE ID = 1");
    window_->refreshClients();
    ASSERT_FALSE(window_->selectClient(1));

    window_->backups().questions().chooseBackup = [&](const QString&) -> std::optional<QString> {
        return QString::fromStdString(made[0].file.string());
    };
    std::vector<std::pair<QString, QString>> asked;
    // Captured by reference, so one lambda answers both triggers: false for the first, which must
    // change nothing, then true for the second.
    bool replace = false;
    window_->backups().questions().confirmReplace = [&](const QString& database, const QString& backup) {
        asked.emplace_back(database, backup);
        return replace;
    };
    item("restoreBackup")->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first.toStdString(), (place_->dir / host::DatabaseFileName).string());
    EXPECT_EQ(asked[0].second.toStdString(), made[0].file.string());
    EXPECT_FALSE(window_->selectClient(1)) << "declined: nothing restored";

    replace = true;
    item("restoreBackup")->trigger();
    ASSERT_TRUE(errors_.empty()) << errors_.front();
    // No refreshClients() call precedes this check, unlike after the delete: the restore itself
    // must bring the list up to date.
    EXPECT_TRUE(window_->selectClient(1)) << "the list shows the restored client";
    EXPECT_EQ(message().toStdString(), "Reservekopie " + made[0].file.string() + " teruggezet");
}

TEST_F(BackupWindow, ARefusedRestoreIsOneMessageAndTheDatabaseStays) {
    const fs::path text = root() / "geen-kopie.sqlite";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // restore reads it.
    std::ofstream(text) << "geen database\n";
    window_->backups().questions().chooseBackup = [&](const QString&) -> std::optional<QString> {
        return QString::fromStdString(text.string());
    };
    // Agreeing to the replacement leaves the file's content as the reason for the refusal, not the
    // user's answer.
    window_->backups().questions().confirmReplace = [](const QString&, const QString&) { return true; };
    // The count before the restore, to compare with the one after it. The statement lives only
    // inside the lambda, so it is gone before the restore starts.
    const int clients = static_cast<int>(std::get<std::int64_t>([&] {
        auto count = db_->prepare("SELECT count(*) FROM Belplichtige");
        count.step();
        return count.column(0);
    }()));
    item("restoreBackup")->trigger();
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("is beschadigd of geen database"), std::string::npos) << errors_[0];
    auto count = db_->prepare("SELECT count(*) FROM Belplichtige");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(std::get<std::int64_t>(count.column(0)), clients);
    EXPECT_TRUE(host::backup::listBackups(*host::backup::automaticBackupFolder(*place_)).empty())
        << "refused before a copy of the database was kept";
}

TEST_F(BackupWindow, TheFirstStartOfADayMakesOneCopyInTheBackground) {
    auto& backups = window_->backups();
    backups.startAutomaticBackupIfDue();
    // The copy is made in the background, so the folder, the label and the message can be checked
    // only after this wait.
    backups.waitForAutomaticBackup();
    const fs::path automatic = *host::backup::automaticBackupFolder(*place_);
    const auto made = host::backup::listBackups(automatic);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(engine::examineSqliteFile(made[0].file).intact);
    EXPECT_EQ(lastBackupText().toStdString(), "Laatste reservekopie: " + host::backup::shownTime(made[0].made));
    EXPECT_EQ(message(), QStringLiteral("Automatische reservekopie gemaakt"));

    // A second start on the same day finds today's copy.
    backups.startAutomaticBackupIfDue();
    // Without this wait a second copy still in the making could be missed, and the count of one
    // would prove nothing.
    backups.waitForAutomaticBackup();
    EXPECT_EQ(host::backup::listBackups(automatic).size(), 1u);
}

}  // namespace
}  // namespace woning::testing
