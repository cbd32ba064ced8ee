#pragma once

#include "ui/ControlEvents.h"
#include "ui/FocusDispatcher.h"

#include <QPlainTextEdit>
#include <QStringList>

namespace woning::ui {

// The toolkit's multi-line text (an explanation area here): a sunken box of plain lines.
class Memo : public QPlainTextEdit, public FocusControl {
    Q_OBJECT
public:
    explicit Memo(QWidget* parent = nullptr);

    void setColors(const QColor& background, const QColor& text);
    // The lines shown; setLines replaces them all, addLine appends one.
    QStringList lines() const;
    void setLines(const QStringList& lines);
    void addLine(const QString& line);

    NotifyEvent onEnter;
    NotifyEvent onExit;
    void controlEntered() override;
    void controlExited() override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    // The text keeps the grids' inset from the area's edges, at every scale of the font.
    void changeEvent(QEvent* event) override;
};

}  // namespace woning::ui
