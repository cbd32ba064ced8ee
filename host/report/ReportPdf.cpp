/*
 * Turns a finished report document into an A4 PDF that appears at its path only when it is
 * complete. Each title, heading, paragraph and table row is first measured and becomes a piece
 * with a height and, at the same index, a stored step that can draw it at a given top. paginate
 * then divides the pieces over pages, and only after that do the steps run, so every footer can
 * name the total number of pages. Measuring and drawing use the same writer and fonts. The steps
 * share one painter, and those that colour the pen set it back to black for the next.
 */
#include "host/report/ReportPdf.h"

#include "host/report/ReportPages.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QString>

#include <functional>
#include <numeric>

namespace woning::host {

namespace {

// Units per inch. The margins below leave 170 by 266 mm of an A4 page, which is about 2008 by 3142
// units.
constexpr int Resolution = 300;
constexpr double MarginLeftMm = 20, MarginTopMm = 17, MarginRightMm = 20, MarginBottomMm = 14;

// Millimetres to the writer's units: mm(1.2) is 1.2 * 300 / 25.4, about 14.2.
double mm(double millimetres) { return millimetres * Resolution / 25.4; }

QString text(const std::string& s) { return QString::fromStdString(s); }

// DejaVu Sans from Debian's fonts-dejavu-core, added to the application so that the report never
// depends on what fontconfig would pick; its licence allows embedding.
QString reportFamily() {
    // Formed once, at the first call, and kept for the whole process. Qt's font database needs a
    // QGuiApplication, so one must exist before the first report is made.
    static const QString family = [] {
        QString found;
        for (const char* file : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            // A file that cannot be loaded gives a negative id and is passed over. The family is
            // taken from the first file that gives one, but the loop goes on so that the bold face
            // is registered as well.
            if (id >= 0 && found.isEmpty()) found = QFontDatabase::applicationFontFamilies(id).value(0);
        }
        // With neither file loaded the family is asked for by name, and Qt resolves it from the
        // fonts the system has.
        return found.isEmpty() ? QStringLiteral("DejaVu Sans") : found;
    }();
    return family;
}

QFont font(double points, bool bold = false) {
    QFont f(reportFamily());
    f.setPointSizeF(points);
    f.setBold(bold);
    // Letter spacing, however small, keeps Qt from joining "fl" and "fi" into ligatures, so that
    // text copied or extracted from the report reads as it was written ("aflossing").
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.05);
    return f;
}

// Lays out the document once to measure it, then paints the pages it was split into.
class ReportPainter {
public:
    // The writer's resolution and page layout must be set before this runs, as the width and every
    // measurement are taken from it here. The stored steps hold this object's address, so it may
    // not be copied or moved and then painted from.
    ReportPainter(const ReportDocument& document, QPdfWriter& writer)
        : document_(document),
          writer_(writer),
          width_(writer.width()),
          body_(font(9)),
          bold_(font(9, true)),
          heading_(font(11.5, true)),
          title_(font(15, true)),
          small_(font(7.5)) {
        // Must come before build(): addTable compares a table with half the height that the footer
        // leaves.
        footerHeight_ = QFontMetricsF(small_, &writer_).height() + mm(3);
        build();
    }

    // The title is always a piece, so there is at least one page, even for a document without
    // blocks.
    void paint(QPainter& painter) {
        const double pageHeight = writer_.height() - footerHeight_;
        const auto pages = paginate(pieces_, pageHeight);
        for (std::size_t page = 0; page < pages.size(); ++page) {
            // The painter's begin has already opened the first page, so only later pages are asked
            // for.
            if (page > 0) writer_.newPage();
            for (const PlacedPiece& placed : pages[page])
                painters_[static_cast<std::size_t>(placed.piece)](painter, placed.top);
            paintFooter(painter, static_cast<int>(page) + 1, static_cast<int>(pages.size()));
        }
    }

private:
    using PaintStep = std::function<void(QPainter&, double)>;

