/*
 * Derives the inset from the font's pixel size, resolved through QFontInfo when the font is sized
 * in points; 22 pixels give 4.
 */
#include "ui/CellInset.h"

#include <QFont>
#include <QFontInfo>
#include <QtGlobal>

namespace woning::ui {

int cellTextInset(const QFont& font) {
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    return qMax(2, qRound(2.0 * pixels / 11.0));
}

}  // namespace woning::ui
