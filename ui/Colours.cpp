/*
 * Turns a declared colour into a QColor, by its own RGB value or a fixed table.
 */
#include "ui/Colours.h"

namespace woning::ui {

QColor toQColor(Colour colour) {
    // Tested first: clDefault lacks the system flag, so the next line would mask it to 0xFFFFFF,
    // white.
    if (colour == clDefault) return {};
    if ((colour & clSystemFlag) == 0) return QColor::fromRgb(colour & 0xFFFFFF);
    switch (colour) {
    case clHighlight: return QColor(0x33, 0x99, 0xFF);
    case clInactiveCaption: return QColor(0xBF, 0xCD, 0xDB);
    case clWindow: return QColor(0xFF, 0xFF, 0xFF);
    case clBtnFace: return QColor(0xF0, 0xF0, 0xF0);
    case clBtnShadow: return QColor(0xA0, 0xA0, 0xA0);
    case clBtnHighlight: return QColor(0xFF, 0xFF, 0xFF);
    case clMenuText:
    case clWindowText:
    case clBtnText:
    default: return QColor(0, 0, 0);
    }
}

}  // namespace woning::ui
