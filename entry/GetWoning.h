#pragma once

/* The module's one export, as the hosts of the suite call it. Plain C: no C++ type crosses it. */

#include <stdint.h>

#if defined(_WIN32)
#if defined(WONING_BUILDING_MODULE)
#define WONING_EXPORT __declspec(dllexport)
#else
#define WONING_EXPORT __declspec(dllimport)
#endif
#else
#define WONING_EXPORT __attribute__((visibility("default")))
#endif

/* The suite's hosts call with the Windows API's calling convention on 32-bit Windows. */
#if defined(_WIN32) && !defined(_WIN64)
#define WONING_CALL __stdcall
#else
#define WONING_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The host's main window: a native window handle (HWND on Windows, a window id elsewhere). */
typedef void* WindowHandle;

/* A screen rectangle, 16 bytes: left, top, right, bottom. Only left and top are used. */
typedef struct HostRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} HostRect;

/* Shows the module window modally for the client clientId (aangever 1 the declarant, 2 the
 * partner; any other value is accepted) and returns its modal result, 2 however it is closed.
 * host is hidden while the window is shown. rect is copied at once; a null rect counts as
 * 0, 0, 0, 0. reserved is ignored. Call it on the thread of the process's Qt application (or, in
 * a process without one, always on the same thread: the module then creates its own). No
 * exception leaves it; when the module cannot run (the process's application object is not a
 * widget application, a call from another thread, a call while a window of the module is still
 * open) it writes the reason to stderr and returns 2. */
WONING_EXPORT int32_t WONING_CALL GetWoning(int32_t aangever, int32_t clientId, WindowHandle host, const HostRect* rect,
                                            int32_t reserved);

typedef int32_t(WONING_CALL* GetWoningFunction)(int32_t aangever, int32_t clientId, WindowHandle host,
                                                const HostRect* rect, int32_t reserved);

#ifdef __cplusplus
}
#endif
