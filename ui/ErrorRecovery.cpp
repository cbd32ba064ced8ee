#include "ui/ErrorRecovery.h"

#include <typeinfo>

#include <QApplication>
#include <QLineEdit>

#include "data/engine/Errors.h"
#include "data/engine/Field.h"
#include "ui/DataEdit.h"
#include "ui/DataGrid.h"

namespace woning::ui {

namespace {

const QColor refusedColor(0xFF, 0x00, 0x00);

bool isInputError(ErrorKind kind) { return kind == ErrorKind::InputMask || kind == ErrorKind::Conversion; }

void paintRefused(QLineEdit& edit) {
    QPalette p = edit.palette();
    p.setColor(QPalette::Base, refusedColor);
    edit.setPalette(p);
}

// Steps of the grid's recovery; an error inside one skips the rest.
bool recoverGrid(DataGrid& grid) {
    try {
        QLineEdit* editor = grid.cellEditor();
        engine::Field* field = grid.selectedField();
        if (!editor || !field) return false;
        editor->clear();
        field->clear();
        paintRefused(*editor);
        return true;
    } catch (...) {
        return false;
    }
}

bool recoverDataEdit(DataEdit& edit) {
    try {
        engine::Field* field = edit.field();
        if (!field) return false;
        field->clear();
        edit.setColors(refusedColor, edit.textColor());
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

ErrorKind errorKind(std::exception_ptr error) {
    if (!error) return ErrorKind::Other;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        const std::type_info& type = typeid(e);
        if (type == typeid(engine::InputMaskError)) return ErrorKind::InputMask;
        if (type == typeid(engine::ConversionError)) return ErrorKind::Conversion;
        if (type == typeid(engine::ModuleError)) return ErrorKind::Base;
        // Every kind of engine failure is one, however refined: none of them may be swallowed.
        if (dynamic_cast<const engine::EngineError*>(&e)) return ErrorKind::Storage;
        if (dynamic_cast<const engine::SilentStop*>(&e)) return ErrorKind::SilentStop;
        return ErrorKind::Other;
    } catch (...) {
        return ErrorKind::Other;
    }
}

DataGrid* gridOfCellEditor(const QWidget* widget) {
    if (!widget) return nullptr;
    for (QWidget* p = widget->parentWidget(); p != nullptr; p = p->parentWidget()) {
        if (auto* grid = qobject_cast<DataGrid*>(p)) return grid->cellEditor() == widget ? grid : nullptr;
        if (p->isWindow()) break;
    }
    return nullptr;
}

void markCellEditorRefused(QLineEdit& editor) {
    editor.clear();
    paintRefused(editor);
}

Recovery inputErrorRecovery(std::exception_ptr error, QWidget& window) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != &window) return Recovery::NotHandled;
    const ErrorKind kind = errorKind(error);
    if (kind == ErrorKind::SilentStop) return Recovery::Handled;
    if (isInputError(kind)) {
        if (gridOfCellEditor(focus)) {
            markCellEditorRefused(*gridOfCellEditor(focus)->cellEditor());
            return Recovery::Handled;
        }
        if (auto* edit = qobject_cast<DataEdit*>(focus))
            return recoverDataEdit(*edit) ? Recovery::Handled : Recovery::NotHandled;
    }
    bool handled = false;
    // A storage failure keeps the grid's typed values: clearing them would make the failure look
    // like a refused value and lose what the user typed.
    if (kind != ErrorKind::Storage && typeid(*focus) == typeid(DataGrid)) handled = recoverGrid(*static_cast<DataGrid*>(focus));
    if (kind == ErrorKind::Base || kind == ErrorKind::Storage) return Recovery::NotHandled;
    return handled ? Recovery::Handled : Recovery::NotHandled;
}

}  // namespace woning::ui
