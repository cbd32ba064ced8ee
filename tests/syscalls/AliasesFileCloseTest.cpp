// The aliases file's writer when close() fails after the data reached the disk, as a network disk
// reports a lost write. This program stands in for the C library's close(), so it is one of its
// own: every other test keeps the real one.
#include "engine/AliasesFile.h"

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

bool failCloses = false;
std::vector<int> closedWhileFailing;

}  // namespace

// Linux releases the descriptor even when close() reports an error; so does this one.
extern "C" int close(int fd) {
    using Close = int (*)(int);
    static const auto real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
    if (!failCloses) return real(fd);
    closedWhileFailing.push_back(fd);
    real(fd);
    errno = EIO;
    return -1;
}

namespace woning::engine {
namespace {

namespace fs = std::filesystem;

TEST(AliasesFileCloseTest, AFailedCloseIsReportedAndTheDescriptorClosedOnce) {
    const fs::path dir = fs::temp_directory_path() / ("woning-aliases-close-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "aliases.ini";

    failCloses = true;
    std::string message;
    try {
        writeAliasesSection(file, "ZURV13", {{"PATH", "/data/zurv"}});
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    failCloses = false;

    EXPECT_EQ(message, "Kan aliasbestand niet schrijven: " + file.string() + ": Input/output error");
    EXPECT_EQ(closedWhileFailing.size(), 1u) << "a released descriptor was closed again";
    EXPECT_TRUE(fs::is_empty(dir)) << "neither the aliases file nor the file written beside it is left";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace woning::engine
