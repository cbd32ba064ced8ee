#pragma once

#include "ui/FormTable.h"

#include <QImage>
#include <QPixmap>
#include <QString>

namespace woning::ui {

// The pictures of the tool bar buttons, drawn by the module itself as small bitmaps: a blue euro
// sign on white (44 x 32), a waste bin filled with paper on olive (32 x 32), a pocket calculator
// with a cyan body, a yellow display and dark keys on silver (32 x 32, 16 colours).
QImage drawPicture(form::Picture picture);

// A bitmap as the toolkit shows it on a button: every pixel of the colour of its bottom-left
// pixel is transparent.
QPixmap transparentByBottomLeft(const QImage& image);

// A picture of the module's resources by its resource name ("Pijl"); a null pixmap when there is
// none.
QPixmap resourcePicture(const QString& name);

}  // namespace woning::ui
