#define WONING_BUILDING_MODULE
#include "entry/GetWoning.h"

#include "entry/ModuleCall.h"
#include "entry/ModuleWindow.h"

#include <cstdio>
#include <exception>

// The C boundary: no exception may cross it, so this is the last guard of every call.
extern "C" WONING_EXPORT int32_t WONING_CALL GetWoning(int32_t aangever, int32_t clientId, WindowHandle host,
                                                       const HostRect* rect, int32_t reserved) {
    (void)reserved;
    try {
        // The host's rectangle is copied before anything else runs; only left and top are kept.
        const HostRect copied = rect ? *rect : HostRect{0, 0, 0, 0};
        const woning::data::CallState call{.ClientID = clientId,
                                           .Aangever = aangever,
                                           .HostWindow = host,
                                           .HostLeft = copied.left,
                                           .HostTop = copied.top};
        return woning::entry::runModuleCall(call, &woning::entry::createModuleWindow);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "GetWoning: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "GetWoning: onbekende fout\n");
    }
    return 2;
}
