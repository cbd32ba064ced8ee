#include "ui/DataEdit.h"

#include "engine/Errors.h"
#include "engine/Field.h"
#include "ui/FieldLength.h"
#include "ui/FieldText.h"
#include "ui/Guard.h"
#include "ui/KeyChars.h"
#include "ui/TypedCharacter.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace woning::ui {

DataEdit::DataEdit(QWidget* parent)
    : QLineEdit(parent),
      link_({.stateChanged = [this] { fieldValueChanged(); },
             .dataChanged = [this] { fieldValueChanged(); },
             .updateRecord = [this] { updateRecord(); },
             .anyFieldChanged = {}}) {
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    connect(this, &QLineEdit::textEdited, this, [this] { modified_ = true; });
    connect(this, &QLineEdit::textChanged, this, [this] {
        guarded(this, [this] {
            if (onChange) onChange(this);
        });
    });
}

void DataEdit::bind(engine::DataSource* source, std::string fieldName) { link_.bind(source, std::move(fieldName)); }

void DataEdit::setColors(const QColor& background, const QColor& text) {
    QPalette p = palette();
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Text, text);
    setPalette(p);
}

QColor DataEdit::backgroundColor() const { return palette().color(QPalette::Base); }
QColor DataEdit::textColor() const { return palette().color(QPalette::Text); }

void DataEdit::setBorderless(bool borderless) {
    setFrame(!borderless);
    if (borderless) setTextMargins(0, 0, 0, 0);
}

void DataEdit::fieldValueChanged() {
    if (link_.recordAtHand()) {
        showFieldValue();
        return;
    }
    // Rows not read yet are read once the notification is over: reading them is a statement that
    // can fail, and it computes the calculated fields, which may report a failure of their own.
    showLater_.request();
}

void DataEdit::showFieldValue() {
    // Runs inside dataset notifications, which must not throw.
    try {
        engine::Field* f = link_.field();
        QString shown;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        limitToField(*this, f);
        if (f) {
            const bool editing = focused_ && link_.canModify();
            shown = QString::fromStdString(editing ? f->editText() : f->displayText());
            if (!focused_) alignment = toQtAlignment(f->def().alignment);
        }
        modified_ = false;
        setAlignment(alignment);
        if (shown != text()) setText(shown);
    } catch (...) {
        setText(QString());
        reportLater(this, std::current_exception());
    }
}

void DataEdit::reset() {
    showFieldValue();
    selectAll();
}

void DataEdit::updateRecord() {
    if (!modified_) return;
    engine::Field* f = link_.field();
    if (!f) return;
    f->setText(text().toStdString());
    modified_ = false;
}

void DataEdit::keyPressEvent(QKeyEvent* event) {
    if (!guarded(this, [&] { handleKey(event); })) event->accept();
}

void DataEdit::handleKey(QKeyEvent* event) {
    int key = event->key();
    if (onKeyDown) {
        onKeyDown(this, key, event->modifiers());
        if (key == 0) {
            event->accept();
            return;
        }
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if ((key == Qt::Key_Delete || (key == Qt::Key_Insert && shift)) && !link_.edit()) {
        event->accept();
        return;
    }
    QChar ch = typedCharacter(key, event->text());
    if (ch.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar typed = ch;
    if (onKeyPress) {
        onKeyPress(this, ch);
        if (ch.isNull()) {
            event->accept();
            return;
        }
    }
    if (keychar::is(ch, keychar::Escape)) {
        reset();
        event->accept();
        return;
    }
    if (!acceptTypedCharacter(link_, link_.field(), ch)) {
        event->accept();
        return;
    }
    if (ch == typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent replaced(event->type(), 0, event->modifiers(), QString(ch));
    QLineEdit::keyPressEvent(&replaced);
    event->setAccepted(replaced.isAccepted());
}

void DataEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty()) {
        bool allowed = false;
        guarded(this, [&] { allowed = link_.edit(); });
        if (!allowed) return;
    }
    QLineEdit::inputMethodEvent(event);
}

void DataEdit::focusInEvent(QFocusEvent* event) {
    FocusDispatcher::of(*this);
    QLineEdit::focusInEvent(event);
    if (focused_) return;
    focused_ = true;
    showFieldValue();
    selectAll();
}

void DataEdit::focusOutEvent(QFocusEvent* event) {
    // Focus lent to a message box or a popup comes back here; the edit stays the window's control.
    QLineEdit::focusOutEvent(event);
}

void DataEdit::controlEntered() {
    if (!focused_) {
        focused_ = true;
        showFieldValue();
        selectAll();
    }
    guarded(this, [this] {
        if (onEnter) onEnter(this);
    });
}

void DataEdit::controlExited() {
    std::exception_ptr refused;
    try {
        updateRecord();
    } catch (const engine::SilentStop&) {
        return;
    } catch (...) {
        refused = std::current_exception();
    }
    if (refused) {
        // As the toolkit's edit does: the focus comes back to the text that could not be taken
        // before the error is handled, so the error handling sees this edit as the focused one,
        // the typed text stays, and the exit event is not raised.
        setFocus(Qt::OtherFocusReason);
        selectAll();
        guarded(this, [&] { std::rethrow_exception(refused); });
        return;
    }
    focused_ = false;
    showFieldValue();
    guarded(this, [this] {
        if (onExit) onExit(this);
    });
}

}  // namespace woning::ui
