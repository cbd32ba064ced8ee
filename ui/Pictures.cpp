/*
 * Draws the button pictures with painter calls, and turns a picture's background transparent in a
 * separate step. That step takes the bottom-left pixel as the background colour, so each drawing
 * must leave that corner unpainted and use the background colour only where the button should show
 * through. Pictures from the built-in resources are loaded by name instead and do not pass through
 * either step.
 */
#include "ui/Pictures.h"

#include "ui/Resources.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>

namespace woning::ui {

namespace {

QImage euroSign() {
    QImage image(44, 32, QImage::Format_Indexed8);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 255), qRgb(0, 0, 128)});
    image.fill(0);
    // QPainter cannot paint on an indexed image, so the drawing is made on a 32-bit copy and
    // converted back at the end.
    QImage canvas = image.convertToFormat(QImage::Format_RGB32);
    QPainter p(&canvas);
    // Smoothed edges would bring in blended colours that the small colour table does not hold.
    p.setRenderHint(QPainter::Antialiasing, false);
    // The C-shaped bow, thick, open to the right.
    QPen bow(QColor(0, 0, 255), 4, Qt::SolidLine, Qt::FlatCap);
    p.setPen(bow);
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: the arc runs
    // from 50 to 310 degrees and leaves a gap of 100 degrees on the right.
    p.drawArc(QRect(13, 5, 22, 22), 50 * 16, 260 * 16);
    // The two bars across the bow.
    p.fillRect(QRect(8, 12, 20, 3), QColor(0, 0, 255));
    p.fillRect(QRect(8, 18, 18, 3), QColor(0, 0, 255));
    p.end();
    return canvas.convertToFormat(QImage::Format_Indexed8, image.colorTable(), Qt::ThresholdDither);
}

QImage wasteBin() {
    QImage image(32, 32, QImage::Format_RGB32);
    const QColor olive(0x80, 0x80, 0x00);
    image.fill(olive);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Papers sticking out over the rim, white with blue lines of text.
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(Qt::white);
    // The papers come before the bin, so that its rim, from y = 10 to 13, hides their lower
    // corners at y = 12.
    p.drawPolygon(QPolygon({{7, 9}, {12, 2}, {19, 6}, {14, 12}}));
    p.drawPolygon(QPolygon({{15, 10}, {18, 1}, {26, 3}, {23, 12}}));
    p.setPen(QColor(0, 0, 0xC0));
    p.drawLine(12, 5, 16, 7);
    p.drawLine(11, 7, 14, 9);
    p.drawLine(19, 4, 24, 5);
    p.drawLine(19, 7, 23, 8);
    // The bin: a grey trapezoid with darker ribs and a light rim.
    p.setPen(QColor(0x20, 0x20, 0x20));
    p.setBrush(QColor(0xA0, 0xA0, 0xA0));
    p.drawPolygon(QPolygon({{6, 11}, {26, 11}, {23, 30}, {9, 30}}));
    p.setBrush(QColor(0xE0, 0xE0, 0xE0));
    p.drawRect(QRect(5, 10, 22, 3));
    p.setPen(QColor(0x60, 0x60, 0x60));
    // The ribs lean inwards like the sides: those starting at x = 11, 16 and 21 end at 12, 16 and
    // 20.
    for (int x : {11, 16, 21}) p.drawLine(x, 14, x - (x - 16) / 5, 28);
    p.end();
    return image;
}

QImage calculator() {
    // The sixteen colours of the classic palette; the picture uses only these.
    const QList<QRgb> vga = {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                             qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
                             qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                             qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    QImage canvas(32, 32, QImage::Format_RGB32);
    canvas.fill(QColor(192, 192, 192));
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0, 0, 0));
    p.setBrush(QColor(0, 255, 255));
    // With a one-pixel pen the outline reaches one pixel beyond the given size, so the body covers
    // x = 6 to 26 and y = 1 to 30; the shading lines below lie just inside it.
    p.drawRect(QRect(6, 1, 20, 29));
    p.setPen(QColor(0, 128, 128));
    p.drawLine(7, 29, 25, 29);
    p.drawLine(25, 2, 25, 29);
    // The display, yellow with dark digits.
    p.setPen(QColor(0, 0, 0));
    p.setBrush(QColor(255, 255, 0));
    p.drawRect(QRect(9, 4, 14, 6));
    p.setPen(QColor(128, 128, 0));
    p.drawLine(15, 6, 15, 8);
    p.drawLine(18, 6, 18, 8);
    p.drawLine(20, 6, 21, 6);
    p.drawLine(21, 6, 21, 8);
    // Four rows of three dark keys and a tall key on the right.
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Keys of 3 pixels at steps of 4 leave a gap of one pixel; the columns start at x = 9,
            // 13 and 17.
            p.fillRect(QRect(9 + col * 4, 13 + row * 4, 3, 3), QColor(0, 0, 128));
        }
    }
    // Each tall key spans two rows and the gap between them: 3 + 1 + 3 = 7 pixels.
    p.fillRect(QRect(21, 13, 3, 7), QColor(128, 0, 0));
    p.fillRect(QRect(21, 21, 3, 7), QColor(0, 0, 0));
    p.end();
    return canvas.convertToFormat(QImage::Format_Indexed8, vga, Qt::ThresholdDither);
}

}  // namespace

QImage drawPicture(form::Picture picture) {
    switch (picture) {
    case form::Picture::EuroSign: return euroSign();
    case form::Picture::WasteBin: return wasteBin();
    case form::Picture::Calculator: return calculator();
    case form::Picture::None: break;
    }
    // A null image, which transparentByBottomLeft turns into a null pixmap.
    return {};
}

QPixmap transparentByBottomLeft(const QImage& image) {
    if (image.isNull()) return {};
    // This format gives each pixel an alpha value and a 32-bit word, which the cast of the scan
    // line below relies on.
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = rgb.pixel(0, rgb.height() - 1);
    QImage out = rgb;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // The match ignores position: in the euro sign, the white inside the bow is cleared
            // along with the white around it.
            if (line[x] == key) line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return QPixmap::fromImage(out);
}

QPixmap resourcePicture(const QString& name) {
    // Called before the lookup, which needs the resources in place; the name "Pijl" is then looked
    // up as ":/Pijl".
    loadWoningResources();
    return QPixmap(QStringLiteral(":/") + name);
}

}  // namespace woning::ui
