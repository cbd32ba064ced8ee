#pragma once

#include "ui/FormTable.h"

namespace woning::ui {

// The layout of TFrm_Hoofd as designed for a 634 x 425 client area: every control, its bounds,
// captions (trailing blanks belong to the text), fonts in pixel heights, colours, tab order and
// data binding; the grid columns, status panels and the main menu.
const form::Form& hoofdForm();

}  // namespace woning::ui
