/*
 * Computes grid column widths in whole pixels. The two functions share no state: one derives
 * widths from shares, the other shifts existing widths by an equal amount.
 */
#include "ui/GridColumnLayout.h"

#include <numeric>

namespace woning::ui {

namespace {

int shareOf(int width, int hundredths) {
    // The product is 64 bits wide so that it cannot overflow. Width 333 at 25 hundredths gives
    // 8325, so 83 with a rest, rounded to 84.
    const long long product = static_cast<long long>(width) * hundredths;
    const long long whole = product / 100;
    if (product % 100 == 0) return static_cast<int>(whole);
    return static_cast<int>(product >= 0 ? whole + 1 : whole - 1);
}

}  // namespace

std::vector<int> shareColumns(int width, const GridShares& shares) {
    std::vector<int> columns;
    columns.reserve(shares.hundredths.size());
    long long others = 0;
    for (std::size_t i = 0; i < shares.hundredths.size(); ++i) {
        columns.push_back(shareOf(width, shares.hundredths[i]));
        if (i != shares.remainder) others += columns.back();
    }
    // Width 101 with shares 33, 33 and 34 gives 34 and 34, leaving 33 for the last.
    if (shares.remainder < columns.size()) columns[shares.remainder] = static_cast<int>(width - others);
    return columns;
}

void fitToClient(std::vector<int>& widths, int usable) {
    const int n = static_cast<int>(widths.size());
    if (n == 0) return;
    const long long total = std::accumulate(widths.begin(), widths.end(), 0LL);
    if (usable > total) {
        const int wider = static_cast<int>((usable - total) / n);
        for (int& w : widths) w += wider;
    } else if (usable < total) {
        // Adding n - 1 rounds up, so the sum never stays above usable: 100 to 90 over 3 columns
        // takes 4 each, giving 88.
        const int narrower = static_cast<int>((total - usable + n - 1) / n);
        for (int& w : widths) w -= narrower;
    }
}

}  // namespace woning::ui
