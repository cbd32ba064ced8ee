#pragma once

#include "RecordingNotifications.h"
#include "data/CallState.h"
#include "data/DataModule.h"
#include "data/TotalsMarks.h"
#include "engine/Session.h"
#include "support/ScriptedDialogs.h"
#include "support/SuiteDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace woning::testing {

// A data module on a fresh suite database (on each backend) with one client, opened and linked as the window's
// show handler does it, with scripted dialogs and recorded notifications. Both marks start true,
// as after a fresh load of the library.
class DataModuleTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        WONING_REQUIRE_BACKEND(GetParam());
        data::InkomstenTotalsCurrent = true;
        data::AftrekTotalsCurrent = true;
        clientId = db.addClient("Jansen", "Jansen-de Vries", true);
        otherClientId = db.addClient("Pietersen");
        state.ClientID = clientId;
        state.Aangever = 1;
        dm = std::make_unique<data::TDataModule1>(state, dialogs, notes);
        dm->DataModuleCreate();
    }

    void TearDown() override { dm.reset(); }

    // Opens the client tables, finds the client and links every client table to it.
    void openForClient() {
        dm->Tbl_Belastingplichtige.open();
        ASSERT_TRUE(dm->Tbl_Belastingplichtige.findKey(engine::Value(std::int64_t{clientId})));
        const std::pair<engine::Dataset*, const char*> linked[] = {
            {&dm->Tbl_WoningInkomsten, "Index_Woning"}, {&dm->Tbl_Woningaftr, "Index_Woningaftr"},
            {&dm->Tbl_Woningalg, "Index_Woningalg"},    {&dm->Tbl_Totalen, "Index_Totalen"},
            {&dm->Tbl_B_EindTotaal, "Index_Totalen"},   {&dm->Tbl_P_EindTotaal, "Index_Totalen"},
        };
        for (auto [dataset, index] : linked) {
            dataset->open();
            dataset->setIndexName(index);
            dataset->setMasterSource(&dm->DtSrc_Belastingplichtige, "ID");
        }
        notes.events.clear();
        dialogs.clear();
    }

    SuiteDatabase db{GetParam()};
    ScriptedDialogs dialogs;
    RecordingNotifications notes;
    data::CallState state;
    std::unique_ptr<data::TDataModule1> dm;
    int clientId = 0;
    int otherClientId = 0;
};

}  // namespace woning::testing
