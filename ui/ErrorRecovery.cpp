#include "ui/ErrorRecovery.h"

#include "engine/Errors.h"
#include "engine/Field.h"
#include "ui/DataEdit.h"
#include "ui/DataGrid.h"
#include "ui/GridCellEditor.h"

#include <QApplication>

#include <typeinfo>

namespace woning::ui {

namespace {

const QColor refusedColor(0xFF, 0x00, 0x00);

bool isInputError(ErrorKind kind) { return kind == ErrorKind::InputMask || kind == ErrorKind::Conversion; }

// Steps of the grid's recovery; an error inside one skips the rest.
bool recoverGrid(DataGrid& grid) {
    try {
        GridCellEditor& editor = grid.editor();
        engine::Field* field = grid.selectedField();
        if (!editor.widget() || !field) return false;
        editor.widget()->clear();
        field->clear();
        editor.setColor(refusedColor);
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
    // Only the grid's own kind of cell editor counts, by its exact class.
    if (!widget || typeid(*widget) != typeid(GridInplaceEdit)) return nullptr;
    for (QWidget* p = widget->parentWidget(); p != nullptr; p = p->parentWidget()) {
        if (auto* grid = qobject_cast<DataGrid*>(p)) return grid->cellEditor() == widget ? grid : nullptr;
        if (p->isWindow()) break;
    }
    return nullptr;
}

void markCellEditorRefused(GridCellEditor& editor) {
    if (!editor.widget()) return;
    editor.widget()->clear();
    // The typed text is thrown away, not handed over: the field keeps its value.
    editor.setModified(false);
    editor.setColor(refusedColor);
}

Recovery inputErrorRecovery(std::exception_ptr error, QWidget& window) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != &window) return Recovery::NotHandled;
    const ErrorKind kind = errorKind(error);
    if (kind == ErrorKind::SilentStop) return Recovery::Handled;
    if (isInputError(kind)) {
        if (gridOfCellEditor(focus)) {
            markCellEditorRefused(gridOfCellEditor(focus)->editor());
            return Recovery::Handled;
        }
        if (auto* edit = qobject_cast<DataEdit*>(focus))
            return recoverDataEdit(*edit) ? Recovery::Handled : Recovery::NotHandled;
    }
    bool handled = false;
    // A storage failure keeps the grid's typed values: clearing them would make the failure look
    // like a refused value and lose what the user typed.
    if (kind != ErrorKind::Storage && typeid(*focus) == typeid(DataGrid))
        handled = recoverGrid(*static_cast<DataGrid*>(focus));
    if (kind == ErrorKind::Base || kind == ErrorKind::Storage) return Recovery::NotHandled;
    return handled ? Recovery::Handled : Recovery::NotHandled;
}

}  // namespace woning::ui
