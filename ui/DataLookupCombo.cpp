/*
 * Keeps a combo box in step with two links: list_ supplies the items and link_ the field whose
 * text is the current item. A notification from list_ only sets flags and requests catchUp, which
 * the popup, key, mouse and wheel handlers also call before Qt acts on the items. While
 * listOutOfDate_ is set showFieldValue does nothing, so a refill ends by calling it. A user's
 * choice goes the other way, through choose, which starts an edit and writes the item's text to
 * the field.
 */
#include "ui/DataLookupCombo.h"

#include "engine/Dataset.h"
#include "engine/Field.h"
#include "ui/Guard.h"

#include <QScopedValueRollback>

namespace woning::ui {

DataLookupCombo::DataLookupCombo(QWidget* parent)
    : QComboBox(parent),
      link_({.stateChanged = [this] { fieldValueChanged(); },
             .dataChanged = [this] { fieldValueChanged(); },
             .updateRecord = {},
             .anyFieldChanged = {}}),
      list_({.stateChanged = [this] { listChanged(true); },
             .dataChanged = [this] { listChanged(false); },
             .updateRecord = {},
             .anyFieldChanged = {}}) {
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QComboBox::activated, this, [this](int index) { guarded(this, [&] { choose(index); }); });
}

void DataLookupCombo::bind(engine::DataSource* source, std::string fieldName, engine::DataSource* listSource,
                           std::string listField) {
    // The list comes first: its callbacks set listOutOfDate_, so the callbacks of the second bind
    // do not look the value up among the previous source's items.
    list_.bind(listSource, std::move(listField));
    link_.bind(source, std::move(fieldName));
}

void DataLookupCombo::fieldValueChanged() {
    if (link_.recordAtHand()) {
        showFieldValue();
        return;
    }
    // Rows not read yet are read once the notification is over, as the list is.
    showLater_.request();
}

void DataLookupCombo::listChanged(bool rowsMayDiffer) {
    listOutOfDate_ = true;
    // Once one notification of a burst asks for a full refill, later ones that only report data
    // cannot withdraw it.
    refillAlways_ = refillAlways_ || rowsMayDiffer;
    catchUpLater_.request();
}

void DataLookupCombo::catchUp() {
    if (!listOutOfDate_) return;
    const bool always = refillAlways_;
    // Cleared before fillList, because showFieldValue at its end returns early while
    // listOutOfDate_ is set.
    listOutOfDate_ = false;
    refillAlways_ = false;
    fillList(always);
}

void DataLookupCombo::showPopup() {
    catchUp();
    QComboBox::showPopup();
}

void DataLookupCombo::keyPressEvent(QKeyEvent* event) {
    catchUp();
    QComboBox::keyPressEvent(event);
}

void DataLookupCombo::mousePressEvent(QMouseEvent* event) {
    catchUp();
    QComboBox::mousePressEvent(event);
}

void DataLookupCombo::wheelEvent(QWheelEvent* event) {
    catchUp();
    QComboBox::wheelEvent(event);
}

void DataLookupCombo::fillList(bool always) {
    try {
        engine::Dataset* ds = list_.dataset();
        engine::Field* key = list_.field();
        const int rows = ds && key ? ds->recordCount() : 0;
        // With always false the row count decides: 12 rows against 12 items keeps the items, 13
        // rows reads them all again.
        if (always || rows != count()) {
            // Complete before clear is called, so a row that throws halfway leaves the shown items
            // alone.
            QStringList items;
            items.reserve(rows);
            // Read by position, so the list's cursor stays where it is and its dataset is never edited.
            for (int row = 0; row < rows; ++row)
                items.push_back(QString::fromStdString(key->displayTextOf(ds->valueAt(row, *key))));
            const QScopedValueRollback showing(showing_, true);
            clear();
            addItems(items);
        }
    } catch (...) {
        // The list keeps the items it had.
        reportLater(this, std::current_exception());
    }
    showFieldValue();
}

void DataLookupCombo::showFieldValue() {
    // The value is looked up among the items; a list being read again shows it when it is read.
    if (listOutOfDate_) return;
    try {
        engine::Field* f = link_.field();
        const int index = f && !f->isNull() ? findText(QString::fromStdString(f->displayText())) : -1;
        const QScopedValueRollback showing(showing_, true);
        setCurrentIndex(index);
    } catch (...) {
        setCurrentIndex(-1);
        reportLater(this, std::current_exception());
    }
}

void DataLookupCombo::choose(int index) {
    if (showing_) return;
    engine::Field* f = link_.field();
    // The edit is tried last, so a missing field or index -1 does not start one.
    if (!f || index < 0 || !link_.edit()) {
        showFieldValue();
        return;
    }
    const std::string chosen = itemText(index).toStdString();
    try {
        if (f->displayText() != chosen) f->setText(chosen);
    } catch (...) {
        showFieldValue();
        throw;
    }
    showFieldValue();
}

}  // namespace woning::ui
