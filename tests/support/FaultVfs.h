#pragma once

#include <atomic>
#include <functional>
#include <mutex>

namespace woning::testing {

// A test-only SQLite VFS over the process's default one that fails a chosen storage operation:
// from the nth write, sync or lock after arming, with the error code given, either that one
// operation or every one until disarmed. install() registers it as the default VFS, so every
// connection opened afterwards (the engine's, a test's, and those of the module library loaded
// into the process, which share the system's SQLite) goes through it; connections opened before
// keep the VFS they were opened with. Unarmed it only counts. A failing operation can also leave
// a system error behind (errno), as a full disk leaves ENOSPC, for SQLite to report with it.
// It is also the latch of a test that must act while a statement waits for another connection's
// lock: SQLite sleeps through the VFS between the tries of its busy wait.
class FaultVfs {
public:
    // Lock is the lock on the database file, which a connection in WAL mode takes once and keeps;
    // its transactions lock through the shared-memory index (ShmLock).
    // ShmMap maps (and grows) the WAL index, the shared-memory file beside the database.
    enum class Operation { Write, Sync, Lock, ShmLock, ShmMap };
    // Kill: the process ends at the nth operation, before it reaches the file, with KilledExitCode
    // and without running any handler, as a desk killed there would.
    enum class Repeat { Once, UntilDisarmed, Kill };
    static constexpr int KilledExitCode = 86;

    static FaultVfs& install();

    void arm(Operation operation, int nth, int errorCode, Repeat repeat = Repeat::Once, int systemError = 0);
    void disarm();
    // Files opened while this is false offer no shared memory, as on a file system that cannot
    // map it: SQLite then keeps such a database out of WAL mode. True after install().
    void setSharedMemory(bool offered) { sharedMemory_ = offered; }
    bool sharedMemory() const { return sharedMemory_; }
    // Operations of the armed kind seen since arming, and how many of them failed.
    int seen() const { return seen_; }
    int failed() const { return failed_; }

    // Runs latch once, at the next sleep any connection asks for, before that sleep: the first
    // pause of a busy wait, so the statement waiting is known to have met the lock by then.
    void onNextSleep(std::function<void()> latch);
    // Called by the shim before each sleep.
    void sleeping();

    // Called by the shim for every operation; the SQLite result the operation must end with, or
    // 0 to let the real operation run.
    int inject(Operation operation);

private:
    FaultVfs() = default;

    std::atomic<bool> armed_{false};
    Operation operation_ = Operation::Write;
    int nth_ = 0;
    int errorCode_ = 0;
    int systemError_ = 0;
    std::atomic<bool> sharedMemory_{true};
    Repeat repeat_ = Repeat::Once;
    std::atomic<int> seen_{0};
    std::atomic<int> failed_{0};
    std::mutex latchMutex_;
    std::function<void()> sleepLatch_;
};

// Arms the shim for its lifetime and disarms it on leaving, also when an assertion fails.
class ArmedFault {
public:
    ArmedFault(FaultVfs::Operation operation, int nth, int errorCode, FaultVfs::Repeat repeat = FaultVfs::Repeat::Once,
               int systemError = 0);
    ~ArmedFault();
    ArmedFault(const ArmedFault&) = delete;
    ArmedFault& operator=(const ArmedFault&) = delete;
};

}  // namespace woning::testing
