#pragma once

#include <memory>

namespace woning::data {
class TDataModule1;
class Dialogs;
class WindowNotifications;
}  // namespace woning::data

namespace woning::entry {

struct CallState;

// The module window as the entry point needs it. The window layer implements it (TFrm_Hoofd);
// entry code never includes a widget header.
class ModuleWindow {
public:
    virtual ~ModuleWindow() = default;
    // The window's message dialogs and the receiver of the data module's notifications; the entry
    // point hands both to the data module it creates for this call. They live as long as the window.
    virtual data::Dialogs& dialogs() = 0;
    virtual data::WindowNotifications& notifications() = 0;
    // Binds the window to the data module of this call (its data sources and handlers).
    virtual void attachDataModule(data::TDataModule1& dataModule) = 0;
    // Runs the window modally and returns its modal result (2 however it is closed).
    virtual int showModal() = 0;
};

// Creates the window of a call; its creation handler (FormCreate) runs inside. Defined in ui/.
// The returned window stays alive, hidden, until the next call frees it.
std::unique_ptr<ModuleWindow> createModuleWindow();

}  // namespace woning::entry
