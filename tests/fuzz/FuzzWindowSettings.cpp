// Any per-user settings file: reading the window placement gives an integer, none, or the
// module's own error for a value of another type; nothing else.
#include "engine/Errors.h"
#include "entry/WindowSettings.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The settings of organization "Zurv", application "Z2013" live in XDG_CONFIG_HOME/Zurv/Z2013.conf.
const std::filesystem::path& settingsFile() {
    static const std::filesystem::path file = [] {
        const auto home = std::filesystem::temp_directory_path() / ("woning-fuzz-settings-" + std::to_string(getpid()));
        std::filesystem::create_directories(home / "Zurv");
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        return home / "Zurv" / "Z2013.conf";
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& file = settingsFile();
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    woning::entry::QtWindowSettings settings;
    for (const char* name : {"Left", "Top", "Width", "Height", "TabHeight", "left", ""}) {
        try {
            (void)settings.readInteger("\\Software\\Zurv\\Z2013\\WindowInfo", name);
            (void)woning::entry::registryIntegerRead(settings, "\\Software\\Zurv\\Z2013\\WindowInfo", name, 0);
        } catch (const woning::engine::ModuleError&) {
        }
    }
    return 0;
}
