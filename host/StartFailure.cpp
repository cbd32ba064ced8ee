/*
 * Reports a failed start on the error stream and, when asked and possible, in a window too. The
 * text is written and flushed first, so it is out before a window waits for the user.
 */
#include "host/StartFailure.h"

#include "entry/QtTranslation.h"
#include "host/GuiSession.h"
#include "host/HostCommands.h"
#include "host/HostGuard.h"

#include <QApplication>
#include <QStringList>

#include <optional>
#include <ostream>

namespace woning::host {

void showStartFailure(const std::string& text) {
    QStringList lines;
    for (QString line : QString::fromStdString(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The prefix is 11 characters long, its trailing space included.
        if (line.startsWith(QLatin1String("zurv-host: "))) line.remove(0, 11);
        if (!line.isEmpty()) line[0] = line[0].toUpper();
        lines << line;
    }
    showPlainMessage(nullptr, QMessageBox::Critical, QStringLiteral("Zurv 2013 Eigen Woning"),
                     QApplication::translate("StartFailure", "De klantenlijst kon niet worden geopend.") +
                         QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
}

int reportStartFailure(const std::string& text, StartFailures failures, int& argc, char** argv, std::ostream& err) {
    err << text;
    err.flush();
    if (failures != StartFailures::AlsoInWindow || missingGraphicalSession()) return ExitFailure;
    // Qt allows one application object per process, so an existing one is used.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        showStartFailure(text);
        return ExitFailure;
    }
    // The guard covers only the construction of the application; it is ended before the window
    // opens.
    std::optional<PlatformStartGuard> startGuard(std::in_place);
    QApplication app(argc, argv);
    startGuard.reset();
    (void)entry::installQtDutchTranslation();
    showStartFailure(text);
    return ExitFailure;
}

}  // namespace woning::host