    // The one place where both lists grow, which keeps their indexes equal. A table's header is
    // drawn again on each page the table continues on, so a step may run several times and must
    // leave its captured values as they are.
    void add(LayoutPiece piece, PaintStep step) {
        pieces_.push_back(piece);
        painters_.push_back(std::move(step));
    }

    // The rectangle is far taller than any text, so only the width limits it. Metrics are taken
    // for the writer because a point size depends on the resolution: 9 points is 9 / 72 * 300 =
    // 37.5 units here.
    double wrappedHeight(const QFont& f, const QString& s, double width) const {
        return QFontMetricsF(f, &writer_).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, s).height();
    }

    void build() {
        const QString title = text(document_.title);
        const double titleHeight = QFontMetricsF(title_, &writer_).height() + mm(2.5);
        // The line is drawn 1 mm above the bottom of the piece, within the 2.5 mm added to the
        // font's height. The piece is kept with the next, so the title does not stand alone.
        add({titleHeight, 0, true}, [this, title, titleHeight](QPainter& p, double y) {
            p.setFont(title_);
            p.drawText(QRectF(0, y, width_, titleHeight), Qt::AlignLeft | Qt::AlignTop, title);
            p.setPen(QPen(Qt::black, mm(0.35)));
            p.drawLine(QPointF(0, y + titleHeight - mm(1)), QPointF(width_, y + titleHeight - mm(1)));
        });
        for (const ReportBlock& block : document_.blocks) {
            switch (block.kind) {
            case BlockKind::Heading: addHeading(block.text); break;
            case BlockKind::Paragraph: addParagraph(block.text, body_); break;
            case BlockKind::Table: addTable(block.table); break;
            }
        }
    }

    void addHeading(const std::string& s) {
        const QString heading = text(s);
        const double height = QFontMetricsF(heading_, &writer_).height() + mm(1.2);
        // The 5 mm above a heading is space rather than height, so it falls away at the top of a
        // page. The pen goes back to black because paragraphs and table headers draw with the pen
        // as they find it.
        add({height, mm(5), true}, [this, heading, height](QPainter& p, double y) {
            p.setFont(heading_);
            p.setPen(QColor(0x00, 0x4a, 0x7a));
            p.drawText(QRectF(0, y, width_, height), Qt::AlignLeft | Qt::AlignTop, heading);
            p.setPen(Qt::black);
        });
    }

    void addParagraph(const std::string& s, const QFont& f) {
        const QString paragraph = text(s);
        const double height = wrappedHeight(f, paragraph, width_) + mm(1);
        // The font is captured by reference and used only when the page is painted, so f must be
        // one of the members; a temporary would be gone by then.
        add({height, mm(2)}, [this, paragraph, height, &f](QPainter& p, double y) {
            p.setFont(f);
            p.drawText(QRectF(0, y, width_, height), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, paragraph);
        });
    }

    // The columns' shares of the width, widened where a title or an amount would not fit on one
    // line (a word cannot wrap); the room comes from the widest text column.
    std::vector<double> columnWidths(const ReportTable& table, double total, double padX) const {
        std::vector<double> widths;
        for (const ReportColumn& c : table.columns) widths.push_back(width_ * c.width / total);
        const QFontMetricsF boldMetrics(bold_, &writer_);
        std::size_t widest = 0;
        // Column 0 stands until a wider left-aligned column is found, so of equal widths the
        // earlier is kept.
        for (std::size_t i = 0; i < widths.size(); ++i) {
            if (!table.columns[i].alignRight && widths[i] > widths[widest]) widest = i;
        }
        for (std::size_t i = 0; i < widths.size(); ++i) {
            if (i == widest) continue;
            // Bold is measured because titles and Total rows are set in it. Cells of left-aligned
            // columns are not measured, since they may wrap.
            double needed = boldMetrics.horizontalAdvance(text(table.columns[i].title));
            if (table.columns[i].alignRight)
                for (const ReportRow& row : table.rows)
                    if (row.style != RowStyle::Group && i < row.cells.size())
                        needed = std::max(needed, boldMetrics.horizontalAdvance(text(row.cells[i])));
            // Both paddings go off again when the cell is drawn; the extra half millimetre keeps
            // the cell wider than the text measured for it, so it need not wrap.
            needed += 2 * padX + mm(0.5);
            if (widths[i] < needed) {
                // What one column gains the widest loses, so the sum stays the text width. With
                // widths of 1200, 400 and 400, a second column that needs 450 gives 1150, 450 and
                // 400.
                widths[widest] -= needed - widths[i];
                widths[i] = needed;
            }
        }
        return widths;
    }

