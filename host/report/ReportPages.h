#pragma once

#include <vector>

namespace woning::host {

// One piece of a document in the order it is printed: a title, a heading, a paragraph, one table
// row. Heights and spaces are in the page's units.
struct LayoutPiece {
    double height = 0;
    double spaceBefore = 0;     // dropped at the top of a page
    bool keepWithNext = false;  // a heading, a table's header: never the last piece of a page
    int repeatHeader = -1;      // a table row: the index of its table's header, repeated at the top
                                // of every page the table continues on
};

struct PlacedPiece {
    int piece = 0;
    double top = 0;
};

// Lays the pieces out on pages of the given height: each piece goes on the current page when it
// fits together with the pieces it is kept with, else it starts a new page, where its table's
// header is placed first. A piece taller than a page gets a page of its own. Every page holds at
// least one piece; no pieces give no pages.
std::vector<std::vector<PlacedPiece>> paginate(const std::vector<LayoutPiece>& pieces, double pageHeight);

}  // namespace woning::host
