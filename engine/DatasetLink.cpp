#include "engine/DatasetLink.h"

#include "engine/DataSource.h"
#include "engine/DatasetImpl.h"
#include "engine/Errors.h"
#include "engine/Text.h"

namespace woning::engine {

namespace detail {

void DatasetLink::stateChanged() { detail_.masterChanged(); }

void DatasetLink::dataChanged(const Field* field) {
    if (!field || text::equalsIgnoreCase(field->name(), detail_.impl_->masterField)) detail_.masterChanged();
}

void DatasetLink::dataSourceDestroyed(DataSource&) { detail_.impl_->master = nullptr; }

void DatasetLink::checkBrowseMode() {
    if (detail_.isOpen()) detail_.checkBrowseMode();
}

}  // namespace detail

bool Dataset::isLinked() const { return impl_->master != nullptr; }

void Dataset::setMasterSource(DataSource* master, std::string masterField) {
    if (isOpen()) checkBrowseMode();
    if (impl_->master) impl_->master->removeObserver(impl_->masterLink.get());
    impl_->master = master;
    impl_->masterField = master ? std::move(masterField) : std::string();
    if (master) master->addObserver(impl_->masterLink.get());
    if (!isOpen()) return;
    if (master && !findField(impl_->masterField)) {
        master->removeObserver(impl_->masterLink.get());
        impl_->master = nullptr;
        throw ModuleError(name_ + ": koppelveld '" + impl_->masterField + "' niet gevonden");
    }
    deferRead();
    moved();
}

Value Dataset::masterValue() const {
    if (!impl_->master) return Value();
    Dataset* masterSet = impl_->master->dataset();
    if (!masterSet || !masterSet->isOpen()) return Value();
    Field* field = masterSet->findField(impl_->masterField);
    if (!field) return Value();
    // The record itself, also while the master sets a key (its fields then show the key).
    masterSet->settle();
    const auto& buffer = masterSet->impl_->buffer;
    std::size_t index = static_cast<std::size_t>(field->index());
    return index < buffer.size() ? buffer[index] : Value();
}

void Dataset::masterChanged() {
    if (!isOpen() || !impl_->master) return;
    Value value = masterValue();
    if (value == impl_->linkValue) return;
    // A changed row waits for its post (it keeps its own ID); the master's move normally gave it
    // that chance already through checkBrowseMode.
    if (isEditing()) {
        if (impl_->modified) return;
        cancel();
    }
    deferRead();
    moved();
}

}  // namespace woning::engine
