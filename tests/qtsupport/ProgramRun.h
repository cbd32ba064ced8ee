#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace woning::testing {

// What a program run as a user runs it left behind. exitCode is -1 when it crashed or did not
// finish within the time given.
struct ProgramOutput {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program with the arguments and environment and waits for it (a hang guard of four minutes, then kills it).
// Before exec, the child runs asChild when given (as root: drops to another user).
ProgramOutput runProgram(const QString& program, const QStringList& args,
                         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                         std::function<void()> asChild = {});

}  // namespace woning::testing
