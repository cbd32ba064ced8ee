// The only entry file that includes a widget header: creating the application object needs
// QApplication's class.
#include "entry/ModuleLifetime.h"

#include "data/DataModule.h"
#include "entry/ModuleState.h"
#include "entry/ModuleWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QThread>

#include <vector>

namespace woning::entry {

namespace {

// QApplication keeps references to argc and argv for its whole life.
int applicationArgc = 1;
char applicationName[] = "Woning";
char* applicationArgv[] = {applicationName, nullptr};

// The application object the module created itself, if any. A plain pointer, not a static
// object, so that nothing destroys it behind the registry's back at unload.
QApplication* ownApplication = nullptr;

// Owns every call's window and data module. It is created at the first call, after the
// application object and its platform plugin exist, so its destructor runs before theirs at
// process exit, and with the library's other statics when the library is unloaded.
//
// Two ways out, whichever comes first:
//  - the application object is destroyed while the library is loaded (a host's QApplication on
//    main's stack): the post routine, which QApplication's destructor calls before it tears the
//    widget system down, destroys everything;
//  - the library is unloaded (or the process exits) while the application object lives: the
//    destructor removes the post routine, so it cannot dangle, destroys everything and then
//    deletes the application object if the module created it.
class Registry {
public:
    Registry() { qAddPostRoutine(&Registry::applicationGoing); }

    ~Registry() {
        if (!QCoreApplication::instance()) {
            // The post routine ran already; anything still here can no longer be destroyed
            // safely, so it is left to the process's end.
            for (auto& window : windows_) (void)window.release();
            for (auto& dataModule : dataModules_) (void)dataModule.release();
            return;
        }
        qRemovePostRoutine(&Registry::applicationGoing);
        destroyAll();
        delete ownApplication;
        ownApplication = nullptr;
    }

    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    static Registry& instance() {
        static Registry registry;
        return registry;
    }

    ModuleWindow& add(std::unique_ptr<ModuleWindow> window) {
        windows_.push_back(std::move(window));
        return *windows_.back();
    }
    data::TDataModule1& add(std::unique_ptr<data::TDataModule1> dataModule) {
        dataModules_.push_back(std::move(dataModule));
        return *dataModules_.back();
    }
    int windowCount() const { return static_cast<int>(windows_.size()); }
    int dataModuleCount() const { return static_cast<int>(dataModules_.size()); }

private:
    static void applicationGoing() { instance().destroyAll(); }

    // Windows first: their controls are observers of the data modules' data sources. A data
    // module's destructor raises no handler, so it never reaches a window that is gone.
    void destroyAll() {
        Frm_Hoofd = nullptr;
        DataModule1 = nullptr;
        while (!windows_.empty()) windows_.pop_back();
        while (!dataModules_.empty()) dataModules_.pop_back();
    }

    std::vector<std::unique_ptr<ModuleWindow>> windows_;
    std::vector<std::unique_ptr<data::TDataModule1>> dataModules_;
};

}  // namespace

void ensureApplication() {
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