    void addTable(const ReportTable& table) {
        const double total = std::accumulate(table.columns.begin(), table.columns.end(), 0.0,
                                             [](double sum, const ReportColumn& c) { return sum + c.width; });
        const double padX = mm(1.2), padY = mm(0.7);
        const std::vector<double> widths = columnWidths(table, total, padX);
        std::vector<QRectF> columns;  // x and width of each column
        double x = 0;
        for (const double w : widths) {
            columns.emplace_back(x, 0, w, 0);
            x += w;
        }
        // Every cell wraps within its column: a long description or title takes more lines,
        // never the neighbour's room.
        const auto cellsHeight = [&](const std::vector<std::string>& cells, const QFont& f) {
            // Starting from one line's height gives a row with empty cells, or with none, the
            // height of a line.
            double h = QFontMetricsF(f, &writer_).height();
            for (std::size_t i = 0; i < cells.size() && i < columns.size(); ++i)
                h = std::max(h, wrappedHeight(f, text(cells[i]), columns[i].width() - 2 * padX));
            return h + 2 * padY;
        };
        // Runs after addTable has returned, so the column places and paddings are copied. The
        // table is held by reference and belongs to the document, which must therefore outlive the
        // painter. Cells beyond the last column are not drawn, and a row with fewer cells leaves
        // the rest blank.
        const auto paintCells = [this, columns, padX, padY, &table](QPainter& p, double y, double h,
                                                                    const std::vector<std::string>& cells) {
            for (std::size_t i = 0; i < cells.size() && i < columns.size(); ++i) {
                const QRectF cell(columns[i].x() + padX, y + padY, columns[i].width() - 2 * padX, h - 2 * padY);
                const int align =
                    (table.columns[i].alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::TextWordWrap;
                p.drawText(cell, align, text(cells[i]));
            }
        };

        // Index of the table's first piece: its header when it has one, else its first row.
        const std::size_t first = pieces_.size();
        int header = -1;
        const bool titled = std::any_of(table.columns.begin(), table.columns.end(),
                                        [](const ReportColumn& c) { return !c.title.empty(); });
        if (titled) {
            std::vector<std::string> titles;
            for (const ReportColumn& c : table.columns) titles.push_back(c.title);
            const double h = cellsHeight(titles, bold_);
            // Taken before add, so it is the index the header is about to get. A table without any
            // title keeps -1, and nothing is repeated for its rows.
            header = static_cast<int>(pieces_.size());
            add({h, mm(1.5), true}, [this, titles, h, paintCells](QPainter& p, double y) {
                p.setFont(bold_);
                p.fillRect(QRectF(0, y, width_, h), QColor(0xe4, 0xec, 0xf2));
                paintCells(p, y, h, titles);
            });
        }
        for (const ReportRow& row : table.rows) {
            const QFont& f = row.style == RowStyle::Normal ? body_ : bold_;
            if (row.style == RowStyle::Group) {
                const QString group = text(row.cells.empty() ? std::string() : row.cells[0]);
                const double h = wrappedHeight(f, group, width_ - 2 * padX) + 2 * padY + mm(1);
                // Kept with the next piece, so a group's name is not parted from the first row
                // under it at the end of a page.
                add({h, 0, true, header}, [this, group, h, padX, padY, &f](QPainter& p, double y) {
                    p.setFont(f);
                    p.drawText(QRectF(padX, y + mm(1) + padY, width_ - 2 * padX, h), Qt::AlignLeft | Qt::AlignTop,
                               group);
                });
                continue;
            }
            const double h = cellsHeight(row.cells, f);
            const bool totalRow = row.style == RowStyle::Total;
            add({h, 0, false, header}, [this, cells = row.cells, h, totalRow, paintCells, &f](QPainter& p, double y) {
                p.setFont(f);
                // A total has a black line above it, any other row a thin grey one below it.
                if (totalRow) {
                    p.setPen(QPen(Qt::black, mm(0.2)));
                    p.drawLine(QPointF(0, y), QPointF(width_, y));
                } else {
                    p.setPen(QPen(QColor(0xd0, 0xd0, 0xd0), mm(0.1)));
                    p.drawLine(QPointF(0, y + h), QPointF(width_, y + h));
                }
                p.setPen(Qt::black);
                paintCells(p, y, h, cells);
            });
        }
        // A table of up to half a page is not split: it moves to the next page whole.
        double height = 0;
        // The header counts as a piece here, the space before the table does not.
        for (std::size_t i = first; i < pieces_.size(); ++i) height += pieces_[i].height;
        if (height <= (writer_.height() - footerHeight_) / 2)
            for (std::size_t i = first; i + 1 < pieces_.size(); ++i) pieces_[i].keepWithNext = true;
    }

    void paintFooter(QPainter& p, int page, int pages) {
        // footerHeight_ is the font's height plus 3 mm. Those 3 mm lie above the text and hold the
        // line halfway, clear of the last piece on the page.
        const double top = writer_.height() - footerHeight_ + mm(3);
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), mm(0.1)));
        p.drawLine(QPointF(0, top - mm(1.5)), QPointF(width_, top - mm(1.5)));
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.setFont(small_);
        const QRectF area(0, top, width_, footerHeight_ - mm(3));
        const QString pageText = QStringLiteral("Pagina %1 van %2").arg(page).arg(pages);
        // A long client name (another program may store any length) gives way in its middle, so
        // the footer keeps its client number, the date and the page number apart.
        const QFontMetricsF metrics(small_, &writer_);
        // At least 5 mm stays free between the two texts, whatever the number of digits in the
        // page numbers.
        const double room = width_ - metrics.horizontalAdvance(pageText) - mm(5);
        p.drawText(area, Qt::AlignLeft | Qt::AlignTop,
                   metrics.elidedText(text(document_.footer), Qt::ElideMiddle, room));
        p.drawText(area, Qt::AlignRight | Qt::AlignTop, pageText);
        p.setPen(Qt::black);
    }

    // Both references must stay valid until paint has returned.
    const ReportDocument& document_;
    QPdfWriter& writer_;
    double width_;
    QFont body_, bold_, heading_, title_, small_;
    double footerHeight_ = 0;
    std::vector<LayoutPiece> pieces_;
    std::vector<PaintStep> painters_;
};

}  // namespace

