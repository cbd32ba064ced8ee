#pragma once

#include <QChar>

namespace woning::ui {

// The key filters of the input edits, applied to a typed character before the edit takes it. A
// refused character comes back as the null character (the key is discarded).
// Whole numbers: backspace, '%', an apostrophe, '-' and the digits pass; everything else ('E' and
// 'e', letters, Enter, Tab, control characters) is refused.
QChar wholeNumberKeyFilter(QChar typed);
// Amounts: as whole numbers, and also ',' and '.'.
QChar amountKeyFilter(QChar typed);

}  // namespace woning::ui
