#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace woning::data {
class TDataModule1;
}

namespace woning::entry {

class ModuleWindow;

// The process cannot host the module window: its application object is not a widget
// application, or the call comes from another thread than the application's.
class ModuleRefused : public std::runtime_error {
public:
    explicit ModuleRefused(const std::string& reason) : std::runtime_error(reason) {}
};

// Makes sure the process has a widget application. When it has no application object at all,
// the module creates a QApplication once and keeps it for the rest of the process (it is never
// deleted: there is no shutdown call in which that would be safe); a host's application is used as
// it is and never deleted. The first call also pins the library in memory, so that a host's
// dlclose cannot unmap code that Qt still calls. Throws ModuleRefused when the existing
// application object is not a QApplication or the caller is not on its thread. Qt's own Dutch
// translation is installed into the application, the host's too (installQtDutchTranslation).
void ensureApplication();

// True when the module created the process's application object itself.
bool ownsApplication();

// The module's lifetime registry: it owns the window and the data module of the latest call,
// alive and hidden after the call, until the next call begins (releasePreviousCall), the
// application object is destroyed (widgets cannot outlive it) or the process ends. A host that
// calls the module a thousand times a day thus keeps one window, not a thousand. The window is
// destroyed before the data module, since its controls are bound to the data module's data
// sources. Valid after ensureApplication(). Keeping a window while an earlier one is still kept
// frees the earlier call's objects first.
ModuleWindow& keepAlive(std::unique_ptr<ModuleWindow> window);
data::TDataModule1& keepAlive(std::unique_ptr<data::TDataModule1> dataModule);

// Frees the previous call's window and data module. Both are
// hidden once their modal run has ended and nothing but the registry reaches them; the module
// calls this at the start of every call, while the application object is alive.
void releasePreviousCall();

// How many windows and data modules the registry holds (0 or 1 each), and which: those of the
// latest call, or null.
int keptWindowCount();
int keptDataModuleCount();
ModuleWindow* keptWindow();
data::TDataModule1* keptDataModule();

}  // namespace woning::entry
