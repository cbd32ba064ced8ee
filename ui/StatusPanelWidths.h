#pragma once

#include "data/Dialogs.h"

#include <span>

namespace woning::ui {

class StatusBar;

// Sizes panels 0, 1 and 2 of every bar, in the order given, to the window width div 8, div 3 and
// div 7; panel 3 keeps its width. Each bar is guarded on its own: one that cannot take the widths
// (it has too few panels) gets the warning "Fout: Statusbarvakjes", and the next bar is sized all
// the same.
void sizeStatusPanels(std::span<StatusBar* const> bars, int windowWidth, data::Dialogs& dialogs);

}  // namespace woning::ui
