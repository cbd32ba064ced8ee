#include "host/ModuleLoader.h"

#include <QByteArray>
#include <QtGlobal>

#include <stdexcept>

namespace woning::host {

QString ModuleLoader::defaultLibraryPath() {
    const QByteArray overridden = qgetenv("ZURV_WONING_LIBRARY");
    if (!overridden.isEmpty()) return QString::fromLocal8Bit(overridden);
#if defined(_WIN32)
    return QStringLiteral(WONING_MODULE_DIR "/Woning.dll");
#else
    return QStringLiteral(WONING_MODULE_DIR "/libWoning.so");
#endif
}

ModuleLoader::ModuleLoader(QString libraryPath) : libraryPath_(std::move(libraryPath)) {
    library_.setFileName(libraryPath_);
    library_.setLoadHints(QLibrary::PreventUnloadHint);
}

bool ModuleLoader::load() {
    if (getWoning_) return true;
    if (!library_.load()) {
        error_ = QStringLiteral("De module %1 kan niet worden geladen: %2").arg(libraryPath_, library_.errorString());
        return false;
    }
    getWoning_ = reinterpret_cast<GetWoningFunction>(library_.resolve("GetWoning"));
    if (!getWoning_) {
        error_ = QStringLiteral("De module %1 heeft geen functie GetWoning: %2").arg(libraryPath_, library_.errorString());
        return false;
    }
    error_.clear();
    return true;
}

std::int32_t ModuleLoader::getWoning(std::int32_t aangever, std::int32_t clientId, void* hostWindow,
                                     const HostRect& rect) {
    if (!getWoning_) throw std::logic_error("GetWoning called before the module was loaded");
    return getWoning_(aangever, clientId, hostWindow, &rect, 0);
}

}  // namespace woning::host
