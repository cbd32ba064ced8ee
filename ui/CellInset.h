#pragma once

class QFont;

namespace woning::ui {

// The blank a grid keeps between a cell's text and each of its side edges, titles included: two
// pixels for the design's 11-pixel font, growing with the font as the window is scaled, so that a
// right-aligned value never runs into the left-aligned text of the next column.
int cellTextInset(const QFont& font);

}  // namespace woning::ui
