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

// The key filter of an amount of money typed in whole euros (a control with the whole-number
// filter that holds an amount): the whole-number key filter, except that a decimal comma ends the
// whole euros. The comma passes once, at the end of the control's text; a character typed after
// it (the cents) is discarded, backspace excepted. So "9800,50" and
// "9.800,50" (the thousands dots are discarded as before) read as 9800: the return takes whole
// euros. The text is that of the control the key is typed into: a data edit, or a grid's open
// cell editor (a grid whose editor is closed opens it with its whole text selected, which the
// key replaces).
void wholeEuroKeyFilter(QWidget* control, QChar& key);

// The initial-capital key filter, for the control whose key it is (a grid's cell editor counts as
// its grid): when it is a grid whose cell editor exists and the start of the editor's selection
// (its caret when nothing is selected) is at position 0, the key becomes the first character of its locale-aware upper-case
// form; otherwise, and for every other control, it stays as it is. A freshly opened cell editor
// selects its whole text, so the first character typed into it is capitalised.
void initialCapitalKeyFilter(QWidget* control, QChar& key);

}  // namespace woning::ui
