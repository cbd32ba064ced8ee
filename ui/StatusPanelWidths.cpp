/*
 * Gives the first three panels of each bar a share of the window width: 1280 yields 160, 426 and
 * 182.
 */
#include "ui/StatusPanelWidths.h"

#include "ui/StatusBar.h"

namespace woning::ui {

void sizeStatusPanels(std::span<StatusBar* const> bars, int windowWidth, data::Dialogs& dialogs) {
    for (StatusBar* bar : bars) {
        try {
            bar->setPanelWidth(0, windowWidth / 8);
            bar->setPanelWidth(1, windowWidth / 3);
            bar->setPanelWidth(2, windowWidth / 7);
        } catch (...) {
            // Widths set before the throw stay: a bar with two panels keeps both new ones.
            dialogs.warning("Fout: Statusbarvakjes");
        }
    }
}

}  // namespace woning::ui
