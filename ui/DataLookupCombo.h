#pragma once

#include "ui/FieldLink.h"
#include "ui/QueuedOnce.h"

#include <QComboBox>

#include <string>

namespace woning::ui {

// The drop-down lookup list: offers the key values of a list source's rows and shows, and sets,
// the bound field of the data source. Choosing a value starts an edit of the data source's dataset
// when that source allows it (the choice is undone when it may not); the list's own dataset is
// only read, never put into edit. A value that is not among the rows shows as empty.
//
// The list follows its source's rows once per burst of notifications: it is read again when
// control returns to the event loop, or earlier when the user reaches for the list (a key, a
// click, the wheel, the popup) or code asks (catchUp). Until then the shown value waits for it.
class DataLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DataLookupCombo(QWidget* parent = nullptr);

    void bind(engine::DataSource* source, std::string fieldName, engine::DataSource* listSource, std::string listField);
    engine::DataSource* dataSource() const { return link_.source(); }
    engine::DataSource* listSource() const { return list_.source(); }
    engine::Field* field() const { return link_.field(); }

    // Reads the list again now, when a change of its rows is still waiting; nothing otherwise.
    void catchUp();

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void listChanged(bool rowsMayDiffer);
    void fillList(bool always);
    // A notification of the field's dataset: shows the value now when the record is in memory,
    // else once the notification is over.
    void fieldValueChanged();
    void showFieldValue();
    void choose(int index);

    FieldLink link_;
    FieldLink list_;
    bool showing_ = false;
    bool listOutOfDate_ = false;
    QueuedOnce showLater_{*this, [this] { showFieldValue(); }};
    bool refillAlways_ = false;
    QueuedOnce catchUpLater_{*this, [this] { catchUp(); }};
};

}  // namespace woning::ui
