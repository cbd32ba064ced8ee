#pragma once

#include <string>

#include <QComboBox>

#include "ui/FieldLink.h"

namespace woning::ui {

// The drop-down lookup list: offers the key values of a list source's rows and shows, and sets,
// the bound field of the data source. Choosing a value starts an edit of the data source's dataset
// when that source allows it (the choice is undone when it may not); the list's own dataset is
// only read, never put into edit. A value that is not among the rows shows as empty.
class DataLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DataLookupCombo(QWidget* parent = nullptr);

    void bind(engine::DataSource* source, std::string fieldName, engine::DataSource* listSource,
              std::string listField);
    engine::DataSource* dataSource() const { return link_.source(); }
    engine::DataSource* listSource() const { return list_.source(); }
    engine::Field* field() const { return link_.field(); }

private:
    void fillList(bool always);
    void showFieldValue();
    void choose(int index);

    FieldLink link_;
    FieldLink list_;
    bool showing_ = false;
};

}  // namespace woning::ui
