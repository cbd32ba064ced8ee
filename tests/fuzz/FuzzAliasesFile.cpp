// Any aliases file: the look-up of an alias finds a directory or none, and never fails otherwise;
// any value written in the file's value form reads back unchanged.
#include "engine/AliasesFile.h"
#include "engine/Session.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::filesystem::path& aliasesFile() {
    static const std::filesystem::path file = [] {
        const auto path =
            std::filesystem::temp_directory_path() / ("woning-fuzz-aliases-" + std::to_string(getpid()) + ".ini");
        setenv("ZURV_ALIASES", path.c_str(), 1);
        return path;
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& file = aliasesFile();
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    // Any value without a line break comes back as written, blanks and quotes included.
    const std::string value(reinterpret_cast<const char*>(data), size);
    if (value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos &&
        woning::engine::readAliasValue(woning::engine::aliasValueText(value)) != value)
        __builtin_trap();
    for (const char* alias : {"ZURV13", "zurv13", "", "A B"}) {
        const auto directory = woning::engine::Session::instance().aliasDirectory(alias);
        if (directory && directory->string().find('\0') != std::string::npos) __builtin_trap();
    }
    return 0;
}
