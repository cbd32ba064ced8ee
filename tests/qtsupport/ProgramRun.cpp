#include "qtsupport/ProgramRun.h"

#include <QProcess>

namespace woning::testing {

ProgramOutput runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                         std::function<void()> asChild) {
    QProcess process;
    process.setProcessEnvironment(env);
    if (asChild) process.setChildProcessModifier(asChild);
    process.start(program, args);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

}  // namespace woning::testing
