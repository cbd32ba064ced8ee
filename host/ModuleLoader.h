#pragma once

#include <QLibrary>
#include <QString>

#include <cstdint>

namespace woning::host {

// The screen rectangle the host hands to the module: four signed 32-bit integers, 16 bytes.
struct HostRect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};
static_assert(sizeof(HostRect) == 16);

#if defined(_WIN32) && !defined(_WIN64)
#define WONING_HOST_CALL __stdcall
#else
#define WONING_HOST_CALL
#endif

// The module's one export, as the suite's host calls it.
using GetWoningFunction = std::int32_t(WONING_HOST_CALL*)(std::int32_t aangever, std::int32_t clientId,
                                                          void* hostWindow, const HostRect* rect,
                                                          std::int32_t reserved);

// Loads the module library at run time and resolves GetWoning. The library is never unloaded:
// the module keeps its windows and data modules alive until then, and Qt objects of a library
// that goes away before the application would be destroyed too late.
class ModuleLoader {
public:
    // The library to load: the environment variable ZURV_WONING_LIBRARY when set and not empty,
    // else the installed module in the package's module folder relative to this program, else
    // the module of the build tree this program was built in.
    static QString defaultLibraryPath();

    explicit ModuleLoader(QString libraryPath = defaultLibraryPath());

    const QString& libraryPath() const { return libraryPath_; }
    // Loads the library (once) and resolves GetWoning. False with errorString() set when the file
    // cannot be loaded or does not export GetWoning.
    bool load();
    bool isLoaded() const { return getWoning_ != nullptr; }
    const QString& errorString() const { return error_; }

    // Calls GetWoning; load() must have succeeded. Returns the module's result (2 after every
    // close of the window).
    std::int32_t getWoning(std::int32_t aangever, std::int32_t clientId, void* hostWindow, const HostRect& rect);

private:
    QString libraryPath_;
    QLibrary library_;
    GetWoningFunction getWoning_ = nullptr;
    QString error_;
};

}  // namespace woning::host
