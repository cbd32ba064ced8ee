#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace woning::entry {

// The per-user settings store the window placement is read from; the module only reads it.
// A key path is written as in the registry, relative to the current user's root:
// "\Software\Zurv\Z2013\WindowInfo".
class WindowSettings {
public:
    virtual ~WindowSettings() = default;
    // The value valueName under keyPath as a 32-bit integer; nullopt when the key or the value is
    // missing. Never creates the key. Throws engine::ModuleError when the value is stored with
    // another type than an integer, or holds a number outside the 32-bit range.
    virtual std::optional<std::int32_t> readInteger(const std::string& keyPath, const std::string& valueName) = 0;
};

// The native per-user store through QSettings: under HKEY_CURRENT_USER on Windows, where only an
// integer (DWORD) value counts as an integer; the per-user configuration file elsewhere
// ("\Software\Zurv\Z2013\WindowInfo" is organization "Zurv", application "Z2013", group
// "WindowInfo"), where a stored text that reads wholly as a decimal integer counts as one, since
// the file format carries no types; that file is read as text, never through QSettings' unpacking
// of stored objects. No fallback to system-wide or organization-wide values.
// A settings file that is not a regular file (a FIFO, a device, a folder) is never opened, since
// reading one can block for ever: it counts as holding nothing, said in one line of the log per
// object.
class QtWindowSettings : public WindowSettings {
public:
    std::optional<std::int32_t> readInteger(const std::string& keyPath, const std::string& valueName) override;

private:
    bool irregularFileLogged_ = false;
};

// The per-user settings file of an organization's application where QSettings keeps it (its
// configuration folder, or the folder a QSettings::setPath gave), found without reading that
// file: QSettings reads a file as soon as it is made for its name, and a FIFO there blocks it.
// On Windows the registry key QSettings names.
std::string userSettingsFile(const std::string& organization, const std::string& application);

// The registry integer read: the stored integer, or fallback when the key or the value is missing.
// A value of another type raises the error of WindowSettings::readInteger.
std::int32_t registryIntegerRead(WindowSettings& settings, const std::string& keyPath, const std::string& valueName,
                                 std::int32_t fallback);

}  // namespace woning::entry
