/*
 * Passes a dataset's notifications on to the observers in the order they registered, after the
 * callback where state or data changes have one set. Source and dataset hold plain pointers to
 * each other, which the constructor, setDataset and the destructor keep paired through attach and
 * detach. Observers are not owned; the destructor tells them to forget the source.
 */
#include "engine/DataSource.h"

#include "engine/Dataset.h"

#include <algorithm>

namespace woning::engine {

DataSource::DataSource(std::string name, Dataset* dataset) : name_(std::move(name)), dataset_(dataset) {
    if (dataset_) dataset_->attach(this);
}

DataSource::~DataSource() {
    // A copy, because an observer may answer by calling removeObserver, which would invalidate the
    // loop.
    auto observers = observers_;
    for (auto* observer : observers) observer->dataSourceDestroyed(*this);
    if (dataset_) dataset_->detach(this);
}

void DataSource::setDataset(Dataset* dataset) {
    if (dataset == dataset_) return;
    // A dataset being destroyed calls this with null after emptying its own list, so detach then
    // finds nothing.
    if (dataset_) dataset_->detach(this);
    dataset_ = dataset;
    if (dataset_) dataset_->attach(this);
    notifyStateChanged();
    notifyDataChanged(nullptr);
}

void DataSource::addObserver(DataSourceObserver* observer) {
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void DataSource::removeObserver(DataSourceObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

namespace {

// Walks a copy of the observers, so that an observer may add or remove observers (itself
// included) while it is told; one removed meanwhile is not told any more.
template <typename Call>
void forEachObserver(const std::vector<DataSourceObserver*>& observers, Call call) {
    auto snapshot = observers;
    for (auto* observer : snapshot)
        if (std::find(observers.begin(), observers.end(), observer) != observers.end()) call(*observer);
}

}  // namespace

void DataSource::notifyStateChanged() {
    if (onStateChange) onStateChange(*this);
    forEachObserver(observers_, [](DataSourceObserver& o) { o.stateChanged(); });
}

void DataSource::notifyDataChanged(const Field* field) {
    if (onDataChange) onDataChange(*this, field);
    forEachObserver(observers_, [field](DataSourceObserver& o) { o.dataChanged(field); });
}

// A refusal thrown by an observer ends the loop and leaves Dataset::post before anything is
// written.
void DataSource::notifyUpdateRecord() {
    forEachObserver(observers_, [](DataSourceObserver& o) { o.updateRecord(); });
}

void DataSource::notifyCheckBrowseMode() {
    forEachObserver(observers_, [](DataSourceObserver& o) { o.checkBrowseMode(); });
}

}  // namespace woning::engine
