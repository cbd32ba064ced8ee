/*
 * Gives a test a real main window that is ready for input. The constructor optionally binds it to
 * a data module, then sizes, shows and activates it, and records in active whether activation
 * succeeded. Tests find controls by object name through control. On destruction the window is
 * closed and destroyed before the data module it was attached to.
 */
#pragma once

#include "data/CallState.h"
#include "data/DataModule.h"
#include "entry/ModuleCallState.h"
#include "entry/WindowSettings.h"
#include "support/NullDoubles.h"
#include "support/ScriptedDialogs.h"
#include "support/SuiteDatabase.h"
#include "ui/Hoofd.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace woning::testing {

// The main window at its design client size, shown and active, with scripted dialogs; bound to a
// data module of the given client when a database is given, else unbound.
class ShownHoofd {
public:
    explicit ShownHoofd(int clientId = 0, bool bound = true) {
        window = std::make_unique<ui::TFrm_Hoofd>(&settings);
        window->setDialogs(&dialogs);
        if (bound) {
            // Filled in before the data module is constructed, since that receives the call state.
            data::CallState& call = entry::callState();
            call.ClientID = clientId;
            call.Aangever = 1;
            call.HostWindow = nullptr;
            dataModule = std::make_unique<data::TDataModule1>(call, dialogs, window->notifications());
            dataModule->DataModuleCreate();
            window->attachDataModule(*dataModule);
        }
        window->setClientSize(634, 425);
        window->move(0, 0);
        window->show();
        window->activateWindow();
        active = QTest::qWaitForWindowActive(window.get());
    }

    ~ShownHoofd() {
        window->close();
        // Events left over from closing are handled while the window still exists.
        QCoreApplication::processEvents();
        window.reset();
        dataModule.reset();
    }

    template <class T = QWidget>
    T* control(const char* name) const {
        return window->control<T>(QString::fromLatin1(name));
    }

    // The window holds the addresses of settings and dialogs, so both are declared before it and
    // outlive it.
    NoWindowSettings settings;
    ScriptedDialogs dialogs;
    std::unique_ptr<ui::TFrm_Hoofd> window;
    std::unique_ptr<data::TDataModule1> dataModule;
    bool active = false;
};

}  // namespace woning::testing
