/*
 * Finds the module library, loads it and passes calls on to its GetWoning function. The
 * constructor only records the path and the load hint; load() does the work and keeps the function
 * pointer. That pointer is the loaded state: while it is null, getWoning() throws, so load() must
 * succeed first. Failures to load are reported as text in error_, not as exceptions.
 */
#include "host/ModuleLoader.h"

#include <QByteArray>
#include <QtGlobal>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace woning::host {

namespace {

#if defined(_WIN32)
constexpr const char* ModuleFileName = "Woning.dll";
#else
constexpr const char* ModuleFileName = "libWoning.so";
#endif

// Where an installed module lies: in the module folder relative to this program's own folder
// (/usr/bin/zurv-host finds /usr/lib/x86_64-linux-gnu/zurv/libWoning.so). Empty when this program is not installed
// that way, as in the build tree.
std::filesystem::path installedModule() {
#if defined(WONING_MODULE_RELATIVE_DIR) && defined(__linux__)
    std::error_code error;
    // The link leads to the running executable itself, whatever the working directory or the name
    // it was started by. The error_code overload turns a failure into an empty result instead of
    // an exception.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path module = program.parent_path() / WONING_MODULE_RELATIVE_DIR / ModuleFileName;
    // Normalising removes the detour through the program's folder: /usr/bin/../lib/x becomes
    // /usr/lib/x.
    if (std::filesystem::is_regular_file(module, error)) return module.lexically_normal();
#endif
    return {};
}

}  // namespace

QString ModuleLoader::defaultLibraryPath() {
    // The override is returned without checking that the file exists; a wrong path shows up only
    // when load() fails.
    const QByteArray overridden = qgetenv("ZURV_WONING_LIBRARY");
    if (!overridden.isEmpty()) return QString::fromLocal8Bit(overridden);
    const std::filesystem::path installed = installedModule();
    if (!installed.empty()) return QString::fromStdString(installed.string());
    return QStringLiteral(WONING_MODULE_DIR "/") + QString::fromLatin1(ModuleFileName);
}

ModuleLoader::ModuleLoader(QString libraryPath) : libraryPath_(std::move(libraryPath)) {
    library_.setFileName(libraryPath_);
    library_.setLoadHints(QLibrary::PreventUnloadHint);
}

bool ModuleLoader::load() {
    // After a success, later calls stop here. After a failure the pointer is still null, so a new
    // call tries again.
    if (getWoning_) return true;
    if (!library_.load()) {
        error_ = QStringLiteral("De module %1 kan niet worden geladen: %2").arg(libraryPath_, library_.errorString());
        return false;
    }
    // The lookup uses the plain name, so the module must export it without C++ name mangling.
    getWoning_ = reinterpret_cast<GetWoningFunction>(library_.resolve("GetWoning"));
    if (!getWoning_) {
        error_ =
            QStringLiteral("De module %1 heeft geen functie GetWoning: %2").arg(libraryPath_, library_.errorString());
        return false;
    }
    // Drops the text of an earlier failed attempt.
    error_.clear();
    return true;
}

std::int32_t ModuleLoader::getWoning(std::int32_t aangever, std::int32_t clientId, void* hostWindow,
                                     const HostRect& rect) {
    if (!getWoning_) throw std::logic_error("GetWoning called before the module was loaded");
    return getWoning_(aangever, clientId, hostWindow, &rect, 0);
}

}  // namespace woning::host
