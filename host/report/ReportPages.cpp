/*
 * Splits measured pieces into pages in one forward pass, looking ahead over keep-with-next chains
 * only to decide whether a piece must start a new page.
 */
#include "host/report/ReportPages.h"

#include <cstddef>

namespace woning::host {

namespace {

// The height that must fit below y for piece i: itself and every piece it is kept with.
double keptHeight(const std::vector<LayoutPiece>& pieces, std::size_t i, bool atTop) {
    double height = (atTop ? 0 : pieces[i].spaceBefore) + pieces[i].height;
    while (pieces[i].keepWithNext && i + 1 < pieces.size()) {
        ++i;
        height += pieces[i].spaceBefore + pieces[i].height;
    }
    return height;
}

}  // namespace

std::vector<std::vector<PlacedPiece>> paginate(const std::vector<LayoutPiece>& pieces, double pageHeight) {
    std::vector<std::vector<PlacedPiece>> pages;
    double y = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const LayoutPiece& piece = pieces[i];
        // Once a page is open, a break needs y above 0, so an oversized piece at the top is placed
        // there instead of leaving an empty page. With pageHeight 100 and y 80, a heading of 10
        // after a space of 5, kept with a row of 15, would reach 110 and moves.
        const bool startPage = pages.empty() || (y > 0 && y + keptHeight(pieces, i, false) > pageHeight);
        if (startPage) {
            pages.emplace_back();
            y = 0;
            if (piece.repeatHeader >= 0 && static_cast<std::size_t>(piece.repeatHeader) != i) {
                pages.back().push_back({piece.repeatHeader, 0});
                y = pieces[static_cast<std::size_t>(piece.repeatHeader)].height;
            }
        }
        if (y > 0) y += piece.spaceBefore;
        pages.back().push_back({static_cast<int>(i), y});
        y += piece.height;
    }
    return pages;
}

}  // namespace woning::host
