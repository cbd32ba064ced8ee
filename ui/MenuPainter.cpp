/*
 * Draws the menu bar and its drop-down menus in flat colours and one fixed font, and hands every
 * other element to the Fusion style. Qt asks sizeFromContents and pixelMetric for the room needed,
 * and drawControl and drawPrimitive paint within it. Both sides rely on the same font, icon column
 * width and paddings, so a change to one usually needs a change to the other.
 */
#include "ui/MenuPainter.h"

#include "ui/Colours.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace woning::ui {

// The proxy style takes ownership of the Fusion style passed to it. The ten colours are given by
// position, so their order has to stay in step with the Colors type.
MenuPainter::MenuPainter() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
    const QColor face = toQColor(clBtnFace);
    const QColor highlight = toQColor(clHighlight);
    colors_ = {face,
               face,
               face,
               highlight,
               highlight,
               highlight,
               toQColor(clMenuText),
               toQColor(clMenuText),
               toQColor(clInactiveCaption),
               face};
    font_ = QFont(QStringLiteral("Tahoma"));
    // A size in pixels does not vary with the screen's font resolution, as a size in points would.
    font_.setPixelSize(11);
    font_.setBold(true);
}

void MenuPainter::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    // The cast gives null when the option is of another kind; such a call falls through to the
    // base style at the end.
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuBarEmptyArea) {
        painter->fillRect(option->rect, colors_.menuBarColor);
        return;
    }
    if (element == CE_MenuBarItem && item) {
        // A disabled item does not count as selected, so it gets neither the highlight nor the
        // selected text colour.
        const bool selected = (option->state & State_Selected) && (option->state & State_Enabled);
        painter->fillRect(option->rect, colors_.menuBarColor);
        if (selected) {
            painter->fillRect(option->rect.adjusted(0, 0, -1, -1), colors_.selectColor);
            painter->setPen(colors_.selectBorderColor);
            // A one-pixel outline reaches one pixel beyond its rectangle at the right and bottom;
            // shrinking by one keeps it inside the item.
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        }
        painter->setFont(font_);
        painter->setPen(!(option->state & State_Enabled) ? colors_.disabledColor
                        : selected                       ? colors_.selectFontColor
                                                         : colors_.fontColor);
        painter->drawText(option->rect, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, item->text);
        return;
    }
    if (element == CE_MenuItem && item) {
        const QRect r = option->rect;
        painter->fillRect(r, colors_.color);
        painter->fillRect(QRect(r.left(), r.top(), iconWidth, r.height()), colors_.iconBackColor);
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            painter->setPen(colors_.separatorColor.darker(130));
            // In the 7 pixels sizeFromContents gives a separator, the centre is the top plus 3,
            // leaving 3 pixels on either side of the line.
            const int y = r.center().y();
            painter->drawLine(r.left() + iconWidth + 4, y, r.right() - 2, y);
            return;
        }
        const bool enabled = option->state & State_Enabled;
        const bool selected = (option->state & State_Selected) && enabled;
        if (selected) {
            painter->fillRect(r.adjusted(1, 0, -2, -1), colors_.selectColor);
            painter->setPen(colors_.selectBorderColor);
            painter->drawRect(r.adjusted(1, 0, -2, -1));
        }
        // Painted after the selection, so the mark stays visible on a highlighted row.
        if (item->checked) {
            painter->fillRect(QRect(r.left() + 3, r.top() + 3, iconWidth - 6, r.height() - 6), colors_.checkedColor);
        }
        painter->setFont(font_);
        painter->setPen(!enabled ? colors_.disabledColor : selected ? colors_.selectFontColor : colors_.fontColor);
        QString text = item->text;
        QString shortcut;
        // Title and shortcut arrive as one string with a tab between them: "Save\tCtrl+S" splits
        // at 4 into "Save" and "Ctrl+S". Without a tab the whole string is the title.
        const qsizetype tab = text.indexOf(u'\t');
        if (tab >= 0) {
            shortcut = text.mid(tab + 1);
            text = text.left(tab);
        }
        const QRect textRect = r.adjusted(iconWidth + 8, 0, -8, 0);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, text);
        if (!shortcut.isEmpty()) {
            painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, shortcut);
        }
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void MenuPainter::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    if (element == PE_PanelMenu || element == PE_FrameMenu) {
        // Only the panel fills its background; a frame call draws just the outline and leaves what
        // it encloses untouched.
        if (element == PE_PanelMenu) painter->fillRect(option->rect, colors_.color);
        painter->setPen(colors_.separatorColor.darker(150));
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        return;
    }
    if (element == PE_PanelMenuBar) {
        painter->fillRect(option->rect, colors_.menuBarColor);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QSize MenuPainter::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                    const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    const QFontMetrics metrics(font_);
    if (type == CT_MenuBarItem && item) {
        // The mnemonic mark takes no room when drawn, so "&File" is measured as "File". The text
        // is centred, so the extra 16 become 8 on each side.
        return QSize(metrics.horizontalAdvance(QString(item->text).remove(u'&')) + 16, metrics.height() + 8);
    }
    if (type == CT_MenuItem && item) {
        if (item->menuItemType == QStyleOptionMenuItem::Separator) return QSize(size.width(), 7);
        QString text = QString(item->text).remove(u'&');
        // The measured text still contains its tab and shortcut, so both parts fit. Of the extra
        // 32, 8 are the right margin of the text and 24 keep title and shortcut apart. A font
        // height of 12 gives 20, which is raised to 21; a height of 14 gives 22.
        return QSize(iconWidth + 8 + metrics.horizontalAdvance(text) + 32, qMax(metrics.height() + 8, 21));
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int MenuPainter::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    // One pixel of panel leaves room for the outline that drawPrimitive draws around the menu.
    case PM_MenuPanelWidth: return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin: return 1;
    case PM_MenuBarPanelWidth: return 0;
    case PM_MenuBarItemSpacing: return 0;
    case PM_MenuBarHMargin:
    case PM_MenuBarVMargin: return 1;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

}  // namespace woning::ui
