// The only entry file that includes a widget header: creating the application object needs
// QApplication's class.
#include "entry/ModuleLifetime.h"

#include "data/DataModule.h"
#include "entry/ModuleWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QThread>

#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace woning::entry {

namespace {

// QApplication keeps references to argc and argv for its whole life.
int applicationArgc = 1;
char applicationName[] = "Woning";
char* applicationArgv[] = {applicationName, nullptr};

// The application object the module created itself, if any. It is never deleted: the module has
// no shutdown call of its own, and at process exit Qt's own statics may already be gone.
QApplication* ownApplication = nullptr;

// Keeps the library mapped until the process ends. Widgets of the module outlive each call, and
// Qt calls into them (the post routine below, and the application's own teardown); if a host's
// dlclose unmapped their code first, the next such call would crash.
void pinLibrary() {
    static bool pinned = false;
    if (pinned) return;
    pinned = true;
    static const char anchor = 0;
#if defined(_WIN32)
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&anchor), &self);
#else
    Dl_info info;
    if (dladdr(&anchor, &info) && info.dli_fname && *info.dli_fname)
        (void)dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

// Owns every call's window and data module. Deliberately never destroyed (a static object's
// destructor would run at process exit after Qt's statics): the contents go when the application
// object is destroyed, through a post routine, which QApplication's destructor calls before it
// tears the widget system down; a process that ends with its application object still alive
// leaves them to the operating system. Every post has been written when it returned, so nothing
// is lost either way.
class Registry {
public:
    static Registry& instance() {
        static Registry* registry = new Registry;
        return *registry;
    }

    ModuleWindow& add(std::unique_ptr<ModuleWindow> window) {
        watchApplication();
        windows_.push_back(std::move(window));
        return *windows_.back();
    }
    data::TDataModule1& add(std::unique_ptr<data::TDataModule1> dataModule) {
        watchApplication();
        dataModules_.push_back(std::move(dataModule));
        return *dataModules_.back();
    }
    int windowCount() const { return static_cast<int>(windows_.size()); }
    int dataModuleCount() const { return static_cast<int>(dataModules_.size()); }

private:
    Registry() = default;

    // A host may destroy its application object and create another one later; each one gets
    // the post routine once.
    void watchApplication() {
        QCoreApplication* current = QCoreApplication::instance();
        if (current == watched_) return;
        qAddPostRoutine(&Registry::applicationGoing);
        watched_ = current;
    }

    static void applicationGoing() {
        Registry& registry = instance();
        registry.watched_ = nullptr;
        registry.destroyAll();
        if (ownApplication && QCoreApplication::instance() == ownApplication) ownApplication = nullptr;
    }

    // Windows first: their controls are observers of the data modules' data sources. A data
    // module's destructor raises no handler, so it never reaches a window that is gone.
    void destroyAll() {
        while (!windows_.empty()) windows_.pop_back();
        while (!dataModules_.empty()) dataModules_.pop_back();
    }

    QCoreApplication* watched_ = nullptr;
    std::vector<std::unique_ptr<ModuleWindow>> windows_;
    std::vector<std::unique_ptr<data::TDataModule1>> dataModules_;
};

}  // namespace

void ensureApplication() {
    pinLibrary();
    QCoreApplication* existing = QCoreApplication::instance();
    if (!existing) {
        ownApplication = new QApplication(applicationArgc, applicationArgv);
        return;
    }
    if (!qobject_cast<QApplication*>(existing))
        throw ModuleRefused("het applicatie-object van het proces is geen QApplication; geen vensters mogelijk");
    if (QThread::currentThread() != existing->thread())
        throw ModuleRefused("aangeroepen buiten de thread van het applicatie-object");
}

bool ownsApplication() { return ownApplication != nullptr && QCoreApplication::instance() == ownApplication; }

ModuleWindow& keepAlive(std::unique_ptr<ModuleWindow> window) { return Registry::instance().add(std::move(window)); }

data::TDataModule1& keepAlive(std::unique_ptr<data::TDataModule1> dataModule) {
    return Registry::instance().add(std::move(dataModule));
}

int keptWindowCount() { return Registry::instance().windowCount(); }
int keptDataModuleCount() { return Registry::instance().dataModuleCount(); }

}  // namespace woning::entry
