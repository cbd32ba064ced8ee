/*
 * Resolves the module's entry point and samples this process's memory and descriptor use from
 * /proc.
 */
#include "ModuleHost.h"

#include <QLibrary>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace woning::testing {

GetWoningFunction builtGetWoning() {
    static QLibrary library(QString::fromUtf8(WONING_LIBRARY_PATH));
    library.setLoadHints(QLibrary::PreventUnloadHint);
    return reinterpret_cast<GetWoningFunction>(library.resolve("GetWoning"));
}

long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    // The total size is read only to reach the resident count, which is in pages.
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

int openDescriptors() {
    int count = 0;
    std::error_code ec;
    // The listing's own descriptor is counted too, an offset that cancels when two counts are
    // compared.
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++count;
    return count;
}

}  // namespace woning::testing
