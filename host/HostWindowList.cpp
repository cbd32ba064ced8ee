// How the window's client list follows the database and the keyboard.
#include "host/ClientListModel.h"
#include "host/ClientListWatch.h"
#include "host/HostGuard.h"
#include "host/HostWindow.h"

#include <QApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace woning::host {

void HostWindow::refreshClients() {
    // Another program may have changed the figures of the client the panel shows.
    panelClient_.reset();
    const auto client = selectedClient();
    const int row = clients_->selectionModel()->currentIndex().row();
    const int loaded = model_->rowCount();
    const int scrolled = clients_->verticalScrollBar()->value();
    // As many rows as the user had before, from the same first one, so the view can stay where it
    // was scrolled to.
    model_->reload(loaded);
    if (!client || !selectClient(client->id)) {
        if (model_->rowCount() > 0) clients_->selectRow(std::clamp(row, 0, model_->rowCount() - 1));
        if (client)
            statusBar()->showMessage(tr("Klant %1 (%2) staat niet meer in de lijst; een ander programma heeft hem "
                                        "verwijderd of gewijzigd")
                                         .arg(client->id)
                                         .arg(QString::fromStdString(client->name)));
    }
    clients_->verticalScrollBar()->setValue(scrolled);
    selectionChanged();
    bringPanelUpToDate();
}

void HostWindow::readEarlierClients(int scrolledTo) {
    // At the top of a list shown from a client further down: the page before comes in front,
    // and the view stays on the rows it showed.
    if (scrolledTo != clients_->verticalScrollBar()->minimum() || !model_->canFetchEarlier()) return;
    const int added = model_->fetchEarlier();
    if (added > 0) clients_->scrollTo(model_->index(added, 0), QAbstractItemView::PositionAtTop);
}

bool HostWindow::mayRefresh() const { return isVisible() && !moduleOpen_ && !QApplication::activeModalWidget(); }

void HostWindow::lookForChanges() {
    // A change seen while the list may not move is kept for the first look at which it may.
    if (!mayRefresh()) return;
    if (watch_->changed()) refreshClients();
}

bool HostWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // A preparer types a name and presses Enter: the client it found opens as from the list.
        // A search still waiting for its timer is read first, so Enter never opens the client
        // that an earlier text had selected.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (searchTimer_.isActive()) {
                searchTimer_.stop();
                guarded(this, [this] { listClients(std::nullopt); });
            }
            openModule(Declarant::Belastingplichtige);
            return true;
        }
        // Down walks from the search into the list it filtered, at the selected client.
        if (key == Qt::Key_Down && model_->rowCount() > 0) {
            clients_->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    if (watched == clients_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openModule(Declarant::Belastingplichtige);
            return true;
        }
        // The list's first client, also when the list was shown from one further down.
        const bool toFirst = key == Qt::Key_Home && static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier;
        if (toFirst && model_->canFetchEarlier()) {
            guarded(this, [this] { reloadClients(std::nullopt); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void HostWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // A server cannot tell this desk that another one changed a client, so the list is read again
    // whenever the user comes back to the window; after the event, as a question that activated
    // it may still be closing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !watch_->canWatch())
        QTimer::singleShot(0, this, [this] {
            if (mayRefresh()) guarded(this, [this] { refreshClients(); });
        });
}

}  // namespace woning::host
