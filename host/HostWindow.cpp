#include "host/HostWindow.h"

#include "engine/Database.h"
#include "host/ClientListModel.h"
#include "host/HostCommands.h"
#include "host/HostTotals.h"
#include "host/ModuleLoader.h"
#include "host/Recalc.h"
#include "host/report/ReportCommand.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>
#include <limits>
#include <sstream>

namespace woning::host {

namespace {

// No exception may cross Qt's event loop: every entry from a signal runs through here.
template <typename F>
void guarded(QWidget* window, F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        QMessageBox::critical(window, QStringLiteral("zurv-host"), QString::fromStdString(e.what()));
    }
}

QLabel* amountLabel(const QString& objectName) {
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(110);
    return label;
}

// "B_Totalen -6.188 en 0": WONING and Aftrek_EWschuld, in the order of the panel's columns.
QString totalsText(const char* table, const TotalsRow& row) {
    if (!row.present) return HostWindow::tr("%1 geen rij").arg(QLatin1String(table));
    return HostWindow::tr("%1 %2 en %3")
        .arg(QLatin1String(table), QString::fromStdString(formatTotal(row.woning)),
             QString::fromStdString(formatTotal(row.aftrekEwSchuld)));
}

// Short enough for the status line of the window at its first size; the panel names the client.
// The module returns 2 however it was closed; any other value means it did not run its window.
QString closedMessage(const ClientRow& client, HostWindow::Declarant declarant, std::int32_t result,
                      const HostTotals& totals) {
    if (result != 2)
        return HostWindow::tr("De module is niet geopend voor klant %1 (uitkomst %2); zie de foutmelding")
            .arg(client.id)
            .arg(result);
    const QString who =
        declarant == HostWindow::Declarant::Partner ? HostWindow::tr("partner") : HostWindow::tr("belastingplichtige");
    return HostWindow::tr("Module gesloten voor klant %1 (%2). Host-totalen: %3, %4")
        .arg(client.id)
        .arg(who, totalsText("B_Totalen", totals.declarant), totalsText("P_Totalen", totals.partner));
}

}  // namespace

HostWindow::HostWindow(std::shared_ptr<engine::Database> db, ModuleLoader& loader, QWidget* parent)
    : QMainWindow(parent), db_(std::move(db)), loader_(loader) {
    setWindowTitle(QStringLiteral("Zurv 2013 - %1").arg(QString::fromStdString(db_->file().string())));
    buildLayout();
    reportQuestions_.confirmRecalc = [this](const QString& differences) {
        return QMessageBox::question(this, tr("Rapport"),
                                     tr("De opgeslagen cijfers komen niet overeen met de regels:\n\n%1\n\n"
                                        "Eerst opnieuw berekenen en dan het rapport maken?")
                                         .arg(differences)) == QMessageBox::Yes;
    };
    model_->fetchMore({});
    if (model_->rowCount() > 0) clients_->selectRow(0);
    selectionChanged();
    resize(720, 520);
}

HostWindow::~HostWindow() = default;

void HostWindow::buildLayout() {
    model_ = new ClientListModel(db_, this);
    connect(model_, &ClientListModel::loadFailed, this,
            [this](const QString& message) { statusBar()->showMessage(tr("Klanten lezen mislukt: %1").arg(message)); });

    clients_ = new QTableView;
    clients_->setObjectName(QStringLiteral("clients"));
    clients_->setModel(model_);
    clients_->setSelectionBehavior(QAbstractItemView::SelectRows);
    clients_->setSelectionMode(QAbstractItemView::SingleSelection);
    clients_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    clients_->verticalHeader()->hide();
    clients_->horizontalHeader()->setStretchLastSection(true);
    clients_->setColumnWidth(ClientListModel::IdColumn, 60);
    clients_->setColumnWidth(ClientListModel::NameColumn, 220);
    clients_->setColumnWidth(ClientListModel::PartnerColumn, 220);
    connect(clients_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { guarded(this, [this] { selectionChanged(); }); });
    connect(clients_, &QTableView::doubleClicked, this, [this] { openModule(Declarant::Belastingplichtige); });

    declarantButton_ = new QPushButton(tr("Belastingplichtige"));
    declarantButton_->setObjectName(QStringLiteral("declarantButton"));
    partnerButton_ = new QPushButton(tr("Partner"));
    partnerButton_->setObjectName(QStringLiteral("partnerButton"));
    connect(declarantButton_, &QPushButton::clicked, this, [this] { openModule(Declarant::Belastingplichtige); });
    connect(partnerButton_, &QPushButton::clicked, this, [this] { openModule(Declarant::Partner); });
    reportButton_ = new QPushButton(tr("Rapport (PDF)"));
    reportButton_->setObjectName(QStringLiteral("reportButton"));
    connect(reportButton_, &QPushButton::clicked, this, [this] { writeReport(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(declarantButton_);
    buttons->addWidget(partnerButton_);
    buttons->addStretch();
    buttons->addWidget(reportButton_);

    auto* totals = new QGroupBox(tr("Host-totalen"));
    auto* grid = new QGridLayout(totals);
    totalsTitle_ = new QLabel;
    totalsTitle_->setObjectName(QStringLiteral("totalsTitle"));
    grid->addWidget(totalsTitle_, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("WONING")), 1, 1, Qt::AlignRight);
    grid->addWidget(new QLabel(QStringLiteral("Aftrek_EWschuld")), 1, 2, Qt::AlignRight);
    grid->addWidget(new QLabel(QStringLiteral("B_Totalen")), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("P_Totalen")), 3, 0);
    declarantWoning_ = amountLabel(QStringLiteral("declarantWoning"));
    declarantAftrek_ = amountLabel(QStringLiteral("declarantAftrek"));
    partnerWoning_ = amountLabel(QStringLiteral("partnerWoning"));
    partnerAftrek_ = amountLabel(QStringLiteral("partnerAftrek"));
    grid->addWidget(declarantWoning_, 2, 1);
    grid->addWidget(declarantAftrek_, 2, 2);
    grid->addWidget(partnerWoning_, 3, 1);
    grid->addWidget(partnerAftrek_, 3, 2);
    grid->setColumnStretch(3, 1);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(clients_, 1);
    layout->addLayout(buttons);
    layout->addWidget(totals);
    setCentralWidget(central);
}

std::optional<ClientRow> HostWindow::selectedClient() const {
    const QModelIndex current = clients_->selectionModel()->currentIndex();
    if (!current.isValid()) return std::nullopt;
    const ClientRow* client = model_->clientAt(current.row());
    if (!client) return std::nullopt;
    return *client;
}

bool HostWindow::selectClient(std::int64_t clientId) {
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->clientAt(row)->id == clientId) {
            clients_->selectRow(row);
            return true;
        }
    }
    return false;
}

