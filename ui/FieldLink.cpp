/*
 * Connects a control to a data source: it observes the source, resolves the named field when asked
 * and passes notifications to the control's callbacks. The field pointer is cached with the
 * dataset it came from; bind, a state change that finds the dataset closed and the source's
 * destruction each drop that cache. Permission to type runs from active through canModify to edit.
 */
#include "ui/FieldLink.h"

#include "engine/Dataset.h"
#include "engine/Field.h"

namespace woning::ui {

FieldLink::FieldLink(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

FieldLink::~FieldLink() {
    if (source_) source_->removeObserver(this);
}

void FieldLink::bind(engine::DataSource* source, std::string fieldName) {
    if (source_) source_->removeObserver(this);
    source_ = source;
    fieldName_ = std::move(fieldName);
    field_ = nullptr;
    resolvedFor_ = nullptr;
    if (source_) source_->addObserver(this);
    if (callbacks_.stateChanged) callbacks_.stateChanged();
    if (callbacks_.dataChanged) callbacks_.dataChanged();
}

engine::Dataset* FieldLink::dataset() const { return source_ ? source_->dataset() : nullptr; }

engine::Field* FieldLink::resolve() const {
    engine::Dataset* ds = dataset();
    if (!ds || fieldName_.empty() || !ds->isOpen()) return nullptr;
    // A name that was not found leaves field_ null, so the next call searches again instead of
    // remembering the miss.
    if (resolvedFor_ != ds || !field_) {
        field_ = ds->findField(fieldName_);
        resolvedFor_ = ds;
    }
    return field_;
}

engine::Field* FieldLink::field() const { return resolve(); }

bool FieldLink::active() const {
    engine::Dataset* ds = dataset();
    return ds && ds->isOpen();
}

bool FieldLink::recordAtHand() const {
    engine::Dataset* ds = dataset();
    return !ds || !ds->hasUnreadRows();
}

bool FieldLink::editing() const {
    engine::Dataset* ds = dataset();
    return ds && ds->isEditing();
}

bool FieldLink::canModify() const {
    if (!active()) return false;
    if (!fieldName_.empty()) {
        engine::Field* f = field();
        if (!f || f->calculated() || f->def().readOnly) return false;
    }
    // active() returned true above, so source_ is not null here.
    return editing() || source_->autoEdit;
}

bool FieldLink::edit() {
    if (!canModify()) return false;
    if (!editing()) dataset()->edit();
    return editing();
}

void FieldLink::stateChanged() {
    // A dataset that closed may come back with other field objects.
    if (!active()) {
        field_ = nullptr;
        resolvedFor_ = nullptr;
    }
    if (callbacks_.stateChanged) callbacks_.stateChanged();
}

void FieldLink::dataChanged(const engine::Field* changed) {
    if (callbacks_.anyFieldChanged) callbacks_.anyFieldChanged(changed);
    if (!callbacks_.dataChanged) return;
    // A null field stands for the whole record; otherwise a named link passes on only its own
    // field, compared by address.
    if (changed == nullptr || fieldName_.empty() || changed == field()) callbacks_.dataChanged();
}

void FieldLink::updateRecord() {
    if (callbacks_.updateRecord) callbacks_.updateRecord();
}

void FieldLink::dataSourceDestroyed(engine::DataSource& source) {
    if (&source != source_) return;
    // With source_ null, the destructor and a later bind do not call removeObserver on the
    // destroyed source.
    source_ = nullptr;
    field_ = nullptr;
    resolvedFor_ = nullptr;
}

}  // namespace woning::ui
