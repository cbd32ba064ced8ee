/*
 * Filters typed characters one at a time by rewriting the character in place, where null means
 * discarded. The amount and whole-euro filters settle their separators first and leave the rest to
 * the whole-number filter. The whole-euro and initial-capital filters also look at where in the
 * text the key will land.
 */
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

namespace {

// The text left and right of where a key typed into the control goes: a selection is replaced.
struct TypingPlace {
    QString before;
    QString after;
};

TypingPlace typingPlace(QWidget* control) {
    const QLineEdit* edit = qobject_cast<QLineEdit*>(control);
    // A grid with its editor closed gives two empty sides, so a comma passes there.
    if (auto* grid = qobject_cast<DataGrid*>(control)) edit = grid->editorMode() ? grid->cellEditor() : nullptr;
    if (!edit) return {};
    const QString text = edit->text();
    if (!edit->hasSelectedText()) return {text.left(edit->cursorPosition()), text.mid(edit->cursorPosition())};
    const int start = edit->selectionStart();
    // With ",5" selected in "12,50", start is 2: before is "12" and after is "0", so the selected
    // comma no longer counts.
    return {text.left(start), text.mid(start + static_cast<int>(edit->selectedText().size()))};
}

}  // namespace

void wholeEuroKeyFilter(QWidget* control, QChar& key) {
    const char16_t c = key.unicode();
    // Tested before the comma rule, or the cents could not be erased.
    if (c == keychar::Backspace) return;
    const TypingPlace place = typingPlace(control);
    const QChar comma(u',');
    if (place.before.contains(comma)) {
        key = QChar(keychar::Null);
        return;
    }
    // Typed before other text, a comma would turn digits already typed into cents.
    if (key == comma) {
        if (!place.after.isEmpty()) key = QChar(keychar::Null);
        return;
    }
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
    // Upper-casing can lengthen the text ("ß" gives "SS"); a key holds one character, so the first
    // is kept.
    if (!upper.isEmpty()) key = upper.front();
}

}  // namespace woning::ui
