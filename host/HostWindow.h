#pragma once

#include "host/ClientEdit.h"
#include "host/ClientList.h"
#include "host/report/ReportData.h"
#include "host/schema/DatabasePlace.h"

#include <QMainWindow>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTableView;
class QTimer;

namespace woning::engine {
class Database;
}

namespace woning::host {

namespace backup {
class BackupActions;
}
class ClientListModel;
class ClientListWatch;
class ModuleLoader;
struct HostTotals;

// The host's main window: a search field over the clients of the database in a table; buttons to
// add, change and delete a client; a button per declarant that opens the module for the selected
// client ("Partner" only for a client with a fiscal partner); a button that writes the selected
// client's overview report as a PDF; a panel with the client's host totals and one with the checks
// before filing, read again after every module call. The first client is selected when the list
// opens; the buttons that need a client are disabled while none is; Enter on a client opens the
// module for the declarant, as a double click does. The status line says what the last action did.
// The list follows the database: on SQLite it looks for another program's commit every
// WatchIntervalMs, on a server whenever the window is activated, and always at F5 ("Vernieuwen").
class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    // Aangever values of GetWoning.
    enum class Declarant : std::int32_t { Belastingplichtige = 1, Partner = 2 };
    static constexpr int WatchIntervalMs = 1000;
    // The checks panel shows this many lines and scrolls the rest, so that it never grows.
    static constexpr int CheckLines = 4;

    // place is where db lives, as a recalc before a report opens it again; by default the SQLite
    // file's folder (a server connection needs its place given). With shownClient the list opens
    // around that client, selected, instead of at the first: a window opened for one client
    // reads the list and the totals and checks once, for it.
    HostWindow(std::shared_ptr<engine::Database> db, ModuleLoader& loader, std::optional<DatabasePlace> place = {},
               QWidget* parent = nullptr, std::optional<std::int64_t> shownClient = std::nullopt);
    ~HostWindow() override;

    // Opens the module for the selected client, then shows its host totals and checks. Without a
    // selection, or with Partner for a client without fiscal partner, nothing happens. A module
    // that cannot be loaded is reported in a message box. On SQLite the module is told which file
    // this window shows, and refuses an alias that names another one.
    void openModule(Declarant declarant);
    // Selects the row of a client, reading further pages of the list as needed, and shows its
    // totals and checks; false when the client is not in the list (not there, or not matching the
    // search).
    bool selectClient(std::int64_t clientId);
    // Whether the totals and checks panel shows the selected client's figures. A key typed in the
    // search repaints the list first and leaves the panel saying it is being brought up to date,
    // with the new client's name and no figures, until the event loop is free again.
    bool panelUpToDate() const { return !panelTimer_.isActive(); }

    // What the window asks the user; by default dialogs and message boxes, tests put answers of
    // their own.
    struct Questions {
        // The differences of stale stored figures; whether to recompute them before the report.
        std::function<bool(const QString& differences)> confirmRecalc;
        // An earlier report is at this path: whether to replace it.
        std::function<bool(const QString& file)> confirmReplace;
        // The written report, to show it (the desktop's PDF viewer); false when none could be started.
        std::function<bool(const QString& file)> openReport;
        // The fields of a new client (no current) or of the selected one; nullopt: cancelled.
        std::function<std::optional<ClientFields>(const std::optional<ClientFields>& current)> editClient;
        // Whether to delete this client with all of the client's rows.
        std::function<bool(const ClientRow& client)> confirmDelete;
    };
    Questions& questions() { return questions_; }
    // The menu items and the status-line item of backups, and the automatic copy.
    backup::BackupActions& backups() { return *backups_; }

    // Reports go into this folder (made when missing): by default the subfolder "Zurv" of the
    // user's documents folder.
    static QString defaultReportFolder();
    void setReportFolder(const QString& folder) { reportFolder_ = folder; }

    // Writes the selected client's report into the report folder and names the file in the status
    // line, then opens it. An earlier report of the client is replaced only after confirmReplace.
    // When the stored figures are stale it asks whether to recompute them first (declined: no
    // report); the recalc runs where the database is, SQLite file or server. Errors go to a
    // message box.
    void writeReport();
    // Reads the list again as it stands in the database, with the same search, keeping the
    // selected client (or, when it is gone, the row where it was) and the scroll position.
    void refreshClients();

    // Asks for the fields and adds the client, then selects it.
    void addClient();
    // Asks for the selected client's fields and stores them.
    void changeClient();
    // After the question that names the client, deletes it with all of its rows.
    void deleteClient();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The questions as dialogs and message boxes, and the desktop's viewer (HostWindowActions.cpp).
    void askWithDialogs();
    void buildLayout();
    void wireBackups();
    void selectionChanged();
    // Reads the selected client's totals and checks into the panel now.
    void formPanel();
    // Forms the panel now if it waits to be formed.
    void bringPanelUpToDate();
    // Forms the panel again although it shows the selected client: its figures changed.
    void rereadPanel();
    void showTotals(const HostTotals& totals, const std::optional<ReportData>& data);
    void showChecks(const std::optional<ReportData>& data, const QString& failure);
    // Reads the list again with the search as it stands; the panel follows it at once.
    void reloadClients(std::optional<std::int64_t> select);
    // The same for a key typed in the search: the panel follows once the list has been painted.
    void listClients(std::optional<std::int64_t> select);
    // Whether the list may be read again now: not while the module or a question is up, when a
    // new list would change the client under the user's answer.
    bool mayRefresh() const;
    void lookForChanges();
    void readEarlierClients(int scrolledTo);
    void keepStatusLineWhole();
    std::optional<ClientRow> selectedClient() const;

    std::shared_ptr<engine::Database> db_;
    backup::BackupActions* backups_ = nullptr;
    ModuleLoader& loader_;
    DatabasePlace place_;
    QString reportFolder_;
    ClientListModel* model_ = nullptr;
    QLineEdit* search_ = nullptr;
    QTimer searchTimer_;
    QTimer panelTimer_;
    // The client whose figures the panel shows, as its row read then; none while it shows none or
    // waits to be formed.
    std::optional<ClientRow> panelClient_;
    QTableView* clients_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* editButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* declarantButton_ = nullptr;
    QPushButton* partnerButton_ = nullptr;
    QPushButton* reportButton_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    Questions questions_;
    std::unique_ptr<ClientListWatch> watch_;
    QTimer* watchTimer_ = nullptr;
    bool moduleOpen_ = false;
    QLabel* totalsTitle_ = nullptr;
    QLabel* declarantWoning_ = nullptr;
    QLabel* declarantAftrek_ = nullptr;
    QLabel* partnerWoning_ = nullptr;
    QLabel* partnerAftrek_ = nullptr;
    QLabel* checks_ = nullptr;
    QScrollArea* checksArea_ = nullptr;
};

}  // namespace woning::host