void HostWindow::selectionChanged() {
    const auto client = selectedClient();
    declarantButton_->setEnabled(client.has_value());
    partnerButton_->setEnabled(client && client->fiscalPartner);
    reportButton_->setEnabled(client.has_value());
    showTotals();
}

void HostWindow::showTotals() {
    const auto client = selectedClient();
    for (QLabel* label : {declarantWoning_, declarantAftrek_, partnerWoning_, partnerAftrek_}) label->clear();
    if (!client) {
        totalsTitle_->setText(tr("Geen klant gekozen"));
        return;
    }
    totalsTitle_->setText(tr("Klant %1: %2").arg(client->id).arg(QString::fromStdString(client->name)));
    const HostTotals totals = readHostTotals(*db_, client->id);
    const auto show = [](const TotalsRow& row, QLabel* woning, QLabel* aftrek) {
        if (!row.present) {
            woning->setText(tr("geen rij"));
            return;
        }
        woning->setText(QString::fromStdString(formatTotal(row.woning)));
        aftrek->setText(QString::fromStdString(formatTotal(row.aftrekEwSchuld)));
    };
    show(totals.declarant, declarantWoning_, declarantAftrek_);
    show(totals.partner, partnerWoning_, partnerAftrek_);
}

void HostWindow::openModule(Declarant declarant) {
    guarded(this, [&] {
        const auto client = selectedClient();
        if (!client) return;
        if (declarant == Declarant::Partner && !client->fiscalPartner) return;
        if (client->id < std::numeric_limits<std::int32_t>::min() ||
            client->id > std::numeric_limits<std::int32_t>::max()) {
            QMessageBox::warning(this, QStringLiteral("zurv-host"),
                                 tr("Klant-ID %1 past niet in de module.").arg(client->id));
            return;
        }
        if (!loader_.load()) {
            QMessageBox::critical(this, QStringLiteral("zurv-host"), loader_.errorString());
            return;
        }
        // The module keeps its window at the left and top of this rectangle: the window's own,
        // frame included, as a native window rectangle is; right and bottom are exclusive.
        const QRect area = frameGeometry();
        const HostRect rect{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
        const auto result =
            loader_.getWoning(static_cast<std::int32_t>(declarant), static_cast<std::int32_t>(client->id),
                              reinterpret_cast<void*>(static_cast<quintptr>(winId())), rect);
        // A module that failed before restoring the host must not leave the user without a window.
        if (isHidden()) showNormal();
        showTotals();
        statusBar()->showMessage(closedMessage(*client, declarant, result, readHostTotals(*db_, client->id)));
    });
}

}  // namespace woning::host

namespace woning::host {

void HostWindow::writeReport() {
    guarded(this, [&] {
        const auto client = selectedClient();
        if (!client) return;
        // No file dialog: listing the database's folder, Qt's dialog opens and closes the database
        // files to tell their type, and closing any descriptor of a file drops every POSIX lock
        // this process holds on it, SQLite's included; another program may then check-point and
        // delete the write-ahead log under the open connections.
        const std::filesystem::path dir = db_->file().parent_path();
        const std::filesystem::path folder = dir / "rapporten";
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / defaultReportFileName(client->id);
        const QString chosen = QString::fromStdString(std::filesystem::absolute(file).string());
        try {
            writeClientReport(*db_, client->id, file);
        } catch (const StaleFiguresError& stale) {
            QStringList differences;
            for (const std::string& d : stale.differences()) differences << QString::fromStdString(d);
            if (!reportQuestions_.confirmRecalc(differences.join(QLatin1Char('\n')))) {
                statusBar()->showMessage(
                    tr("Geen rapport gemaakt: de opgeslagen cijfers van klant %1 zijn verouderd").arg(client->id));
                return;
            }
            std::ostringstream summary, progress;
            if (recalcCommand(dir, {client->id}, summary, progress) != ExitOk) {
                QMessageBox::critical(this, QStringLiteral("zurv-host"), QString::fromStdString(progress.str()));
                return;
            }
            writeClientReport(*db_, client->id, file);
            showTotals();
        }
        statusBar()->showMessage(tr("Rapport van klant %1 geschreven: %2").arg(client->id).arg(chosen));
    });
}

}  // namespace woning::host
