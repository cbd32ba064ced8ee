/*
 * Builds a demo database through a child program, then takes write permission away and keeps the
 * file's bytes so that a test can compare them with bytes() later. Order matters in make(): the
 * child programs write first, and only then do owner and modes change. Under root, make() also
 * fills asUser, which a test hands to runProgram.
 */
#include "qtsupport/ReadOnlyDemo.h"

#include "qtsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace woning::testing {

namespace fs = std::filesystem;

namespace {

constexpr uid_t Nobody = 65534;

bool asRoot() { return ::geteuid() == 0; }

}  // namespace

void ReadOnlyDemo::make(const QString& zurvHost, Closed closed, bool recalc) {
    ASSERT_TRUE(tmp_.isValid());
    base = tmp_.path().toStdString();
    dir = base / "klanten";
    file = dir / "zurv.sqlite";
    const QString dirArg = QString::fromStdString(dir.string());
    ASSERT_EQ(runProgram(zurvHost, {"init", dirArg, "--demo"}).exitCode, 0);
    if (recalc) {
        ASSERT_EQ(runProgram(zurvHost, {"recalc", dirArg}).exitCode, 0);
    }
    // bytes() reads the main file only, so no content may still sit in a -wal file beside it.
    ASSERT_FALSE(fs::exists(file.string() + "-wal"));
    ASSERT_EQ(::chmod(base.c_str(), 0755), 0);
    if (asRoot()) {
        // For a base of /tmp/x this checks /tmp and stops before the root folder.
        for (fs::path up = base.parent_path(); up != up.root_path(); up = up.parent_path()) {
            struct stat info {};
            ASSERT_EQ(::stat(up.c_str(), &info), 0);
            ASSERT_TRUE(info.st_mode & S_IXOTH) << up << " is closed to other users";
        }
        if (closed == Closed::File) {
            ASSERT_EQ(::chown(dir.c_str(), Nobody, Nobody), 0);
        }
        asUser = [] {
            // The group goes first, because after setuid the process may no longer change it.
            if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) ::_exit(99);
        };
    }
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir.c_str(), closed == Closed::File ? 0755 : 0555), 0);
    before = bytes();
}

ReadOnlyDemo::~ReadOnlyDemo() {
    if (dir.empty()) return;
    ::chmod(dir.c_str(), 0755);
    ::chmod(file.c_str(), 0644);
}

fs::path ReadOnlyDemo::writableFolder(const std::string& name) const {
    const fs::path folder = base / name;
    fs::create_directories(folder);
    if (asRoot() && ::chown(folder.c_str(), Nobody, Nobody) != 0) ADD_FAILURE() << "cannot hand " << folder << " over";
    return folder;
}

std::string ReadOnlyDemo::bytes() const {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace woning::testing
