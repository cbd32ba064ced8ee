#include "ui/AmountBaselines.h"

#include "ui/DataEdit.h"
#include "ui/Label.h"

#include <QFontMetrics>

namespace woning::ui {

namespace {

// The label whose rows the edit shares most, left of it; null when none shares a row.
const Label* labelBeside(const QWidget& block, const QWidget& edit) {
    const Label* beside = nullptr;
    int shared = 0;
    for (const Label* label : block.findChildren<Label*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->x() >= edit.x()) continue;
        const int overlap = qMin(label->geometry().bottom(), edit.geometry().bottom()) -
                            qMax(label->geometry().top(), edit.geometry().top()) + 1;
        if (overlap > shared) {
            shared = overlap;
            beside = label;
        }
    }
    return beside;
}

}  // namespace

void alignAmountsWithLabels(QWidget& block) {
    for (DataEdit* edit : block.findChildren<DataEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
        const Label* label = labelBeside(block, *edit);
        if (!label) continue;
        // A label draws its caption from its top; a one-line edit centres its line in its height.
        const int labelBaseline = label->y() + QFontMetrics(label->paintFont(), label).ascent();
        const QFontMetrics amount(edit->font(), edit);
        const int editBaseline = edit->y() + (edit->height() - amount.height() + 1) / 2 + amount.ascent();
        const int shift = labelBaseline - editBaseline;
        const QMargins margins = edit->textMargins();
        // Equal and opposite at top and bottom: the centred line moves by the shift, no more.
        const QMargins moved(margins.left(), shift, margins.right(), -shift);
        if (moved != margins) edit->setTextMargins(moved);
    }
}

}  // namespace woning::ui
