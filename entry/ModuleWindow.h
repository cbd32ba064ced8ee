#pragma once

#include <memory>

namespace woning::data {
class TDataModule1;
}

namespace woning::entry {

struct CallState;

// The module window as the entry point needs it. The window layer implements it (TFrm_Hoofd);
// entry code never includes a widget header.
class ModuleWindow {
public:
    virtual ~ModuleWindow() = default;
    // Binds the window to the data module of this call (its data sources and handlers).
    virtual void attachDataModule(data::TDataModule1& dataModule) = 0;
    // Runs the window modally and returns its modal result (2 however it is closed).
    virtual int showModal() = 0;
};

// Creates the window of a call; its creation handler (FormCreate) runs inside. Defined in ui/.
// The returned window stays alive, hidden, until the library is unloaded.
std::unique_ptr<ModuleWindow> createModuleWindow();

}  // namespace woning::entry
