#pragma once

class QWidget;

namespace woning::ui {

// Puts the text of every amount (a data edit) of a block on the baseline of the label beside it,
// the label whose rows it shares most. An amount's larger font, centred in its taller edit, would
// otherwise stand several pixels below its label's text, the more so the larger the window. Only
// the text moves, by the edit's text margins; the edits keep their places and sizes. Run it again
// whenever the fonts or the geometry change.
void alignAmountsWithLabels(QWidget& block);

}  // namespace woning::ui
