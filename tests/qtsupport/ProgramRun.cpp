#include "qtsupport/ProgramRun.h"

#include <QProcess>

namespace woning::testing {

ProgramOutput runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                         std::function<void()> asChild) {
    QProcess process;
    process.setProcessEnvironment(env);
    if (asChild) process.setChildProcessModifier(asChild);
    process.start(program, args);
    // A guard against a program that never ends, not a limit on a slow one: far beyond what any
    // run of a test takes under the sanitizers on one busy core, and inside CTest's own limit.
    if (!process.waitForFinished(240000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

}  // namespace woning::testing
