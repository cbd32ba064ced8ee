#include "data/DataModule.h"

#include "data/Constants.h"
#include "engine/Session.h"

#include <functional>

namespace woning::data {

namespace {

template <class Arg>
std::function<void(Arg&)> bound(TDataModule1* self, void (TDataModule1::*handler)(Arg&)) {
    return [self, handler](Arg& sender) { (self->*handler)(sender); };
}

}  // namespace

TDataModule1::TDataModule1(const CallState& callState, Dialogs& dialogs, WindowNotifications& notifications)
    : callState_(callState), dialogs_(&dialogs), notifications_(&notifications) {
    Tbl_Belastingplichtige.setTableName("Belplichtige");
    Tbl_WoningInkomsten.setTableName("Woning");
    Tbl_Woningaftr.setTableName("Woningaftr");
    Tbl_Woningalg.setTableName("Woningalg");
    Tbl_Totalen.setTableName("TotWoning");
    Tbl_B_EindTotaal.setTableName("B_Totalen.DB");
    Tbl_P_EindTotaal.setTableName("P_Totalen");
    Tbl_Landcodes.setTableName("Landcodes.db");
    Tbl_Landcodes.setReadOnly(true);
    DtSrc_Landcodes.autoEdit = false;

    declareFields();
    bindEvents();
}

TDataModule1::~TDataModule1() {
    // The window of this data module may be gone already, and closing raises state changes:
    // silence every handler first, then close while every dataset and data source still exists.
    unbindEvents();
    auto closeAndUnlink = [](engine::Dataset& dataset) noexcept {
        try {
            dataset.close();
            dataset.setMasterSource(nullptr, {});
        } catch (...) {
            // A destructor cannot report; closing drops unposted edits by definition anyway.
        }
    };
    // The linked datasets go before their master.
    for (engine::Dataset* dataset : savedDatasets()) closeAndUnlink(*dataset);
    closeAndUnlink(Tbl_Belastingplichtige);
    closeAndUnlink(Tbl_Landcodes);
}

void TDataModule1::setWindow(Dialogs& dialogs, WindowNotifications& notifications) {
    dialogs_ = &dialogs;
    notifications_ = &notifications;
}

std::array<engine::Dataset*, 6> TDataModule1::savedDatasets() {
    return {&Tbl_WoningInkomsten, &Tbl_Woningaftr, &Tbl_Woningalg, &Tbl_Totalen, &Tbl_B_EindTotaal, &Tbl_P_EindTotaal};
}

std::array<engine::Dataset*, 8> TDataModule1::allDatasets() {
    return {&Tbl_Belastingplichtige, &Tbl_WoningInkomsten, &Tbl_Woningaftr, &Tbl_Woningalg, &Tbl_Totalen,
            &Tbl_B_EindTotaal,       &Tbl_P_EindTotaal,    &Tbl_Landcodes};
}

void TDataModule1::DataModuleCreate() {
    engine::Session::instance().requireTables(SuiteTables);
    for (engine::Dataset* dataset : allDatasets()) dataset->setAlias(DatabaseAlias);
    Qry_Totalen.setAlias(DatabaseAlias);
}

void TDataModule1::bindEvents() {
    auto& w = Tbl_WoningInkomsten;
    w.afterInsert = bound(this, &TDataModule1::Tbl_WoningInkomstenAfterInsert);
    w.afterEdit = bound(this, &TDataModule1::Tbl_WoningInkomstenAfterEdit);
    w.afterPost = bound(this, &TDataModule1::Tbl_WoningInkomstenAfterPost);
    w.afterDelete = bound(this, &TDataModule1::Tbl_WoningInkomstenAfterDelete);
    w.onNewRecord = bound(this, &TDataModule1::Tbl_WoningInkomstenNewRecord);
    w.beforePost = bound(this, &TDataModule1::Tbl_WoningInkomstenBeforePost);
    Tbl_WoningInkomstenCAT->onValidate = bound(this, &TDataModule1::Tbl_WoningInkomstenCATValidate);
    Tbl_WoningInkomstenPERC_GERECHT->onValidate = bound(this, &TDataModule1::Tbl_WoningInkomstenPERC_GERECHTValidate);
    Tbl_WoningInkomstenVAN->onValidate = bound(this, &TDataModule1::Tbl_WoningInkomstenVANValidate);
    Tbl_WoningInkomstenTOT->onValidate = bound(this, &TDataModule1::Tbl_WoningInkomstenTOTValidate);

    auto& a = Tbl_Woningaftr;
    a.afterInsert = bound(this, &TDataModule1::Tbl_WoningaftrAfterInsert);
    a.afterEdit = bound(this, &TDataModule1::Tbl_WoningaftrAfterEdit);
    a.afterPost = bound(this, &TDataModule1::Tbl_WoningaftrAfterPost);
    a.afterDelete = bound(this, &TDataModule1::Tbl_WoningaftrAfterDelete);
    a.onNewRecord = bound(this, &TDataModule1::Tbl_WoningaftrNewRecord);

    Tbl_WoningalgAANDEELBELPL->onValidate = bound(this, &TDataModule1::Tbl_WoningalgAANDEELBELPLValidate);
    Tbl_WoningalgAANDEELPARTNER->onValidate = bound(this, &TDataModule1::Tbl_WoningalgAANDEELPARTNERValidate);
    Tbl_WoningalgAANDEEL_EW_OUD->onValidate = bound(this, &TDataModule1::Tbl_WoningalgAANDEEL_EW_OUDValidate);
    Tbl_WoningalgAANDEEL_EW_NIEUW->onValidate = bound(this, &TDataModule1::Tbl_WoningalgAANDEEL_EW_NIEUWValidate);
    for (engine::Field* input :
         {Tbl_WoningalgOPBRENGST_EW_OUD, Tbl_WoningalgVERKOOPKOSTEN_EW_OUD, Tbl_WoningalgEW_SCHULD_OUD,
          Tbl_WoningalgAANDEEL_EW_OUD, Tbl_WoningalgEWR_VERLEDEN, Tbl_WoningalgAANKOOPPRIJS_EW_NIEUW,
          Tbl_WoningalgAANKOOPKOSTEN_EW_NIEUW, Tbl_WoningalgEW_SCHULD_NIEUW, Tbl_WoningalgKOSTEN_VERB_EW_NIEUW,
          Tbl_WoningalgSCHULD_VERB_EW_NIEUW, Tbl_WoningalgAFLOS_EW_SCHULD_NIEUW, Tbl_WoningalgAANDEEL_EW_NIEUW})
        input->onChange = bound(this, &TDataModule1::Tbl_WoningalgBijleenChange);

    Tbl_Totalen.onCalcFields = bound(this, &TDataModule1::Tbl_TotalenCalcFields);

    DtSrc_WoningInkomsten.onStateChange = bound(this, &TDataModule1::DtSrc_WoningInkomstenStateChange);
    DtSrc_Woningaftr.onStateChange = bound(this, &TDataModule1::DtSrc_WoningaftrStateChange);
    DtSrc_Woningalg.onStateChange = bound(this, &TDataModule1::DtSrc_WoningalgStateChange);
}

void TDataModule1::unbindEvents() {
    for (engine::Dataset* dataset : allDatasets()) {
        for (engine::Dataset::Handler* handler :
             {&dataset->beforeInsert, &dataset->afterInsert, &dataset->beforeEdit, &dataset->afterEdit,
              &dataset->beforePost, &dataset->afterPost, &dataset->beforeDelete, &dataset->afterDelete,
              &dataset->onNewRecord, &dataset->onCalcFields, &dataset->afterScroll})
            *handler = nullptr;
        for (const auto& field : dataset->fields()) {
            field->onValidate = nullptr;
            field->onChange = nullptr;
        }
    }
    for (engine::DataSource* source : {&DtSrc_WoningInkomsten, &DtSrc_Woningaftr, &DtSrc_Belastingplichtige,
                                       &DtSrc_Woningalg, &DtSrc_Totalen, &DtSrc_Landcodes}) {
        source->onStateChange = nullptr;
        source->onDataChange = nullptr;
    }
}

}  // namespace woning::data
