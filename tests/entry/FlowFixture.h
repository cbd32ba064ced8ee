#pragma once

#include "FakeHoofdView.h"
#include "data/CallState.h"
#include "data/DataModule.h"
#include "data/TotalsMarks.h"
#include "entry/OpeningFlow.h"
#include "entry/SavingFlow.h"
#include "support/ScriptedDialogs.h"
#include "support/SuiteDatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace woning::testing {

// One call of the module against a fresh suite database: the data module, the two flows and a
// fake window whose close runs the close query and, when it agrees, the close event, as the
// window does.
class FlowFixture : public ::testing::Test {
protected:
    explicit FlowFixture(Backend backend = Backend::Sqlite) : db(backend) {
        data::InkomstenTotalsCurrent = true;
        data::AftrekTotalsCurrent = true;
        view.onClose = [this] { closed = closeAsWindowDoes(); };
    }

    // Creates the data module and the flows of a call for the client, as GetWoning does.
    void startCall(int client) {
        call.ClientID = client;
        call.Aangever = 1;
        call.HostWindow = hostWindow;
        dataModule = std::make_unique<data::TDataModule1>(call, dialogs, notifications);
        dataModule->DataModuleCreate();
        view.inkomstenSource = &dataModule->DtSrc_WoningInkomsten;
        view.aftrekSource = &dataModule->DtSrc_Woningaftr;
        opening = std::make_unique<entry::OpeningFlow>(view, *dataModule, call);
        saving = std::make_unique<entry::SavingFlow>(view, *dataModule, call, *opening);
        closed = false;
    }
    void openFor(int client) {
        startCall(client);
        opening->FormShow();
    }
    bool closeAsWindowDoes() {
        if (!saving->GTDBForm1GTOnCloseQuery()) return false;
        return saving->FormClose();
    }
    void focusOn(entry::ControlKind kind, engine::DataSource& source) { view.focus = {kind, &source}; }

    data::TDataModule1& dm() { return *dataModule; }

    SuiteDatabase db;
    data::CallState call;
    ScriptedDialogs dialogs;
    FakePlatform platform;
    FakeHoofdView view{dialogs, platform};
    SilentNotifications notifications;
    void* const hostWindow = reinterpret_cast<void*>(0x4711);
    std::unique_ptr<data::TDataModule1> dataModule;
    std::unique_ptr<entry::OpeningFlow> opening;
    std::unique_ptr<entry::SavingFlow> saving;
    bool closed = false;
};

}  // namespace woning::testing
