// The record rules of the dwelling, cost and general tables, and the notifications to the window.
#include "data/CallState.h"
#include "data/DataModule.h"
#include "data/Dialogs.h"
#include "data/RecordRules.h"
#include "data/TotalsMarks.h"
#include "data/WindowNotifications.h"

#include <optional>

namespace woning::data {

namespace {

std::optional<engine::Date> proposedDate(const engine::Field& field) {
    if (field.isNull()) return std::nullopt;
    return field.asDate();
}

}  // namespace

// A mark goes false as soon as a row is started or put into edit, before anything is posted, so
// a cancelled new row still makes the next trigger recalculate.
void TDataModule1::Tbl_WoningInkomstenAfterInsert(engine::Dataset&) { InkomstenTotalsCurrent = false; }
void TDataModule1::Tbl_WoningInkomstenAfterEdit(engine::Dataset&) { InkomstenTotalsCurrent = false; }
void TDataModule1::Tbl_WoningInkomstenAfterPost(engine::Dataset&) { InkomstenTotalsCurrent = false; }
void TDataModule1::Tbl_WoningInkomstenAfterDelete(engine::Dataset&) { InkomstenTotalsCurrent = false; }
void TDataModule1::Tbl_WoningInkomstenNewRecord(engine::Dataset& dataSet) { notifications_->newRow(dataSet); }

void TDataModule1::Tbl_WoningaftrAfterInsert(engine::Dataset&) { AftrekTotalsCurrent = false; }
void TDataModule1::Tbl_WoningaftrAfterEdit(engine::Dataset&) { AftrekTotalsCurrent = false; }
void TDataModule1::Tbl_WoningaftrAfterPost(engine::Dataset&) { AftrekTotalsCurrent = false; }
void TDataModule1::Tbl_WoningaftrAfterDelete(engine::Dataset&) { AftrekTotalsCurrent = false; }
void TDataModule1::Tbl_WoningaftrNewRecord(engine::Dataset& dataSet) { notifications_->newRow(dataSet); }

// A monument dwelling needs the monument deduction of the suite filled in as well; the reminder
// comes each time 2 is stored, also when the row held 2 already. It is shown once the value is
// stored: a message box here would run the window's painting over a record that holds a value
// not yet accepted.
void TDataModule1::Tbl_WoningInkomstenCATValidate(engine::Field& sender) {
    if (rules::isMonumentCategory(sender.asFloat())) notifications_->remind(rules::MonumentReminder);
}

void TDataModule1::Tbl_WoningInkomstenPERC_GERECHTValidate(engine::Field& sender) {
    rules::refuseAbove100(sender.asCurrency(), rules::PercGerechtTooHigh);
}

void TDataModule1::Tbl_WoningInkomstenVANValidate(engine::Field& sender) {
    rules::checkFiscalYear(proposedDate(sender), callState_.Belastingjaar);
}

void TDataModule1::Tbl_WoningInkomstenTOTValidate(engine::Field& sender) {
    rules::checkFiscalYear(proposedDate(sender), callState_.Belastingjaar);
}

// Each share is checked against the value the other field holds, so lowering one share before
// raising the other is the order that passes.
void TDataModule1::Tbl_WoningalgAANDEELBELPLValidate(engine::Field& sender) {
    rules::checkShare(sender.asCurrency(), Tbl_WoningalgAANDEELPARTNER->asCurrency(), rules::BelastingplichtigeTooHigh);
}

void TDataModule1::Tbl_WoningalgAANDEELPARTNERValidate(engine::Field& sender) {
    rules::checkShare(sender.asCurrency(), Tbl_WoningalgAANDEELBELPL->asCurrency(), rules::PartnerTooHigh);
}

void TDataModule1::Tbl_WoningalgAANDEEL_EW_OUDValidate(engine::Field& sender) {
    rules::refuseAbove100(sender.asCurrency(), rules::PercentageTooHigh);
}

void TDataModule1::Tbl_WoningalgAANDEEL_EW_NIEUWValidate(engine::Field& sender) {
    rules::refuseAbove100(sender.asCurrency(), rules::PercentageTooHigh);
}

void TDataModule1::DtSrc_WoningInkomstenStateChange(engine::DataSource& sender) {
    notifications_->stateChanged(*sender.dataset(), StatusBarId::Inkomsten);
}

void TDataModule1::DtSrc_WoningaftrStateChange(engine::DataSource& sender) {
    notifications_->stateChanged(*sender.dataset(), StatusBarId::AftrekPosten);
}

void TDataModule1::DtSrc_WoningalgStateChange(engine::DataSource& sender) {
    notifications_->stateChanged(*sender.dataset(), StatusBarId::Aandeel);
}

}  // namespace woning::data
