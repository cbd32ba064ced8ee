/*
 * Draws the grid's column titles from the header data of the model instead of leaving them to the
 * style. sizeHint() takes the row height from the title font, and paintSection() asks the model
 * for each section's colours, font, alignment and text, with system colours where the model gives
 * none.
 */
#include "ui/GridHeader.h"

#include "ui/CellInset.h"
#include "ui/Colours.h"
#include "ui/Label.h"
#include "ui/Panel.h"

#include <QPainter>

namespace woning::ui {

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setStretchLastSection(false);
    setSectionsMovable(false);
    setFocusPolicy(Qt::NoFocus);
    // A column can be dragged no narrower than this.
    setMinimumSectionSize(4);
}

QSize GridHeader::sizeHint() const {
    QSize hint = QHeaderView::sizeHint();
    QFont font = this->font();
    if (model() && model()->columnCount() > 0) {
        // The first column's font sets the height for the whole row, so a larger font in another
        // column would not make it taller. A font height of 15 gives 21 pixels.
        const QVariant titleFont = model()->headerData(0, Qt::Horizontal, Qt::FontRole);
        if (titleFont.canConvert<QFont>()) font = titleFont.value<QFont>();
    }
    hint.setHeight(QFontMetrics(font).height() + 6);
    return hint;
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!model()) return;
    const QVariant background = model()->headerData(logicalIndex, Qt::Horizontal, Qt::BackgroundRole);
    const QColor face = background.canConvert<QColor>() ? background.value<QColor>() : toQColor(clBtnFace);
    // Saved and restored so that one title's font and pen do not carry over to the next section.
    painter->save();
    QRect r = rect;
    painter->fillRect(r, face);
    drawBevel(*painter, r, form::Bevel::Raised, 1, face);
    const QVariant font = model()->headerData(logicalIndex, Qt::Horizontal, Qt::FontRole);
    // The font must be set before the inset is taken, since the inset is measured from the
    // painter's current font.
    if (font.canConvert<QFont>()) painter->setFont(font.value<QFont>());
    const int inset = cellTextInset(painter->font());
    const QVariant color = model()->headerData(logicalIndex, Qt::Horizontal, Qt::ForegroundRole);
    painter->setPen(color.canConvert<QColor>() ? color.value<QColor>() : toQColor(clWindowText));
    const auto alignment = model()->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
    drawFittedText(*painter, r.adjusted(inset, 0, -inset, 0),
                   model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString(),
                   alignment | Qt::TextSingleLine);
    painter->restore();
}

}  // namespace woning::ui
