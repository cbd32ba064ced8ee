#pragma once

#include <exception>

class QWidget;

namespace woning::ui {

class DataGrid;
class GridCellEditor;

enum class Recovery { Handled, NotHandled };

// What the window's error handling tells apart, each by its exact type: a refinement of a kind is
// not that kind.
enum class ErrorKind {
    InputMask,   // typed text does not complete its field's edit mask
    Conversion,  // typed text is no value of its field's kind (a date that does not exist)
    Storage,     // the table engine failed: a lock, I/O, a full disk, a constraint, a missing table
    Base,        // the module's own error, among them every refusal of a record rule
    SilentStop,  // ends an operation; never shown
    Other,       // anything else
};
ErrorKind errorKind(std::exception_ptr error);

// The input error recovery of a window, for an error no handler caught. By the control that has
// the focus in the window:
//   - none: not handled;
//   - a grid's cell editor (exactly the grid's own kind), for an input-mask or conversion error:
//     its text is thrown away (the field keeps its value) and it turns red; handled;
//   - a data edit of any kind, for those two errors: its field is cleared and it turns red;
//     handled (not handled when the field cannot be cleared);
//   - exactly a data grid, for any error but a storage failure: its cell editor's text and its
//     selected field are cleared and the editor turns red; handled when all three steps succeed.
// A base error and a storage failure are never handled: the standard error display shows them.
// A storage failure also clears nothing, whichever control has the focus, so the row keeps what
// was typed and the same action can be retried once the cause is gone.
Recovery inputErrorRecovery(std::exception_ptr error, QWidget& window);

// The grid whose cell editor this is, or null (also for an edit of any other class).
DataGrid* gridOfCellEditor(const QWidget* widget);

// Empties a grid's cell editor without handing the text over and paints it red: what the user
// typed there could not be taken. It turns yellow again at the grid's next key.
void markCellEditorRefused(GridCellEditor& editor);

}  // namespace woning::ui
