#pragma once

#include "engine/DataSource.h"

namespace woning::engine {

class Dataset;
class Field;

namespace detail {

// A linked dataset's ear on its master's data source: a change of the master's state or of its
// link field makes the detail follow the master's current value, and a move of the master first
// lets the detail end its pending edit.
class DatasetLink : public DataSourceObserver {
public:
    explicit DatasetLink(Dataset& detail) : detail_(detail) {}
    void stateChanged() override;
    void dataChanged(const Field* field) override;
    void checkBrowseMode() override;
    void dataSourceDestroyed(DataSource&) override;

private:
    Dataset& detail_;
};

}  // namespace detail
}  // namespace woning::engine
