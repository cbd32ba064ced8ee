#pragma once

#include <QColor>
#include <QLineEdit>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>

class QFont;
class QKeyEvent;
class QWidget;

namespace woning::engine {
class Field;
}

namespace woning::ui {

// The widget of a grid's cell editor: a line edit of a class of its own, so that the error
// recovery can tell a grid's cell editor from every other edit by its exact class.
class GridInplaceEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
};

// A grid's one cell editor: created the first time it is needed and kept for the grid's life, a
// child of the grid's viewport that, while open, stands over the cell it edits. It loads a field's
// edit text and input mask, knows whether the user changed the text since, and gives the text back
// for the field. Every key that reaches the open editor goes first to the grid's handler (keys);
// the editor types what the handler leaves to it.
class GridCellEditor : public QObject {
    Q_OBJECT
public:
    // Returns true when it used the key up; false lets the editor type it.
    using KeyHandler = std::function<bool(QKeyEvent* event)>;

    // The editor's widget will be a child of viewport, named after the viewport's parent (the grid)
    // with "_InplaceEditor".
    GridCellEditor(QWidget& viewport, KeyHandler keys);

    // Null until the editor was first needed.
    GridInplaceEdit* widget() const { return edit_; }
    bool isOpen() const;
    bool hasFocus() const;

    // Creates the editor when needed, loads the field, selects its whole text, places it over cell,
    // shows it and gives it the focus.
    void open(const engine::Field* field, const QFont& font, const QRect& cell, Qt::Alignment alignment);
    // Hides the editor. When it has the focus, or will get it back when its window is active again,
    // the focus goes to focusBack first: a hidden focus widget would hand the focus on to the next
    // control, which a grid takes as a Tab.
    void close(QWidget& focusBack);
    // Shows the field's edit text (a null field: none) with its mask, aligned as its column;
    // unmodified.
    void load(const engine::Field* field, Qt::Alignment alignment);
    // Stands over cell; nothing while closed or for an empty rectangle.
    void place(const QRect& cell);
    // The rectangle the editor takes over a cell: inside it, clear of the line under the row.
    static QRect editorRect(const QRect& cell);

    // True when the user changed the text since it was loaded.
    bool modified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }
    // The text for the field, as the mask shows it when there is one.
    QString text() const;
    // True when the text holds no letter or digit (an empty date mask shows only its separators).
    bool blank() const;
    // Types a character, as if the user typed it, past the grid's handler.
    void type(QChar ch, Qt::KeyboardModifiers modifiers);

    QColor color() const;
    void setColor(const QColor& color);

    // Keys the editor leaves to its grid, as the classic in-place editor does: rows up and down,
    // Escape, Tab, Ctrl+Delete, and Left or Right at the edge of the text.
    bool leavesToGrid(const QKeyEvent& event) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ensure();

    QWidget& viewport_;
    KeyHandler keys_;
    GridInplaceEdit* edit_ = nullptr;
    bool modified_ = false;
    bool typing_ = false;
};

}  // namespace woning::ui
