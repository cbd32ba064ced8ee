// The window's actions on clients and reports, and the questions they ask by default.
#include "engine/Database.h"
#include "host/ClientDialog.h"
#include "host/ClientListModel.h"
#include "host/HostCommands.h"
#include "host/HostGuard.h"
#include "host/HostWindow.h"
#include "host/recalc/Recalc.h"
#include "host/report/ReportCommand.h"
#include "host/report/ReportTarget.h"

#include <QDesktopServices>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QUrl>

#include <algorithm>
#include <sstream>

namespace woning::host {

namespace {

// The id stays out of the fields handed to the dialog; changeClient passes it to the database call
// separately.
ClientFields fieldsOf(const ClientRow& client) { return {client.name, client.partnerName, client.fiscalPartner}; }

}  // namespace

// Fills all five members, since calling an empty std::function throws. The actions look their
// question up in questions_ at each call, so an answer put there later through questions()
// replaces the dialog from then on.
void HostWindow::askWithDialogs() {
    questions_.confirmRecalc = [this](const QString& differences) {
        return askYesNo(this, tr("Rapport"),
                        tr("De opgeslagen cijfers komen niet overeen met de regels:\n\n%1\n\n"
                           "Eerst opnieuw berekenen en dan het rapport maken?")
                            .arg(differences));
    };
    questions_.confirmReplace = [this](const QString& file) {
        return askYesNo(this, tr("Rapport"),
                        tr("Er staat al een rapport:\n%1\n\nVervangen door een nieuw rapport?").arg(file));
    };
    questions_.openReport = [](const QString& file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
    // Without current fields the dialog gets the title for a new client and starts from
    // default-constructed fields.
    questions_.editClient = [this](const std::optional<ClientFields>& current) {
        return ClientDialog::ask(this, current ? tr("Klant wijzigen") : tr("Nieuwe klant"),
                                 current.value_or(ClientFields{}));
    };
    questions_.confirmDelete = [this](const ClientRow& client) {
        // Unlike the two report questions this one passes No as its default answer, because the
        // delete cannot be undone.
        return askYesNo(this, tr("Klant verwijderen"),
                        tr("Klant %1 (%2) verwijderen, met alle woningen, rente en kosten, aandelen en "
                           "totalen van deze klant?\n\nDit kan niet ongedaan worden gemaakt.")
                            .arg(client.id)
                            .arg(QString::fromStdString(client.name)),
                        DefaultAnswer::No);
    };
}

void HostWindow::addClient() {
    guarded(this, [&] {
        const auto fields = questions_.editClient(std::nullopt);
        if (!fields) return;
        // The host:: is needed: inside the class the plain name finds this member function, not
        // the free one that stores the client.
        const std::int64_t id = host::addClient(*db_, *fields);
        // A search that hides the new client would leave the user looking at another one.
        search_->blockSignals(true);
        // With signals on, clearing would start searchTimer_, and its later
        // listClients(std::nullopt) would move the selection from the new client to the first row.
        // The reload below reads the emptied field itself.
        search_->clear();
        search_->blockSignals(false);
        reloadClients(id);
        statusBar()->showMessage(tr("Klant %1 toegevoegd: %2").arg(id).arg(QString::fromStdString(fields->name)));
    });
}

void HostWindow::changeClient() {
    guarded(this, [&] {
        // A copy of the row, not a pointer into the model, so it can still be used after the
        // reload has replaced the rows.
        const auto client = selectedClient();
        if (!client) return;
        const auto fields = questions_.editClient(fieldsOf(*client));
        if (!fields) return;
        // False is taken to mean that the client has gone since the list was read; the reload then
        // selects the first row.
        if (!host::changeClient(*db_, client->id, *fields)) {
            statusBar()->showMessage(tr("Klant %1 bestaat niet meer").arg(client->id));
            reloadClients(std::nullopt);
            return;
        }
        // If the new name no longer matches the search, the client is not found again and the
        // first row is selected instead.
        reloadClients(client->id);
        statusBar()->showMessage(tr("Klant %1 gewijzigd").arg(client->id));
    });
}

void HostWindow::deleteClient() {
    guarded(this, [&] {
        const auto client = selectedClient();
        if (!client || !questions_.confirmDelete(*client)) return;
        // Taken before the reload, which moves the selection to the first row.
        const int row = clients_->selectionModel()->currentIndex().row();
        const bool deleted = host::deleteClient(*db_, client->id);
        reloadClients(std::nullopt);
        if (!deleted) {
            statusBar()->showMessage(tr("Klant %1 bestaat niet meer").arg(client->id));
            return;
        }
        // The client that took the deleted one's place, as a list does after a delete.
        while (row >= model_->rowCount() && model_->canFetchMore({})) model_->fetchMore({});
        // Deleting row 2 of five selects the new row 2, formerly row 3; deleting row 4 leaves rows
        // 0 to 3, so 4 is clamped to 3. An empty list is skipped because clamp needs an upper
        // bound not below the lower.
        if (model_->rowCount() > 0) clients_->selectRow(std::clamp(row, 0, model_->rowCount() - 1));
        // The reload formed the panel for the first row; if the line above chose another client,
        // its figures are read now.
        bringPanelUpToDate();
        statusBar()->showMessage(
            tr("Klant %1 (%2) verwijderd").arg(client->id).arg(QString::fromStdString(client->name)));
    });
}

void HostWindow::writeReport() {
    guarded(this, [&] {
        const auto client = selectedClient();
        if (!client) return;
        // No file dialog: listing the database's folder, Qt's dialog opens and closes the database
        // files to tell their type, and closing any descriptor of a file drops every POSIX lock
        // this process holds on it, SQLite's included; another program may then check-point and
        // delete the write-ahead log under the open connections.
        const std::filesystem::path folder = reportFolder_.toStdString();
        std::filesystem::create_directories(folder);
        // The name depends on the client's id alone, so a client's next report meets the earlier
        // one at this path. It is made absolute because the folder may be relative, while the
        // messages and the viewer get the full path.
        const std::filesystem::path file = std::filesystem::absolute(folder / defaultReportFileName(client->id));
        const QString chosen = QString::fromStdString(file.string());
        // A database on a server has no folder here to protect, so none is passed.
        const TargetCheck check = checkReportTarget(
            file, protectedFilesFor(place_.onServer() ? std::nullopt : std::optional(place_.dir)));
        if (check.verdict == TargetVerdict::Refuse) {
            showPlainMessage(this, QMessageBox::Warning, tr("Rapport"),
                             tr("Er is geen rapport gemaakt: %1").arg(QString::fromStdString(check.reason)));
            return;
        }
        if (check.verdict == TargetVerdict::ReplacePdf && !questions_.confirmReplace(chosen)) {
            statusBar()->showMessage(tr("Geen rapport gemaakt: het eerdere rapport %1 is gebleven").arg(chosen));
            return;
        }
        // The first attempt doubles as the test for stale figures. Other exceptions pass through
        // to guarded.
        try {
            writeClientReport(*db_, client->id, file);
        } catch (const StaleFiguresError& stale) {
            QStringList differences;
            for (const std::string& d : stale.differences()) differences << QString::fromStdString(d);
            if (!questions_.confirmRecalc(differences.join(QLatin1Char('\n')))) {
                statusBar()->showMessage(
                    tr("Geen rapport gemaakt: de opgeslagen cijfers van klant %1 zijn verouderd").arg(client->id));
                return;
            }
            std::ostringstream summary, progress;
            // Recomputes this one client, in the database opened again from place_ rather than
            // through db_. The progress text is shown on failure; the summary is not used.
            if (recalcCommand(place_, {client->id}, summary, progress) != ExitOk) {
                showPlainMessage(this, QMessageBox::Critical, QStringLiteral("zurv-host"),
                                 QString::fromStdString(progress.str()));
                return;
            }
            // Thrown from inside the handler, a second StaleFiguresError is not caught here but
            // goes to guarded, so the recalc is offered at most once.
            writeClientReport(*db_, client->id, file);
            // The recalc changed the totals but not the selected row, which selectionChanged alone
            // would take as nothing new.
            rereadPanel();
        }
        // The report is already written, so a viewer that does not start changes the message and
        // is not an error.
        const bool opened = questions_.openReport(chosen);
        statusBar()->showMessage(opened ? tr("Rapport van klant %1 geschreven: %2").arg(client->id).arg(chosen)
                                        : tr("Rapport van klant %1 geschreven: %2 (geen PDF-lezer gevonden)")
                                              .arg(client->id)
                                              .arg(chosen));
    });
}

}  // namespace woning::host
