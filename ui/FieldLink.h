#pragma once

#include "engine/DataSource.h"

#include <functional>
#include <string>

namespace woning::engine {
class Dataset;
class Field;
}  // namespace woning::engine

namespace woning::ui {

// The tie between a data-aware control and one field of a data source, after the toolkit's field
// data link: it observes the source, finds the field by name (again whenever the dataset opens,
// since a dataset without declared fields creates them at open), and tells the control when its
// field's value, the record or the state changed, and when a post wants the control's pending
// text. A control without a field name (a grid) hears every change.
class FieldLink : public engine::DataSourceObserver {
public:
    struct Callbacks {
        std::function<void()> stateChanged;
        std::function<void()> dataChanged;                          // the record, or this link's field, changed
        std::function<void()> updateRecord;                         // may throw to refuse the post
        std::function<void(const engine::Field*)> anyFieldChanged;  // every notification, with its field
    };

    explicit FieldLink(Callbacks callbacks);
    ~FieldLink() override;
    FieldLink(const FieldLink&) = delete;
    FieldLink& operator=(const FieldLink&) = delete;

    // Binds to a source and a field name (empty for a control of the whole record). Null unbinds.
    void bind(engine::DataSource* source, std::string fieldName);
    engine::DataSource* source() const { return source_; }
    engine::Dataset* dataset() const;
    const std::string& fieldName() const { return fieldName_; }
    // The bound field; null when unbound, the dataset is closed or has no such field.
    engine::Field* field() const;
    bool active() const;
    // True when the record is in memory, so that reading the field runs no statement: false while
    // the dataset's rows are still unread (Dataset::hasUnreadRows). A notification or a paint
    // reads the field only then, and leaves the read to later otherwise.
    bool recordAtHand() const;
    bool editing() const;
    // True when typing may change the field: active, a writable stored field, and the dataset is
    // already being edited or its source may start an edit.
    bool canModify() const;
    // Makes sure the dataset is being edited, starting an edit when the source allows it; false
    // when it may not. Engine and rule errors of the edit reach the caller.
    bool edit();

    void stateChanged() override;
    void dataChanged(const engine::Field* field) override;
    void updateRecord() override;
    void dataSourceDestroyed(engine::DataSource& source) override;

private:
    engine::Field* resolve() const;

    Callbacks callbacks_;
    engine::DataSource* source_ = nullptr;
    std::string fieldName_;
    mutable engine::Field* field_ = nullptr;
    mutable const engine::Dataset* resolvedFor_ = nullptr;
};

}  // namespace woning::ui
