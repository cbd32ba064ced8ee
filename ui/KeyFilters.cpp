#include "ui/KeyFilters.h"

#include "ui/DataGrid.h"
#include "ui/KeyChars.h"

#include <QLineEdit>
#include <QLocale>
#include <QString>

namespace woning::ui {

void wholeNumberKeyFilter(QChar& key) {
    const char16_t c = key.unicode();
    const bool passes = c == keychar::Backspace || c == u'%' || c == u'\'' || c == u'-' || (c >= u'0' && c <= u'9');
    if (!passes) key = QChar(keychar::Null);
}

void amountKeyFilter(QChar& key) {
    if (key == u',' || key == u'.') return;
    wholeNumberKeyFilter(key);
}

void initialCapitalKeyFilter(QWidget* control, QChar& key) {
    auto* grid = qobject_cast<DataGrid*>(control);
    if (!grid) return;
    const QLineEdit* editor = grid->cellEditor();
    if (!editor) return;
    const int start = editor->hasSelectedText() ? editor->selectionStart() : editor->cursorPosition();
    if (start != 0) return;
    const QString upper = QLocale().toUpper(QString(key));
    if (!upper.isEmpty()) key = upper.front();
}

}  // namespace woning::ui