// QSaveFile writes to a temporary file and replaces the target only in commit. When anything
// throws before that, the temporary file is dropped and a report already at the path stays as it
// was.
void writeReportPdf(const ReportDocument& document, const std::filesystem::path& file) {
    const QString name = QString::fromStdString(file.string());
    QSaveFile out(name);
    if (!out.open(QIODevice::WriteOnly))
        throw ReportWriteError("kan " + file.string() + " niet schrijven: " + out.errorString().toStdString());
    {
        // The inner block ends the painter and the writer before commit, so that the whole PDF has
        // been handed to the file by then. The layout is set before the painter begins, so it
        // holds from the first page on.
        QPdfWriter writer(&out);
        writer.setResolution(Resolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(MarginLeftMm, MarginTopMm, MarginRightMm, MarginBottomMm),
                                         QPageLayout::Millimeter));
        writer.setTitle(text(document.title));
        writer.setCreator(QStringLiteral("zurv-host"));
        QPainter painter;
        if (!painter.begin(&writer)) throw ReportWriteError("kan geen PDF maken in " + file.string());
        ReportPainter(document, writer).paint(painter);
        painter.end();
    }
    // A write that failed during painting also shows here, because QSaveFile remembers the error
    // and refuses to commit.
    if (!out.commit())
        throw ReportWriteError("kan " + file.string() + " niet schrijven: " + out.errorString().toStdString());
}

}  // namespace woning::host
