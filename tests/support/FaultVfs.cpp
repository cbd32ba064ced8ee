/*
 * Registers a wrapper around SQLite's default VFS and makes chosen file operations fail on
 * request. SQLite calls a shim function, which for writes, syncs and locks first asks inject(); a
 * nonzero result goes straight back to SQLite, and 0 lets the call continue to the real VFS. The
 * one FaultVfs object holds the settings and counters for all connections. install() has to run
 * before a connection opens, and arm() before the operation that is to fail.
 */
#include "FaultVfs.h"

#include <unistd.h>

#include <sqlite3.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

namespace woning::testing {

namespace {

// Set once in install() before the shim is registered, so the shim functions use it without a null
// check.
sqlite3_vfs* realVfs = nullptr;

// The shim's file: its own header, followed in the same allocation by the real VFS's file.
struct ShimFile {
    // Has to stay the first member: SQLite knows only a sqlite3_file pointer, and real() casts
    // that same address back to ShimFile.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file)->real; }

int shimClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int shimRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}
// An injected error returns before the real write, so the file keeps its old content. The sync and
// lock shims work the same way.
int shimWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    if (int rc = FaultVfs::install().inject(FaultVfs::Operation::Write)) return rc;
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int shimSync(sqlite3_file* f, int flags) {
    if (int rc = FaultVfs::install().inject(FaultVfs::Operation::Sync)) return rc;
    return real(f)->pMethods->xSync(real(f), flags);
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int shimLock(sqlite3_file* f, int level) {
    if (int rc = FaultVfs::install().inject(FaultVfs::Operation::Lock)) return rc;
    return real(f)->pMethods->xLock(real(f), level);
}
int shimUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int shimCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int shimFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int shimSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int shimDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int shimShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    if (int rc = FaultVfs::install().inject(FaultVfs::Operation::ShmMap)) return rc;
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags) {
    // Only taking a lock can meet another connection; releasing one always succeeds.
    if (flags & SQLITE_SHM_LOCK)
        if (int rc = FaultVfs::install().inject(FaultVfs::Operation::ShmLock)) return rc;
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int shimShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
int shimFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return real(f)->pMethods->xFetch(real(f), offset, amount, out);
}
int shimUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    return real(f)->pMethods->xUnfetch(real(f), offset, page);
}

// The leading 3 is the version of the method table; it tells SQLite that the shared-memory and
// fetch entries are present. The entries are positional and must keep the order of
// sqlite3_io_methods.
const sqlite3_io_methods shimMethods = {
    3,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReservedLock,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
    shimShmMap,
    shimShmLock,
    shimShmBarrier,
    shimShmUnmap,
    shimFetch,
    shimUnfetch,
};

// The same methods as version 1, which ends before the shared-memory ones.
const sqlite3_io_methods shimMethodsWithoutSharedMemory = [] {
    sqlite3_io_methods methods = shimMethods;
    methods.iVersion = 1;
    methods.xShmMap = nullptr;
    methods.xShmLock = nullptr;
    methods.xShmBarrier = nullptr;
    methods.xShmUnmap = nullptr;
    methods.xFetch = nullptr;
    methods.xUnfetch = nullptr;
    return methods;
}();

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(file);
    // The real file starts right behind the header, in the extra room that szOsFile asks for in
    // install().
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->base.pMethods = nullptr;
    const int rc = realVfs->xOpen(realVfs, name, shim->real, flags, outFlags);
    // SQLite calls xClose only on a file whose methods are set; a failed open leaves them null.
    if (rc == SQLITE_OK && shim->real->pMethods) {
        // The shim forwards up to xFetch and xUnfetch, which need version 3. The real file is
        // closed here because base.pMethods is still null, so SQLite will not close it.
        if (shim->real->pMethods->iVersion < 3) {
            shim->real->pMethods->xClose(shim->real);
            return SQLITE_CANTOPEN;
        }
        // The choice is made per file at opening; a later setSharedMemory() does not change files
        // already open.
        shim->base.pMethods =
            FaultVfs::install().sharedMemory() ? &shimMethods : &shimMethodsWithoutSharedMemory;
    }
    return rc;
}

int shimDelete(sqlite3_vfs*, const char* name, int syncDir) { return realVfs->xDelete(realVfs, name, syncDir); }
int shimAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return realVfs->xAccess(realVfs, name, flags, out);
}
int shimFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return realVfs->xFullPathname(realVfs, name, size, out);
}
void* shimDlOpen(sqlite3_vfs*, const char* name) { return realVfs->xDlOpen(realVfs, name); }
void shimDlError(sqlite3_vfs*, int size, char* out) { realVfs->xDlError(realVfs, size, out); }
void (*shimDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return realVfs->xDlSym(realVfs, handle, symbol);
}
void shimDlClose(sqlite3_vfs*, void* handle) { realVfs->xDlClose(realVfs, handle); }
int shimRandomness(sqlite3_vfs*, int size, char* out) { return realVfs->xRandomness(realVfs, size, out); }
int shimSleep(sqlite3_vfs*, int micro) {
    // Runs the latch before the real sleep, so what the latch does is finished when the waiting
    // connection tries again.
    FaultVfs::install().sleeping();
    return realVfs->xSleep(realVfs, micro);
}
int shimCurrentTime(sqlite3_vfs*, double* out) { return realVfs->xCurrentTime(realVfs, out); }
int shimGetLastError(sqlite3_vfs*, int size, char* out) { return realVfs->xGetLastError(realVfs, size, out); }
int shimCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return realVfs->xCurrentTimeInt64(realVfs, out); }

