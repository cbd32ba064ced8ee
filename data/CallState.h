#pragma once

#include "data/Constants.h"

#include <cstdint>
#include <string>

namespace woning::data {

// Who and what a call of GetWoning is for. The entry point owns the one module-wide instance and
// overwrites it at every call; the data module and the window read it while the window is open.
struct CallState {
    std::int32_t ClientID = 0;
    // 1 the declarant, 2 the partner; any other value is stored unchanged.
    std::int32_t Aangever = 0;
    // The host's main window (a native handle, or a QWidget* for a Qt host); hidden while shown.
    void* HostWindow = nullptr;
    // Left and top of the host's rectangle; right and bottom are not kept.
    std::int32_t HostLeft = 0;
    std::int32_t HostTop = 0;
    std::string Belastingjaar = FiscalYear;
};

}  // namespace woning::data
