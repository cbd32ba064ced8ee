#pragma once

#include <string>
#include <vector>

namespace woning::host {

// A printable document as plain texts, already formatted: what the report says, without how it
// is drawn. The PDF writer lays it out on pages.

enum class RowStyle { Normal, Group, Total };

struct ReportColumn {
    std::string title;
    double width = 1;  // share of the text width, relative to the other columns
    bool alignRight = false;
};

struct ReportRow {
    std::vector<std::string> cells;  // a Group row has one cell, spanning the table
    RowStyle style = RowStyle::Normal;
};

// A table whose header is repeated on every page it continues on.
struct ReportTable {
    std::vector<ReportColumn> columns;
    std::vector<ReportRow> rows;
};

enum class BlockKind { Heading, Paragraph, Table };

struct ReportBlock {
    BlockKind kind = BlockKind::Paragraph;
    std::string text;   // Heading, Paragraph
    ReportTable table;  // Table
};

struct ReportDocument {
    std::string title;
    std::vector<ReportBlock> blocks;
    std::string footer;  // on every page, beside "Pagina n van N"
};

}  // namespace woning::host