sqlite3_vfs shimVfs;

}  // namespace

FaultVfs& FaultVfs::install() {
    // The static makes this run once, even with several threads calling. If it throws, the next
    // call tries again.
    static FaultVfs* faults = [] {
        realVfs = sqlite3_vfs_find(nullptr);
        // Version 2 is the first with xCurrentTimeInt64, which the shim forwards.
        if (!realVfs || realVfs->iVersion < 2) throw std::runtime_error("no default SQLite VFS to wrap");
        shimVfs = sqlite3_vfs{};
        shimVfs.iVersion = 2;
        // SQLite allocates this many bytes per open file: the shim's header plus whatever the real
        // VFS needs for its own.
        shimVfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + realVfs->szOsFile;
        shimVfs.mxPathname = realVfs->mxPathname;
        shimVfs.zName = "woning-faults";
        shimVfs.xOpen = shimOpen;
        shimVfs.xDelete = shimDelete;
        shimVfs.xAccess = shimAccess;
        shimVfs.xFullPathname = shimFullPathname;
        shimVfs.xDlOpen = shimDlOpen;
        shimVfs.xDlError = shimDlError;
        shimVfs.xDlSym = shimDlSym;
        shimVfs.xDlClose = shimDlClose;
        shimVfs.xRandomness = shimRandomness;
        shimVfs.xSleep = shimSleep;
        shimVfs.xCurrentTime = shimCurrentTime;
        shimVfs.xGetLastError = shimGetLastError;
        shimVfs.xCurrentTimeInt64 = shimCurrentTimeInt64;
        // The 1 makes the shim the default VFS. realVfs was looked up earlier; a lookup after this
        // point would find the shim itself and forward calls in a circle.
        if (sqlite3_vfs_register(&shimVfs, 1) != SQLITE_OK)
            throw std::runtime_error("registering the fault VFS failed");
        // Never deleted, so connections that close during process exit can still reach it.
        return new FaultVfs;
    }();
    return *faults;
}

// nth counts from 1. The settings are plain members, so armed_ is cleared first and set last: a
// thread that reads the final true also sees the new settings. Both counters restart at zero.
void FaultVfs::arm(Operation operation, int nth, int errorCode, Repeat repeat, int systemError) {
    armed_ = false;
    operation_ = operation;
    nth_ = nth;
    errorCode_ = errorCode;
    systemError_ = systemError;
    repeat_ = repeat;
    seen_ = 0;
    failed_ = 0;
    armed_ = true;
}

// Leaves seen_ and failed_ as they are, so a test can still read them afterwards.
void FaultVfs::disarm() { armed_ = false; }

void FaultVfs::onNextSleep(std::function<void()> latch) {
    const std::lock_guard hold(latchMutex_);
    sleepLatch_ = std::move(latch);
}

void FaultVfs::sleeping() {
    std::function<void()> latch;
    {
        const std::lock_guard hold(latchMutex_);
        // Taking the latch out under the mutex makes it run at most once. It is called after the
        // mutex is released, so it may itself call onNextSleep() without a deadlock.
        latch = std::exchange(sleepLatch_, nullptr);
    }
    if (latch) latch();
}

// With nth 2, the first matching operation returns 0 and the second returns the error. The third
// returns 0 again under Once, but fails too under UntilDisarmed. Operations of another kind are
// not counted.
int FaultVfs::inject(Operation operation) {
    if (!armed_ || operation != operation_) return 0;
    const int index = ++seen_;
    if (index < nth_) return 0;
    if (index > nth_ && repeat_ != Repeat::UntilDisarmed) return 0;
    if (repeat_ == Repeat::Kill) ::_exit(KilledExitCode);
    ++failed_;
    // The unix VFS reports the errno of the failed call when SQLite asks for the system error.
    if (systemError_ != 0) errno = systemError_;
    // The shims take 0 for "go on", so arm() needs a nonzero errorCode for the operation to fail.
    return errorCode_;
}

// The settings are shared by the process: a second ArmedFault replaces the first, and the one that
// ends first disarms both.
ArmedFault::ArmedFault(FaultVfs::Operation operation, int nth, int errorCode, FaultVfs::Repeat repeat,
                       int systemError) {
    FaultVfs::install().arm(operation, nth, errorCode, repeat, systemError);
}

ArmedFault::~ArmedFault() { FaultVfs::install().disarm(); }

}  // namespace woning::testing
