#include "ModuleHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLibrary>
#include <QMessageBox>
#include <QWidget>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace woning::testing {

GetWoningFunction builtGetWoning() {
    static QLibrary library(QString::fromUtf8(WONING_LIBRARY_PATH));
    library.setLoadHints(QLibrary::PreventUnloadHint);
    return reinterpret_cast<GetWoningFunction>(library.resolve("GetWoning"));
}

ScriptedUser::ScriptedUser(int timeoutMs) {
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

void ScriptedUser::tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        messageBoxes_.push_back(box->text().toStdString());
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->accept();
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
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++count;
    return count;
}

}  // namespace woning::testing
