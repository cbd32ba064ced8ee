#pragma once

#include "host/backup/Backup.h"
#include "host/schema/DatabasePlace.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QThread;
class QWidget;

namespace woning::host::backup {

// The host window's backups: the menu items "Reservekopie maken…" and "Reservekopie
// terugzetten…", each with a progress bar that can cancel, the automatic copy of the first start
// of a day, and the status-line item that says when the last copy was made.
class BackupActions : public QObject {
    Q_OBJECT
public:
    // What the items ask; by default file dialogs and message boxes, tests put answers of their own.
    struct Questions {
        // The folder for a new backup, the automatic one offered; nullopt: cancelled.
        std::function<std::optional<QString>(const QString& offered)> chooseFolder;
        // The backup to restore, from the automatic folder offered; nullopt: cancelled.
        std::function<std::optional<QString>(const QString& offered)> chooseBackup;
        // Whether to replace the database (named) by the backup (named); a copy of it is kept first.
        std::function<bool(const QString& database, const QString& backup)> confirmReplace;
        // A refusal or failure, one sentence.
        std::function<void(const QString& message)> showError;
    };

    // window: where the dialogs and the progress bar appear, and whose status line tells.
    BackupActions(DatabasePlace place, QWidget* window);
    ~BackupActions() override;

    QAction* makeAction() const { return make_; }
    QAction* restoreAction() const { return restore_; }
    // "Laatste reservekopie: 03-01-2027 14:38", or that there is none yet.
    QLabel* statusItem() const { return status_; }
    Questions& questions() { return questions_; }

    // The menu items' steps.
    void makeBackup();
    void restoreBackup();

    // At the window's start: when no copy was made today, one into the automatic folder, in the
    // background (the window stays usable); the status item tells when it is done, or what failed.
    void startAutomaticBackupIfDue();
    // Waits for the automatic copy to end, for a window that is closing (and for tests).
    void waitForAutomaticBackup();

signals:
    // A backup was restored into the window's database: whatever the window shows of it is stale.
    void restored();
    // A copy was made, or failed (message not empty); the status item is up to date.
    void backupEnded(const QString& message);

private:
    void askWithDialogs();
    void showLastBackup();
    // Runs a copy under a progress dialog; false when it was cancelled (the status line says
    // cancelled) or failed (its message shown).
    bool withProgress(const QString& label, const QString& cancelled, const std::function<void(const Progress&)>& copy);

    DatabasePlace place_;
    QWidget* window_;
    QAction* make_;
    QAction* restore_;
    QLabel* status_;
    Questions questions_;
    QThread* automatic_ = nullptr;
};

}  // namespace woning::host::backup
