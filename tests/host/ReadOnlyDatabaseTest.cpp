// zurv-host on a database the user may read but not write: a file without write permission in
// the user's own folder, and a copy in a folder the user may not write either (a read-only share,
// without the -wal and -shm files SQLite would make beside it). Root writes any file, so as root
// each command runs as the user nobody.
#include "qtsupport/ProgramRun.h"
#include "qtsupport/ReadOnlyDemo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace woning::host {
namespace {

namespace fs = std::filesystem;
using testing::Closed;
using testing::ProgramOutput;
using testing::ReadOnlyDemo;

struct ReadOnlyDatabase : ::testing::TestWithParam<Closed> {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(demo.make(ZURV_HOST_PATH, GetParam()));
        out = demo.writableFolder("uit");
    }
    fs::path file() const { return demo.file; }
    // The folder after the command; client SUB MAP: after the sub-command.
    ProgramOutput run(QStringList args) {
        args.insert(args.front() == "client" ? 2 : 1, QString::fromStdString(demo.dir.string()));
        return testing::runProgram(ZURV_HOST_PATH, args, QProcessEnvironment::systemEnvironment(), demo.asUser);
    }

    ReadOnlyDemo demo;
    fs::path out;
};

TEST_P(ReadOnlyDatabase, CommandsThatOnlyReadWorkAndOnesThatWriteSaySoInOneSentence) {
    const QString pdf = QString::fromStdString((out / "r.pdf").string());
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
        EXPECT_EQ(demo.bytes(), demo.before) << name;
    }
    EXPECT_TRUE(fs::exists(out / "r.pdf"));
    if (GetParam() == Closed::FileAndFolder) {
        EXPECT_FALSE(fs::exists(file().string() + "-shm"));
    }
}

INSTANTIATE_TEST_SUITE_P(Closed, ReadOnlyDatabase, ::testing::Values(Closed::File, Closed::FileAndFolder),
                         [](const auto& info) { return info.param == Closed::File ? "File" : "FileAndFolder"; });

}  // namespace
}  // namespace woning::host
