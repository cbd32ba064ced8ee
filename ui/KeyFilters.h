#pragma once

#include <QChar>

class QWidget;

namespace woning::ui {

// The whole-number key filter, applied to a typed character before a control takes it: only
// backspace, '%', an apostrophe, '-' and the digits pass; every other character ('E' and 'e',
// Enter and Tab included) becomes the null character.
void wholeNumberKeyFilter(QChar& key);

// The amount key filter: the whole-number key filter that also lets ',' and '.' pass.
void amountKeyFilter(QChar& key);

// The initial-capital key filter, for the control whose key it is (a grid's cell editor counts as
// its grid): when it is a grid whose cell editor exists and the start of the editor's selection
// (its caret when nothing is selected) is at position 0, the key becomes the first character of its locale-aware upper-case
// form; otherwise, and for every other control, it stays as it is. A freshly opened cell editor
// selects its whole text, so the first character typed into it is capitalised.
void initialCapitalKeyFilter(QWidget* control, QChar& key);

}  // namespace woning::ui
