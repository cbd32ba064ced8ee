#include "ModuleHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLibrary>
#include <QMessageBox>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace woning::testing {

GetWoningFunction builtGetWoning() {
    static QLibrary library(QString::fromUtf8(WONING_LIBRARY_PATH));
    library.setLoadHints(QLibrary::PreventUnloadHint);
    return reinterpret_cast<GetWoningFunction>(library.resolve("GetWoning"));
}

ScriptedUser::ScriptedUser(std::function<void(QWidget&)> whileShown, int timeoutMs)
    : whileShown_(std::move(whileShown)) {
    // A short interval keeps a thousand calls quick; the poll does nothing while no modal run is up.
    poll_.setInterval(1);
    connect(&poll_, &QTimer::timeout, this, [this] { tick(); });
    poll_.start();
    watchdog_.setSingleShot(true);
    watchdog_.setInterval(timeoutMs);
    connect(&watchdog_, &QTimer::timeout, this, [this] {
        timedOut_ = true;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->hide();
    });
    watchdog_.start();
}

void ScriptedUser::rearm(std::function<void(QWidget&)> whileShown) { whileShown_ = std::move(whileShown); }

void ScriptedUser::tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        const std::string text = box->text().toStdString();
        messageBoxes_.push_back(text);
        const bool ok = !answerBox || answerBox(text);
        QAbstractButton* button = box->button(ok ? QMessageBox::Ok : QMessageBox::Cancel);
        if (button) button->click();
        else if (ok) box->accept();
        else box->reject();
        return;
    }
    if (whileShown_) {
        auto run = std::move(whileShown_);
        whileShown_ = nullptr;
        run(*modal);
        // The step may have closed the window or raised a message box; the next tick sees which.
        return;
    }
    modal->close();
}

long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

int openDescriptors() {
    int count = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        ++count;
    return count;
}

}  // namespace woning::testing
