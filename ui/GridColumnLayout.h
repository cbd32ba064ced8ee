#pragma once

#include <cstddef>
#include <vector>

namespace woning::ui {

// Column shares of a grid in hundredths of its width; the column at `remainder` takes what the
// others leave.
struct GridShares {
    std::vector<int> hundredths;
    std::size_t remainder = 0;
};

// The share step: every column the round away from zero of width x share (exact arithmetic),
// then the remainder column made width minus the other columns, so that they add up to width.
std::vector<int> shareColumns(int width, const GridShares& shares);

// Fit to the client: with T the sum of the widths and A the usable width, widens every column by
// (A - T) div n when A > T (the rest is not distributed) and narrows every column by (T - A) / n
// rounded up when A < T. Nothing for an empty list.
void fitToClient(std::vector<int>& widths, int usable);

}  // namespace woning::ui
