#pragma once

#include <QFont>
#include <QProxyStyle>

namespace woning::ui {

// The menu painter: draws the menu bar and its drop-down menus flat, in its own font and colours
// (a coloured strip for the item icons on the left, a framed selection), in place of the style's
// own menu painting. Set it on the menu bar and on every menu of the window; it paints nothing else.
class MenuPainter : public QProxyStyle {
    Q_OBJECT
public:
    struct Colors {
        QColor color;          // background of the drop-down menus
        QColor iconBackColor;  // strip behind the icons
        QColor menuBarColor;   // the menu bar
        QColor selectColor;    // a selected item
        QColor selectBorderColor;
        QColor checkedColor;
        QColor fontColor;        // item text
        QColor selectFontColor;  // text of a selected item
        QColor disabledColor;
        QColor separatorColor;
    };

    MenuPainter();

    void setColors(const Colors& colors) { colors_ = colors; }
    const Colors& colors() const { return colors_; }
    void setMenuFont(const QFont& font) { font_ = font; }
    const QFont& menuFont() const { return font_; }

    static constexpr int iconWidth = 24;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;

private:
    Colors colors_;
    QFont font_;
};

}  // namespace woning::ui
