#pragma once

#include "entry/Platform.h"

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace woning::testing {

// A platform whose folders, files, programs and executables are given by the test, and which records
// every file it is asked to open, every program to start and every window to keep on top, in one
// list ("open <path>", "start <path>", "top <class>"). failOn makes the step with that record
// throw instead, as a failing shell call would.
class ScriptedPlatform : public entry::Platform {
public:
    void hideHostWindow(void*) override {}
    void restoreHostWindow(void*) override {}
    bool isWindows() const override { return windows; }
    void openFile(const std::string& path) override { record("open " + path); }
    void startProgram(const std::string& path) override { record("start " + path); }
    std::string findProgram(const std::string& name) const override {
        return onSearchPath.count(name) ? "/usr/bin/" + name : std::string();
    }
    bool fileExists(const std::string& path) const override {
        return files.count(path) > 0 || executables.count(path) > 0;
    }
    bool isExecutable(const std::string& path) const override { return executables.count(path) > 0; }
    std::string hostExecutableFolder() const override { return hostFolder; }
    std::string currentDirectory() const override { return currentDir; }
    std::string windowsFolder() const override { return windows ? windowsDir : std::string(); }
    void keepWindowOnTop(const std::string& windowClass) override { record("top " + windowClass); }

    bool windows = false;
    std::string hostFolder = "/opt/zurv";
    std::string currentDir = "/home/user";
    std::string windowsDir = "C:\\Windows";
    std::set<std::string> onSearchPath;
    std::set<std::string> files;
    std::set<std::string> executables;
    std::string failOn;
    std::vector<std::string> calls;

private:
    void record(std::string call) {
        if (call == failOn) throw std::runtime_error("shell call failed");
        calls.push_back(std::move(call));
    }
};

}  // namespace woning::testing
