// The only entry file that includes a widget header: creating the application object needs
// QApplication's class.
#include "entry/ModuleLifetime.h"

#include "data/DataModule.h"
#include "entry/ModuleWindow.h"
#include "entry/QtTranslation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QThread>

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

// Owns the window and the data module of the latest call. Deliberately never destroyed (a static
// object's destructor would run at process exit after Qt's statics): its contents go when the next
// call begins, or when the application object is destroyed, through a post routine, which
// QApplication's destructor calls before it tears the widget system down; a process that ends with
// its application object still alive leaves them to the operating system. Every post has been
// written when it returned, so nothing is lost either way.
class Registry {
public:
    static Registry& instance() {
        static Registry* registry = new Registry;
        return *registry;
    }

    ModuleWindow& add(std::unique_ptr<ModuleWindow> window) {
        watchApplication();
        if (window_) destroyAll();
        window_ = std::move(window);
        return *window_;
    }
    data::TDataModule1& add(std::unique_ptr<data::TDataModule1> dataModule) {
        watchApplication();
        dataModule_ = std::move(dataModule);
        return *dataModule_;
    }
    ModuleWindow* window() const { return window_.get(); }
    data::TDataModule1* dataModule() const { return dataModule_.get(); }

    // Windows first: their controls are observers of the data modules' data sources. A data
    // module's destructor raises no handler, so it never reaches a window that is gone.
    void destroyAll() {
        window_.reset();
        dataModule_.reset();
    }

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

    QCoreApplication* watched_ = nullptr;
    std::unique_ptr<ModuleWindow> window_;
    std::unique_ptr<data::TDataModule1> dataModule_;
};

}  // namespace

void ensureApplication() {
    pinLibrary();
    QCoreApplication* existing = QCoreApplication::instance();
    if (!existing) {
        ownApplication = new QApplication(applicationArgc, applicationArgv);
    } else {
        if (!qobject_cast<QApplication*>(existing))
            throw ModuleRefused("het applicatie-object van het proces is geen QApplication; geen vensters mogelijk");
        if (QThread::currentThread() != existing->thread())
            throw ModuleRefused("aangeroepen buiten de thread van het applicatie-object");
    }
    // The module's window is Dutch, Qt's own texts in it too; without the translation on the
    // machine the window still opens, with Qt's English words.
    (void)installQtDutchTranslation();
}

bool ownsApplication() { return ownApplication != nullptr && QCoreApplication::instance() == ownApplication; }

ModuleWindow& keepAlive(std::unique_ptr<ModuleWindow> window) { return Registry::instance().add(std::move(window)); }

data::TDataModule1& keepAlive(std::unique_ptr<data::TDataModule1> dataModule) {
    return Registry::instance().add(std::move(dataModule));
}

void releasePreviousCall() { Registry::instance().destroyAll(); }

int keptWindowCount() { return keptWindow() ? 1 : 0; }
int keptDataModuleCount() { return keptDataModule() ? 1 : 0; }
ModuleWindow* keptWindow() { return Registry::instance().window(); }
data::TDataModule1* keptDataModule() { return Registry::instance().dataModule(); }

}  // namespace woning::entry
