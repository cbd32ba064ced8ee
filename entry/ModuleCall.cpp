/*
 * Runs one modal call of the module's window, from the check on the application object to the
 * modal result. callRunning, held by a RunningCall for the length of the call, refuses a nested
 * call before the open window's objects are freed or its call state overwritten.
 */
#include "entry/ModuleCall.h"

#include "data/DataModule.h"
#include "entry/ModuleCallState.h"
#include "entry/ModuleLifetime.h"
#include "entry/ModuleWindow.h"

namespace woning::entry {

namespace {

bool callRunning = false;

// The destructor clears the flag on a throw as well, so a failed call does not block the next.
class RunningCall {
public:
    RunningCall() { callRunning = true; }
    ~RunningCall() { callRunning = false; }
    RunningCall(const RunningCall&) = delete;
    RunningCall& operator=(const RunningCall&) = delete;
};

}  // namespace

int runModuleCall(const data::CallState& call, WindowFactory createWindow) {
    ensureApplication();
    if (callRunning) throw ModuleRefused("een venster van de module is nog open");
    RunningCall running;
    releasePreviousCall();

    std::unique_ptr<ModuleWindow> created = createWindow ? createWindow() : nullptr;
    if (!created) throw ModuleRefused("het venster van de module kon niet worden gemaakt");
    ModuleWindow& window = keepAlive(std::move(created));

    data::TDataModule1& dataModule =
        keepAlive(std::make_unique<data::TDataModule1>(callState(), window.dialogs(), window.notifications()));
    dataModule.DataModuleCreate();

    callState() = call;

    window.attachDataModule(dataModule);
    return window.showModal();
}

}  // namespace woning::entry
