#include "host/HostWindow.h"

#include "engine/Database.h"
#include "engine/Session.h"
#include "host/ClientDialog.h"
#include "host/ClientListModel.h"
#include "host/ClientListWatch.h"
#include "host/FilingChecks.h"
#include "host/HostCommands.h"
#include "host/HostGuard.h"
#include "host/HostTotals.h"
#include "host/ModuleLoader.h"
#include "host/backup/BackupActions.h"
#include "host/recalc/Recalc.h"
#include "host/recalc/StoredStanding.h"
#include "host/report/ReportCommand.h"
#include "host/report/ReportData.h"
#include "host/report/ReportTarget.h"
#include "host/StatusLine.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <limits>
#include <sstream>

namespace woning::host {

namespace {

// The label has no parent here; the layout it is added to hands it to its group box. The minimum
// width keeps the column from collapsing while the labels are cleared.
QLabel* amountLabel(const QString& objectName) {
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(110);
    return label;
}

QString amount(engine::Currency value) { return QString::fromStdString(formatTotal(value)); }

// One figure of the host totals in the status line; "geen" for a person without a totals row.
QString figure(const TotalsRow& row, engine::Currency TotalsRow::*value) {
    if (!row.present) return HostWindow::tr("geen");
    return row.unreadable.empty() ? amount(row.*value) : HostWindow::tr("onleesbaar");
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
    return HostWindow::tr("Module gesloten voor klant %1 (%2). Belastingplichtige / partner: eigen woning %3 / %4, "
                          "%5 %6 / %7")
        .arg(client.id)
        .arg(who, figure(totals.declarant, &TotalsRow::woning), figure(totals.partner, &TotalsRow::woning),
             QString::fromUtf8(DeductionInSentence), figure(totals.declarant, &TotalsRow::aftrekEwSchuld),
             figure(totals.partner, &TotalsRow::aftrekEwSchuld));
}

}  // namespace

HostWindow::HostWindow(std::shared_ptr<engine::Database> db, ModuleLoader& loader, std::optional<DatabasePlace> place,
                       QWidget* parent, std::optional<std::int64_t> shownClient)
    : QMainWindow(parent),
      db_(std::move(db)),
      loader_(loader),
      place_(place.value_or(DatabasePlace(db_->file().parent_path()))),
      reportFolder_(defaultReportFolder()),
      watch_(std::make_unique<ClientListWatch>(db_)) {
    setWindowTitle(QStringLiteral("Zurv 2013 - %1").arg(QString::fromStdString(db_->describe())));
    setStatusBar(new StatusLine);
    buildLayout();
    askWithDialogs();
    wireBackups();
    if (shownClient)
        model_->showAround(*shownClient);
    else
        model_->fetchMore({});
    const int shownRow = shownClient ? model_->rowOf(*shownClient) : -1;
    if (model_->rowCount() > 0) clients_->selectRow(std::max(shownRow, 0));
    selectionChanged();
    bringPanelUpToDate();
    keepStatusLineWhole();
    resize(std::max(960, minimumWidth()), 640);
    if (watch_->canWatch()) {
        watchTimer_ = new QTimer(this);
        watchTimer_->setInterval(WatchIntervalMs);
        connect(watchTimer_, &QTimer::timeout, this, [this] { guarded(this, [this] { lookForChanges(); }); });
        watchTimer_->start();
    }
}

HostWindow::~HostWindow() = default;

// Only composes the path; nothing is created on disk here.
QString HostWindow::defaultReportFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(QStringLiteral("Zurv"));
}

