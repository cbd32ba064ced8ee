#pragma once

#include <functional>
#include <string>
#include <vector>

namespace woning::engine {

class Dataset;
class DataSource;
class Field;

// What a data-aware control hears from its data source. All calls come on the UI thread from
// inside dataset operations; an observer must not throw.
class DataSourceObserver {
public:
    virtual ~DataSourceObserver() = default;
    // The dataset's state changed (browse, edit, insert, inactive, ...).
    virtual void stateChanged() {}
    // A field of the current record changed (field set), or the whole record/row set changed
    // (field null: scrolling, refresh, open, post).
    virtual void dataChanged(const Field* field) { (void)field; }
    // A post is about to happen: hand over any pending text now (may throw to refuse the post).
    virtual void updateRecord() {}
    // The dataset is about to move, refresh or start a row: a dataset linked to it as its detail
    // ends its own pending edit now (may throw, which stops the move).
    virtual void checkBrowseMode() {}
    // The data source is being destroyed; the observer must forget it.
    virtual void dataSourceDestroyed(DataSource& source) { (void)source; }
};

// Connects controls to a dataset. The module's own handler of state changes hangs on
// onStateChange; controls register as observers.
class DataSource {
public:
    DataSource(std::string name, Dataset* dataset);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    const std::string& name() const { return name_; }
    Dataset* dataset() const { return dataset_; }
    void setDataset(Dataset* dataset);

    // When true, a control's typing starts an edit of the dataset by itself; false for a source
    // whose controls must never start an edit (the country codes).
    bool autoEdit = true;

    std::function<void(DataSource&)> onStateChange;
    std::function<void(DataSource&, const Field*)> onDataChange;

    void addObserver(DataSourceObserver* observer);
    void removeObserver(DataSourceObserver* observer);

    // Called by the dataset.
    void notifyStateChanged();
    void notifyDataChanged(const Field* field);
    void notifyUpdateRecord();
    void notifyCheckBrowseMode();

private:
    std::string name_;
    Dataset* dataset_;
    std::vector<DataSourceObserver*> observers_;
};

}  // namespace woning::engine
