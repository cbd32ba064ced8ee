#pragma once

#include "ui/ControlEvents.h"
#include "ui/FieldLink.h"
#include "ui/QueuedOnce.h"
#include "ui/FocusDispatcher.h"

#include <QLineEdit>

#include <string>

namespace woning::ui {

// The data edit: a one-line edit of one field. Unfocused it shows the field's display text,
// aligned as the field; focused (and editable) its edit text, left-aligned, selected. The first
// change typed starts an edit of the dataset when the data source allows it; a key that would
// change a field that may not be changed is refused. The typed text reaches the field when the
// focus leaves (an error keeps the focus here and goes to the window's error handling) and when
// the record is posted. Escape brings back the field's value. Any change of the field, by another
// control or by code, is shown at once and drops text not yet handed over.
//
// Key order: onKeyDown, then for a typed character onKeyPress (which may replace or discard it),
// then the field's character check, then the edit itself.
class DataEdit : public QLineEdit, public FocusControl {
    Q_OBJECT
public:
    explicit DataEdit(QWidget* parent = nullptr);

    void bind(engine::DataSource* source, std::string fieldName);
    FieldLink& link() { return link_; }
    const FieldLink& link() const { return link_; }
    engine::DataSource* dataSource() const { return link_.source(); }
    engine::Field* field() const { return link_.field(); }

    // Background and text colour.
    void setColors(const QColor& background, const QColor& text);
    QColor backgroundColor() const;
    QColor textColor() const;
    // A borderless edit draws no frame and takes its parent's background.
    void setBorderless(bool borderless);

    // True while typed text has not been handed to the field.
    bool isModified() const { return modified_; }
    // Hands typed text to the field now (what a post does); errors of the field reach the caller.
    void updateRecord();
    // Shows the field's value again, dropping typed text.
    void reset();

    KeyDownEvent onKeyDown;
    KeyPressEvent onKeyPress;
    NotifyEvent onChange;
    NotifyEvent onEnter;
    NotifyEvent onExit;

    void controlEntered() override;
    void controlExited() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // A dataset notification: shows the field's value now when the record is in memory, else once
    // the notification is over.
    void fieldValueChanged();
    void showFieldValue();
    void handleKey(QKeyEvent* event);

    FieldLink link_;
    bool modified_ = false;
    bool focused_ = false;
    bool showing_ = false;
    QueuedOnce showLater_{*this, [this] { showFieldValue(); }};
};

}  // namespace woning::ui
