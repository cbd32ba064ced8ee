/*
 * Sets up and tears down the wiring between the datasets, their fields, the data sources and the
 * handlers that react to them. Construction names the tables, creates the fields and hooks up the
 * handlers; DataModuleCreate must follow before a dataset is opened, since only then do the
 * datasets and the query get their alias. From there control arrives through events, and the
 * handlers share the call state and the window's two interfaces. Destruction runs the other way:
 * handlers off, then datasets closed.
 */
#include "data/DataModule.h"

#include "data/CallState.h"
#include "data/ClientRow.h"
#include "data/Constants.h"
#include "engine/Database.h"
#include "engine/Session.h"

#include <functional>

namespace woning::data {

namespace {

// The handler named in the type, so that the closure holds the data module only: small enough for
// the event's function to keep in place, where a member pointer beside it would go to the heap.
template <auto handler>
auto bound(TDataModule1* self) {
    // The generic parameter lets one wrapper serve dataset, field and data source events. The bare
    // pointer stays valid because the data module can be neither copied nor moved and owns the
    // objects that hold these closures.
    return [self](auto& sender) { (self->*handler)(sender); };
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

    // The field pointers start out null and bindEvents() dereferences them, so the fields have to
    // be declared first.
    declareFields();
    bindEvents();
}

TDataModule1::~TDataModule1() {
    // The window of this data module may be gone already, and closing raises state changes:
    // silence every handler first, then close while every dataset and data source still exists.
    unbindEvents();
    // The catch sits inside the helper, so a dataset that fails to close does not keep the
    // following ones from being closed.
    auto closeAndUnlink = [](engine::Dataset& dataset) noexcept {
        try {
            dataset.close();
            // The data sources are declared after the datasets and are therefore destroyed before
            // them; a link left in place would outlive its master source.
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

// Handlers look these pointers up when they run, so a new window needs no rebinding of events.
// Only the addresses are kept: both objects must live as long as events can still reach them.
void TDataModule1::setWindow(Dialogs& dialogs, WindowNotifications& notifications) {
    dialogs_ = &dialogs;
    notifications_ = &notifications;
}

// The array size has to follow the list: with a larger size than entries the rest would be null
// pointers, which the callers dereference unchecked.
std::array<engine::Dataset*, 6> TDataModule1::savedDatasets() {
    return {&Tbl_WoningInkomsten, &Tbl_Woningaftr, &Tbl_Woningalg, &Tbl_Totalen, &Tbl_B_EindTotaal, &Tbl_P_EindTotaal};
}

// The aliasing and the silencing of handlers both walk this list, so a dataset left out would miss
// both.
std::array<engine::Dataset*, 8> TDataModule1::allDatasets() {
    return {&Tbl_Belastingplichtige, &Tbl_WoningInkomsten, &Tbl_Woningaftr, &Tbl_Woningalg, &Tbl_Totalen,
            &Tbl_B_EindTotaal,       &Tbl_P_EindTotaal,    &Tbl_Landcodes};
}

void TDataModule1::requireClientExists() {
    const std::int64_t client = callState_.ClientID;
    std::string name;
    // The name is used only if the client table stands on the call's own client, otherwise the
    // message could name someone else. Without it the text reads "Cliënt 12 is intussen", with no
    // parentheses.
    if (Tbl_Belastingplichtige.isOpen() && !Tbl_BelastingplichtigeID->isNull() &&
        Tbl_BelastingplichtigeID->asInteger() == client)
        name = Tbl_BelastingplichtigeCORRESP_NAAM->asText();
    // The qualification is needed: the member function of the same name hides the free one.
    data::requireClientExists(Qry_Totalen.database(), client, name);
}

bool TDataModule1::mayWrite() { return !Qry_Totalen.database().readOnly(); }

void TDataModule1::DataModuleCreate() {
    // Comes first, so that a refusal leaves every alias unset.
    engine::Session::instance().requireTables(SuiteTables);
    for (engine::Dataset* dataset : allDatasets()) dataset->setAlias(DatabaseAlias);
    Qry_Totalen.setAlias(DatabaseAlias);
}

void TDataModule1::bindEvents() {
    auto& w = Tbl_WoningInkomsten;
    w.afterInsert = bound<&TDataModule1::Tbl_WoningInkomstenAfterInsert>(this);
    w.afterEdit = bound<&TDataModule1::Tbl_WoningInkomstenAfterEdit>(this);
    w.afterPost = bound<&TDataModule1::Tbl_WoningInkomstenAfterPost>(this);
    w.afterDelete = bound<&TDataModule1::Tbl_WoningInkomstenAfterDelete>(this);
    w.onNewRecord = bound<&TDataModule1::Tbl_WoningInkomstenNewRecord>(this);
    w.beforePost = bound<&TDataModule1::Tbl_WoningInkomstenBeforePost>(this);
    Tbl_WoningInkomstenCAT->onValidate = bound<&TDataModule1::Tbl_WoningInkomstenCATValidate>(this);
    Tbl_WoningInkomstenPERC_GERECHT->onValidate = bound<&TDataModule1::Tbl_WoningInkomstenPERC_GERECHTValidate>(this);
    Tbl_WoningInkomstenVAN->onValidate = bound<&TDataModule1::Tbl_WoningInkomstenVANValidate>(this);
    Tbl_WoningInkomstenTOT->onValidate = bound<&TDataModule1::Tbl_WoningInkomstenTOTValidate>(this);

    auto& a = Tbl_Woningaftr;
    a.afterInsert = bound<&TDataModule1::Tbl_WoningaftrAfterInsert>(this);
    a.afterEdit = bound<&TDataModule1::Tbl_WoningaftrAfterEdit>(this);
    a.afterPost = bound<&TDataModule1::Tbl_WoningaftrAfterPost>(this);
    a.afterDelete = bound<&TDataModule1::Tbl_WoningaftrAfterDelete>(this);
    a.onNewRecord = bound<&TDataModule1::Tbl_WoningaftrNewRecord>(this);

    Tbl_WoningalgAANDEELBELPL->onValidate = bound<&TDataModule1::Tbl_WoningalgAANDEELBELPLValidate>(this);
    Tbl_WoningalgAANDEELPARTNER->onValidate = bound<&TDataModule1::Tbl_WoningalgAANDEELPARTNERValidate>(this);
    Tbl_WoningalgAANDEEL_EW_OUD->onValidate = bound<&TDataModule1::Tbl_WoningalgAANDEEL_EW_OUDValidate>(this);
    Tbl_WoningalgAANDEEL_EW_NIEUW->onValidate = bound<&TDataModule1::Tbl_WoningalgAANDEEL_EW_NIEUWValidate>(this);
    // The three results the handler writes (EW_RESERVE_EINDJAAR, BOX1_SCHULD, BOX3_SCHULD) must
    // stay out of this list, or its own writes would set it off again.
    for (engine::Field* input :
         {Tbl_WoningalgOPBRENGST_EW_OUD, Tbl_WoningalgVERKOOPKOSTEN_EW_OUD, Tbl_WoningalgEW_SCHULD_OUD,
          Tbl_WoningalgAANDEEL_EW_OUD, Tbl_WoningalgEWR_VERLEDEN, Tbl_WoningalgAANKOOPPRIJS_EW_NIEUW,
          Tbl_WoningalgAANKOOPKOSTEN_EW_NIEUW, Tbl_WoningalgEW_SCHULD_NIEUW, Tbl_WoningalgKOSTEN_VERB_EW_NIEUW,
          Tbl_WoningalgSCHULD_VERB_EW_NIEUW, Tbl_WoningalgAFLOS_EW_SCHULD_NIEUW, Tbl_WoningalgAANDEEL_EW_NIEUW})
        input->onChange = bound<&TDataModule1::Tbl_WoningalgBijleenChange>(this);

    Tbl_Totalen.onCalcFields = bound<&TDataModule1::Tbl_TotalenCalcFields>(this);

    // The dwelling table checks the client in its own before-post, ahead of the rental value.
    for (engine::Dataset* dataset : {&Tbl_Woningaftr, &Tbl_Woningalg, &Tbl_Totalen, &Tbl_B_EindTotaal, &Tbl_P_EindTotaal})
        dataset->beforePost = [this](engine::Dataset&) { requireClientExists(); };

    DtSrc_WoningInkomsten.onStateChange = bound<&TDataModule1::DtSrc_WoningInkomstenStateChange>(this);
    DtSrc_Woningaftr.onStateChange = bound<&TDataModule1::DtSrc_WoningaftrStateChange>(this);
    DtSrc_Woningalg.onStateChange = bound<&TDataModule1::DtSrc_WoningalgStateChange>(this);
}

void TDataModule1::unbindEvents() {
    for (engine::Dataset* dataset : allDatasets()) {
        // Clears more than bindEvents() sets, such as afterScroll and beforeInsert, so a handler
        // attached from outside is dropped too. A new kind of event has to be added here as well.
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
