#include "host/backup/BackupActions.h"

#include "host/HostGuard.h"
#include "host/backup/AutomaticBackup.h"
#include "host/schema/Schema.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QThread>

#include <exception>
#include <memory>

namespace woning::host::backup {

namespace {

// Thrown from the progress callback when the user cancels; the copy stops and keeps nothing.
struct Cancelled {};

QString qt(const std::string& text) { return QString::fromStdString(text); }
QString qt(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

BackupActions::BackupActions(DatabasePlace place, QWidget* window)
    : QObject(window),
      place_(std::move(place)),
      window_(window),
      make_(new QAction(tr("Reservekopie maken…"), this)),
      restore_(new QAction(tr("Reservekopie terugzetten…"), this)),
      status_(new QLabel) {
    // As wide as its longest text from the start, so that the status line never moves under it.
    status_->setMinimumWidth(status_->fontMetrics().horizontalAdvance(tr("Laatste reservekopie: 00-00-0000 00:00")) + 8);
    make_->setObjectName(QStringLiteral("makeBackup"));
    restore_->setObjectName(QStringLiteral("restoreBackup"));
    status_->setObjectName(QStringLiteral("lastBackup"));
    connect(make_, &QAction::triggered, this, [this] { guarded(window_, [this] { makeBackup(); }); });
    connect(restore_, &QAction::triggered, this, [this] { guarded(window_, [this] { restoreBackup(); }); });
    askWithDialogs();
    showLastBackup();
}

BackupActions::~BackupActions() {
    // A window closed during the automatic copy waits for it: cut short, it would keep nothing.
    if (automatic_) {
        automatic_->wait();
        delete automatic_;
    }
}

void BackupActions::askWithDialogs() {
    questions_.chooseFolder = [this](const QString& offered) -> std::optional<QString> {
        const QString folder = QFileDialog::getExistingDirectory(window_, tr("Reservekopie maken in"), offered);
        if (folder.isEmpty()) return std::nullopt;
        return folder;
    };
    questions_.chooseBackup = [this](const QString& offered) -> std::optional<QString> {
        const QString file = QFileDialog::getOpenFileName(window_, tr("Reservekopie terugzetten"), offered,
                                                          tr("Reservekopieen (zurv-*.sqlite zurv-*.dump);;Alle bestanden (*)"));
        if (file.isEmpty()) return std::nullopt;
        return file;
    };
    questions_.confirmReplace = [this](const QString& database, const QString& backup) {
        return askYesNo(window_, tr("Reservekopie terugzetten"),
                        tr("De database %1 vervangen door de reservekopie %2?\n\nEr wordt eerst een reservekopie "
                           "van de huidige database gemaakt.")
                            .arg(database, backup),
                        DefaultAnswer::No);
    };
    questions_.showError = [this](const QString& message) {
        showPlainMessage(window_, QMessageBox::Warning, tr("Reservekopie"), message);
    };
}

void BackupActions::showLastBackup() {
    const auto last = lastBackup(place_);
    status_->setText(last ? tr("Laatste reservekopie: %1").arg(qt(shownTime(*last)))
                          : tr("Nog geen reservekopie"));
}

bool BackupActions::withProgress(const QString& label, const QString& cancelled,
                                 const std::function<void(const Progress&)>& copy) {
    QProgressDialog progress(label, tr("Annuleren"), 0, 0, window_);
    progress.setWindowTitle(tr("Reservekopie"));
    progress.setWindowModality(Qt::WindowModal);
    // A small database is copied before a bar would be worth showing.
    progress.setMinimumDuration(500);
    // The bar stays at its end during the check that follows the last page, not hidden by it.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    try {
        copy([&progress](engine::CopyProgress step) {
            if (step.total > 0) progress.setMaximum(step.total);
            // setValue lets the window breathe only when the value moves; a check or pg_dump
            // does not move it, and its cancel must still be heard.
            if (step.total > 0 && step.copied != progress.value())
                progress.setValue(step.copied);
            else
                QCoreApplication::processEvents();
            if (progress.wasCanceled()) throw Cancelled{};
        });
    } catch (const Cancelled&) {
        emit backupEnded(cancelled);
        return false;
    } catch (const std::exception& e) {
        questions_.showError(qt(std::string(e.what())));
        return false;
    }
    return true;
}

void BackupActions::makeBackup() {
    const std::filesystem::path automaticFolder = requireAutomaticBackupFolder(place_);
    const auto folder = questions_.chooseFolder(qt(automaticFolder));
    if (!folder) return;
    BackupRequest request;
    const std::filesystem::path chosen = folder->toStdString();
    // The automatic folder keeps what the setting says, whichever way a copy got there.
    if (std::filesystem::weakly_canonical(chosen) != std::filesystem::weakly_canonical(automaticFolder))
        request.target = chosen;
    else
        request.keep = keptBackupsSetting();
    MadeBackup made;
    const bool done = withProgress(tr("Reservekopie maken…"), tr("Reservekopie afgebroken; er is niets bewaard"),
                                   [&](const Progress& progress) {
                                       request.progress = progress;
                                       made = backup::makeBackup(place_, request);
                                   });
    if (!done) return;
    showLastBackup();
    emit backupEnded(tr("Reservekopie gemaakt: %1").arg(qt(made.file)));
}

void BackupActions::restoreBackup() {
    const auto file = questions_.chooseBackup(qt(automaticBackupFolder(place_).value_or(std::filesystem::path())));
    if (!file) return;
    // A server's database is never replaced (a restore needs an empty one), so there is nothing to ask.
    if (!place_.onServer() &&
        !questions_.confirmReplace(qt(place_.dir / DatabaseFileName), *file))
        return;
    const bool done = withProgress(tr("Reservekopie terugzetten…"),
                                   tr("Terugzetten afgebroken; de database is gebleven zoals hij was"),
                                   [&](const Progress& progress) {
                                       backup::restoreBackup(file->toStdString(), place_, Replace::Yes, progress);
                                   });
    if (!done) return;
    showLastBackup();
    emit restored();
    emit backupEnded(tr("Reservekopie %1 teruggezet").arg(*file));
}

void BackupActions::startAutomaticBackupIfDue() {
    if (automatic_ || !automaticBackupDue(place_, Clock::now())) return;
    BackupRequest request;
    request.keep = keptBackupsSetting();
    auto failure = std::make_shared<std::string>();
    // Its own connections in its own thread: the window's connection stays the window's.
    automatic_ = QThread::create([place = place_, request, failure] {
        try {
            backup::makeBackup(place, request);
        } catch (const std::exception& e) {
            *failure = e.what();
        }
    });
    status_->setText(tr("Reservekopie maken…"));
    connect(automatic_, &QThread::finished, this, [this, failure] {
        automatic_->deleteLater();
        automatic_ = nullptr;
        showLastBackup();
        if (failure->empty())
            emit backupEnded(tr("Automatische reservekopie gemaakt"));
        else
            emit backupEnded(tr("Automatische reservekopie mislukt: %1").arg(qt(*failure)));
    });
    automatic_->start();
}

void BackupActions::waitForAutomaticBackup() {
    if (!automatic_) return;
    automatic_->wait();
    // The finished signal is queued to this thread; deliver it now.
    QCoreApplication::sendPostedEvents(this);
    QCoreApplication::processEvents();
}

}  // namespace woning::host::backup