void HostWindow::buildLayout() {
    model_ = new ClientListModel(db_, this);
    connect(model_, &ClientListModel::loadFailed, this,
            [this](const QString& message) { statusBar()->showMessage(tr("Klanten lezen mislukt: %1").arg(message)); });

    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(tr("Zoeken op naam of klantnummer"));
    search_->setClearButtonEnabled(true);
    // Keys typed faster than the list is read come in before the timer fires, so a burst of them
    // reads the list once, for the text as it stands, instead of once per key.
    searchTimer_.setSingleShot(true);
    searchTimer_.setInterval(0);
    connect(&searchTimer_, &QTimer::timeout, this, [this] { guarded(this, [this] { listClients(std::nullopt); }); });
    connect(search_, &QLineEdit::textChanged, &searchTimer_, qOverload<>(&QTimer::start));
    // On a server the panel's reads take longer than the list's, so the list is painted first and
    // the panel read when the event loop is free again; a key typed before then puts it off
    // again, so that a burst of keys reads the panel once, for the client finally selected.
    panelTimer_.setSingleShot(true);
    panelTimer_.setInterval(0);
    connect(&panelTimer_, &QTimer::timeout, this, [this] {
        // The timer may come before the window's own paint, which the panel's reads would then
        // hold up: the list that the key changed is painted first, now.
        clients_->viewport()->repaint();
        guarded(this, [this] { formPanel(); });
    });
    connect(search_, &QLineEdit::textChanged, &panelTimer_, &QTimer::stop);

    auto* refresh = new QAction(tr("Vernieuwen"), this);
    refresh->setShortcut(QKeySequence::Refresh);
    connect(refresh, &QAction::triggered, this, [this] { guarded(this, [this] { refreshClients(); }); });
    addAction(refresh);
    refreshButton_ = new QPushButton(tr("Vernieuwen"));
    refreshButton_->setObjectName(QStringLiteral("refreshButton"));
    refreshButton_->setToolTip(tr("De lijst opnieuw lezen uit de database (F5)"));
    connect(refreshButton_, &QPushButton::clicked, refresh, &QAction::trigger);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(search_, 1);
    searchRow->addWidget(refreshButton_);

    clients_ = new QTableView;
    clients_->setObjectName(QStringLiteral("clients"));
    clients_->setModel(model_);
    clients_->setSelectionBehavior(QAbstractItemView::SelectRows);
    clients_->setSelectionMode(QAbstractItemView::SingleSelection);
    clients_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    clients_->verticalHeader()->hide();
    clients_->horizontalHeader()->setStretchLastSection(true);
    clients_->setColumnWidth(ClientListModel::IdColumn, 60);
    clients_->setColumnWidth(ClientListModel::NameColumn, 240);
    clients_->setColumnWidth(ClientListModel::PartnerColumn, 240);
    connect(clients_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { guarded(this, [this] { selectionChanged(); }); });
    connect(clients_, &QTableView::doubleClicked, this, [this] { openModule(Declarant::Belastingplichtige); });
    clients_->installEventFilter(this);
    search_->installEventFilter(this);
    connect(clients_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { guarded(this, [&] { readEarlierClients(value); }); });

    const auto button = [this](const QString& text, const char* name, auto slot) {
        auto* b = new QPushButton(text);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    addButton_ = button(tr("Nieuwe klant"), "addButton", [this] { addClient(); });
    editButton_ = button(tr("Wijzigen"), "editButton", [this] { changeClient(); });
    deleteButton_ = button(tr("Verwijderen"), "deleteButton", [this] { deleteClient(); });
    declarantButton_ =
        button(tr("Belastingplichtige"), "declarantButton", [this] { openModule(Declarant::Belastingplichtige); });
    partnerButton_ = button(tr("Partner"), "partnerButton", [this] { openModule(Declarant::Partner); });
    reportButton_ = button(tr("Rapport (PDF)"), "reportButton", [this] { writeReport(); });
    auto* clientButtons = new QHBoxLayout;
    clientButtons->addWidget(addButton_);
    clientButtons->addWidget(editButton_);
    clientButtons->addWidget(deleteButton_);
    clientButtons->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(declarantButton_);
    buttons->addWidget(partnerButton_);
    buttons->addStretch();
    buttons->addWidget(reportButton_);

    auto* totals = new QGroupBox(tr(TotalsTitle));
    auto* grid = new QGridLayout(totals);
    totalsTitle_ = new QLabel;
    totalsTitle_->setObjectName(QStringLiteral("totalsTitle"));
    // It shows the client's name as stored, which another program may have filled with markup.
    totalsTitle_->setTextFormat(Qt::PlainText);
    grid->addWidget(totalsTitle_, 0, 0, 1, 3);
    grid->addWidget(new QLabel(tr("Eigen woning")), 1, 1, Qt::AlignRight);
    grid->addWidget(new QLabel(tr(DeductionName)), 1, 2, Qt::AlignRight);
    grid->addWidget(new QLabel(tr("Belastingplichtige")), 2, 0);
    grid->addWidget(new QLabel(tr("Partner")), 3, 0);
    declarantWoning_ = amountLabel(QStringLiteral("declarantWoning"));
    declarantAftrek_ = amountLabel(QStringLiteral("declarantAftrek"));
    partnerWoning_ = amountLabel(QStringLiteral("partnerWoning"));
    partnerAftrek_ = amountLabel(QStringLiteral("partnerAftrek"));
    grid->addWidget(declarantWoning_, 2, 1);
    grid->addWidget(declarantAftrek_, 2, 2);
    grid->addWidget(partnerWoning_, 3, 1);
    grid->addWidget(partnerAftrek_, 3, 2);
    grid->setColumnStretch(3, 1);

    auto* checksBox = new QGroupBox(tr("Controles"));
    auto* checksLayout = new QVBoxLayout(checksBox);
    checks_ = new QLabel;
    checks_->setObjectName(QStringLiteral("checks"));
    checks_->setWordWrap(true);
    checks_->setTextFormat(Qt::PlainText);
    checks_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    checks_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A client with many findings scrolls them here; the panel keeps its place and height, so the
    // buttons above stay where the user's mouse expects them whichever client is selected.
    checksArea_ = new QScrollArea;
    checksArea_->setObjectName(QStringLiteral("checksArea"));
    checksArea_->setWidget(checks_);
    checksArea_->setWidgetResizable(true);
    checksArea_->setFrameShape(QFrame::NoFrame);
    // The panel's own shade behind the text, not the window colour the scroll area fills with.
    checksArea_->viewport()->setAutoFillBackground(false);
    checks_->setAutoFillBackground(false);
    checksArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    checksArea_->setFixedHeight(checks_->fontMetrics().lineSpacing() * CheckLines + 2 * checks_->margin());
    checksLayout->addWidget(checksArea_);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addLayout(searchRow);
    layout->addWidget(clients_, 1);
    layout->addLayout(clientButtons);
    layout->addLayout(buttons);
    layout->addWidget(totals);
    layout->addWidget(checksBox);
    setCentralWidget(central);
}

void HostWindow::wireBackups() {
    backups_ = new backup::BackupActions(place_, this);
    QMenu* file = menuBar()->addMenu(tr("&Bestand"));
    file->addAction(backups_->makeAction());
    file->addAction(backups_->restoreAction());
    statusBar()->addPermanentWidget(backups_->statusItem());
    connect(backups_, &backup::BackupActions::restored, this, [this] { guarded(this, [this] { refreshClients(); }); });
    connect(backups_, &backup::BackupActions::backupEnded, this, [this](const QString& message) {
        if (!message.isEmpty()) statusBar()->showMessage(message);
    });
}

void HostWindow::keepStatusLineWhole() {
    // The longest message the line holds as a rule: the one after a module call, with figures of
    // nine digits and a sign. The window is never narrower than the line needs for it.
    const engine::Currency large = engine::Currency::fromWhole(-999'999'999);
    const TotalsRow row{true, large, large};
    const QString longest = closedMessage(ClientRow{std::numeric_limits<std::int32_t>::max(), {}, {}, false},
                                          Declarant::Belastingplichtige, 2, HostTotals{row, row});
    auto* line = static_cast<StatusLine*>(statusBar());
    // The status bar spans the main window's whole width, also before the window is laid out.
    setMinimumWidth(std::max(minimumSizeHint().width(), line->widthFor(longest)));
}

// Returns a copy, so a caller can keep the client while the list is reloaded or the module runs.
std::optional<ClientRow> HostWindow::selectedClient() const {
    const QModelIndex current = clients_->selectionModel()->currentIndex();
    if (!current.isValid()) return std::nullopt;
    const ClientRow* client = model_->clientAt(current.row());
    if (!client) return std::nullopt;
    return *client;
}

bool HostWindow::selectClient(std::int64_t clientId) {
    int row = model_->rowOf(clientId);
    const int rows = model_->rowCount();
    const bool further = rows > 0 && clientId > model_->clientAt(rows - 1)->id && model_->canFetchMore({});
    const bool earlier = rows > 0 && clientId < model_->clientAt(0)->id && model_->canFetchEarlier();
    // A client beyond the rows read is found by reading around it, not by paging to it: two reads
    // however far down a large list it stands.
    if (row < 0 && (further || earlier)) {
        model_->showAround(clientId);
        row = model_->rowOf(clientId);
    }
    if (row < 0) return false;
    clients_->selectRow(row);
    clients_->scrollTo(model_->index(row, 0));
    bringPanelUpToDate();
    return true;
}

void HostWindow::reloadClients(std::optional<std::int64_t> select) {
    listClients(select);
    bringPanelUpToDate();
}

void HostWindow::listClients(std::optional<std::int64_t> select) {
    model_->setSearch(search_->text());
    if (select && selectClient(*select)) return;
    if (model_->rowCount() > 0) clients_->selectRow(0);
    selectionChanged();
}

void HostWindow::selectionChanged() {
    const auto client = selectedClient();
    for (QPushButton* b : {editButton_, deleteButton_, declarantButton_, reportButton_})
        b->setEnabled(client.has_value());
    partnerButton_->setEnabled(client && client->fiscalPartner);
    // A search that leaves the same client selected changes nothing the panel shows.
    if (client && panelClient_ == client) return;
    // Never one client's figures beside another's name: until they are read the panel has none.
    panelClient_.reset();
    for (QLabel* label : {declarantWoning_, declarantAftrek_, partnerWoning_, partnerAftrek_}) {
        label->clear();
        label->setToolTip(QString());
    }
    if (!client) {
        panelTimer_.stop();
        totalsTitle_->setText(tr("Geen klant gekozen"));
        checks_->clear();
        return;
    }
    totalsTitle_->setText(tr("Klant %1: %2").arg(client->id).arg(QString::fromStdString(client->name)));
    checks_->setText(tr("De cijfers en controles van deze klant worden gelezen."));
    panelTimer_.start();
}

void HostWindow::bringPanelUpToDate() {
    if (panelTimer_.isActive()) formPanel();
}

void HostWindow::rereadPanel() {
    panelClient_.reset();
    selectionChanged();
    bringPanelUpToDate();
}

void HostWindow::formPanel() {
    panelTimer_.stop();
    const auto client = selectedClient();
    if (!client) return;
    // The checks' reading of the client's rows also says whether its totals are out of date: one
    // reading of the rows serves both.
    std::optional<ReportData> data;
    QString failure;
    HostTotals totals;
    try {
        totals = readHostTotals(*db_, client->id);
    } catch (const std::exception& e) {
        // The panel must not go on saying it is being read; the message box says what failed.
        checks_->setText(tr("Controles niet mogelijk: %1").arg(QString::fromStdString(e.what())));
        throw;
    }
    try {
        data = readReportData(*db_, client->id);
    } catch (const std::exception& e) {
        failure = QString::fromStdString(e.what());
    }
    showTotals(totals, data);
    showChecks(data, failure);
    panelClient_ = client;
}

void HostWindow::showTotals(const HostTotals& totals, const std::optional<ReportData>& data) {
    QStringList unreadable;
    const auto show = [&unreadable](const TotalsRow& row, QLabel* woning, QLabel* aftrek) {
        woning->setToolTip(QString());
        if (!row.present) {
            woning->setText(tr("nog niet berekend"));
            return;
        }
        if (!row.unreadable.empty()) {
            // No figure is shown for the row at all; the message names the value, table,
            // column and client, so the user can have it put right.
            const QString why = QString::fromStdString(row.unreadable);
            woning->setText(tr("onleesbaar"));
            woning->setToolTip(why);
            unreadable << why;
            return;
        }
        woning->setText(amount(row.woning));
        aftrek->setText(amount(row.aftrekEwSchuld));
    };
    show(totals.declarant, declarantWoning_, declarantAftrek_);
    show(totals.partner, partnerWoning_, partnerAftrek_);
    // Totals that differ from what the client's rows give say so beside the figures. Rows that
    // give no figure at all are named by the checks, not here.
    const auto mark = [](const TotalsRow& row, bool stale, QLabel* aftrek) {
        if (stale && row.present)
            aftrek->setText(aftrek->text() + QStringLiteral(" (") + QString::fromUtf8(OutOfDateText) + QLatin1Char(')'));
    };
    if (unreadable.isEmpty() && data) {
        mark(totals.declarant, data->declarantTotalsStale, declarantAftrek_);
        mark(totals.partner, data->partnerTotalsStale, partnerAftrek_);
    }
    if (!unreadable.isEmpty())
        statusBar()->showMessage(
            tr("%1 onleesbaar: %2").arg(tr(TotalsTitle), unreadable.join(QStringLiteral("; "))));
}

void HostWindow::showChecks(const std::optional<ReportData>& data, const QString& failure) {
    if (!data) {
        checks_->setText(tr("Controles niet mogelijk: %1").arg(failure));
        return;
    }
    QStringList lines;
    for (const CheckFinding& finding : filingChecks(*data))
        lines << QStringLiteral("\u2022 ") + QString::fromStdString(finding.text);
    checks_->setText(lines.isEmpty() ? tr("Geen bijzonderheden gevonden.") : lines.join(QLatin1Char('\n')));
}

void HostWindow::openModule(Declarant declarant) {
    guarded(this, [&] {
        const auto client = selectedClient();
        if (!client) return;
        if (declarant == Declarant::Partner && !client->fiscalPartner) return;
        if (client->id < std::numeric_limits<std::int32_t>::min() ||
            client->id > std::numeric_limits<std::int32_t>::max()) {
            showPlainMessage(this, QMessageBox::Warning, QStringLiteral("zurv-host"),
                             tr("Klant-ID %1 past niet in de module.").arg(client->id));
            return;
        }
        if (!loader_.load()) {
            showPlainMessage(this, QMessageBox::Critical, QStringLiteral("zurv-host"), loader_.errorString());
            return;
        }
        // A server connection can be named only by the place it was opened by.
        const char* variable = engine::Session::HostDatabaseVariable;
        if (place_.onServer())
            qputenv(variable, QByteArray::fromStdString("postgresql:" + place_.dsn));
        else if (!db_->onServer())
            qputenv(variable, QByteArray::fromStdString(db_->file().string()));
        else
            qunsetenv(variable);
        // The module keeps its window at the left and top of this rectangle: the window's own,
        // frame included, as a native window rectangle is; right and bottom are exclusive.
        const QRect area = frameGeometry();
        const HostRect rect{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
        // The module's modal run spins this window's timers too; the list must not change under it.
        moduleOpen_ = true;
        struct Reopen {
            bool& open;
            ~Reopen() { open = false; }
        } reopen{moduleOpen_};
        const auto result =
            loader_.getWoning(static_cast<std::int32_t>(declarant), static_cast<std::int32_t>(client->id),
                              reinterpret_cast<void*>(static_cast<quintptr>(winId())), rect);
        // A module that failed before restoring the host must not leave the user without a window.
        if (isHidden()) showNormal();
        rereadPanel();
        statusBar()->showMessage(closedMessage(*client, declarant, result, readHostTotals(*db_, client->id)));
    });
}

}  // namespace woning::host
