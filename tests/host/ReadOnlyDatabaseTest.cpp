// zurv-host on a database the user may read but not write: a file without write permission in
// the user's own folder, and a copy in a folder the user may not write either (a read-only share,
// without the -wal and -shm files SQLite would make beside it). Root writes any file, so as root
// each command runs as the user nobody.
#include "host/schema/Schema.h"
#include "qtsupport/ProgramRun.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace woning::host {
namespace {

namespace fs = std::filesystem;
using testing::ProgramOutput;

constexpr uid_t Nobody = 65534;

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

enum class Closed { File, FileAndFolder };

struct ReadOnlyDatabase : ::testing::TestWithParam<Closed> {
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        base = tmp.path().toStdString();
        ASSERT_EQ(
            testing::runProgram(ZURV_HOST_PATH, {"init", QString::fromStdString(dir().string()), "--demo"}).exitCode,
            0);
        fs::create_directories(out());
        const bool root = ::geteuid() == 0;
        ASSERT_EQ(::chmod(base.c_str(), 0755), 0);
        for (fs::path up = base.parent_path(); up != up.root_path(); up = up.parent_path()) {
            struct stat info {};
            ASSERT_EQ(::stat(up.c_str(), &info), 0);
            ASSERT_TRUE(!root || (info.st_mode & S_IXOTH)) << up << " is closed to other users";
        }
        if (root) {
            ASSERT_EQ(::chown(out().c_str(), Nobody, Nobody), 0);
            if (GetParam() == Closed::File) {
                ASSERT_EQ(::chown(dir().c_str(), Nobody, Nobody), 0);
            }
            asUser = [] {
                if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) ::_exit(99);
            };
        }
        ASSERT_EQ(::chmod(file().c_str(), 0444), 0);
        ASSERT_EQ(::chmod(dir().c_str(), GetParam() == Closed::File ? 0755 : 0555), 0);
        ASSERT_FALSE(fs::exists(file().string() + "-wal"));
        before = bytesOf(file());
    }
    void TearDown() override {
        ::chmod(dir().c_str(), 0755);
        ::chmod(file().c_str(), 0644);
    }
    fs::path dir() const { return base / "klanten"; }
    fs::path file() const { return dir() / DatabaseFileName; }
    fs::path out() const { return base / "uit"; }
    // The folder after the command; client SUB MAP: after the sub-command.
    ProgramOutput run(QStringList args) {
        args.insert(args.front() == "client" ? 2 : 1, QString::fromStdString(dir().string()));
        return testing::runProgram(ZURV_HOST_PATH, args, QProcessEnvironment::systemEnvironment(), asUser);
    }

    QTemporaryDir tmp;
    fs::path base;
    std::function<void()> asUser;
    std::string before;
};

TEST_P(ReadOnlyDatabase, CommandsThatOnlyReadWorkAndOnesThatWriteSaySoInOneSentence) {
    const QString pdf = QString::fromStdString((out() / "r.pdf").string());
    const struct {
        QStringList args;
        int exitCode;
        const char* says;  // on stdout for a reader, on stderr for a writer
        std::size_t errorLines;
    } cases[] = {
        {{"totals", "1"}, 0, "eigen woning -6.188", 0},
        // The demo couple borrows more than the borrowing rule allows: one finding, exit code 1.
        {{"check"}, 1, "1 controle(s) bij 1 klant(en)", 0},
        {{"report", "1", "-o", pdf}, 0, "Rapport geschreven", 0},
        // The client list opens it as well: what stops it here is only the client asked for.
        {{"run", "--open", "99"}, 1, "klant 99 bestaat niet in", 1},
        {{"recalc"}, 1, "kan niet worden beschreven: u hebt geen schrijfrecht op ", 1},
        // The recalc's line, then the report's own that no report was made.
        {{"report", "1", "-o", pdf, "--force", "--recalc"}, 1, "kan niet worden beschreven", 2},
        {{"client", "add", "--naam", "Nieuw"}, 1, "kan niet worden beschreven", 1},
        {{"client", "delete", "1", "--ja"}, 1, "kan niet worden beschreven", 1},
    };
    for (const auto& c : cases) {
        const ProgramOutput result = run(c.args);
        const std::string name = c.args.join(' ').toStdString();
        EXPECT_EQ(result.exitCode, c.exitCode) << name << ": " << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), c.errorLines) << name << ": " << result.err;
        if (c.errorLines == 0) {
            EXPECT_NE(result.out.find(c.says), std::string::npos) << name << ": " << result.out;
        } else {
            EXPECT_NE(result.err.find(c.says), std::string::npos) << name << ": " << result.err;
            EXPECT_NE(result.err.find(file().string()), std::string::npos) << name << ": " << result.err;
            EXPECT_EQ(result.err.find("readonly"), std::string::npos) << name << ": " << result.err;
        }
        EXPECT_EQ(bytesOf(file()), before) << name;
    }
    EXPECT_TRUE(fs::exists(out() / "r.pdf"));
    if (GetParam() == Closed::FileAndFolder) {
        EXPECT_FALSE(fs::exists(file().string() + "-shm"));
    }
}

INSTANTIATE_TEST_SUITE_P(Closed, ReadOnlyDatabase, ::testing::Values(Closed::File, Closed::FileAndFolder),
                         [](const auto& info) { return info.param == Closed::File ? "File" : "FileAndFolder"; });

}  // namespace
}  // namespace woning::host
